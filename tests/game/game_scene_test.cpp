// The game scene played through its real buttons and animations on a real in-process backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "cardtable/effect_destroyer.hpp"
#include "online/preference_keys.hpp"
#include "online/score_posting.hpp"
#include "platform/animation.hpp"
#include "platform/log.hpp"
#include "platform/renderers.hpp"
#include "tests/game/game_fixture.hpp"

namespace game_test {
namespace {

// The answer each button sends, as the deck's judges take them.
std::string AnswerSent(const std::string& button) {
  static const std::map<std::string, std::string> sent = {
      {"Higher", "higher"}, {"Lower", "lower"},  {"Red", "red"},      {"Black", "black"},
      {"Prime", "yes"},     {"NotPrime", "no"},  {"Even", "even"},    {"Odd", "odd"},
      {"Clubs", "yes"},     {"NotClubs", "no"},  {"Spades", "yes"},   {"NotSpades", "no"},
      {"Hearts", "yes"},    {"NotHearts", "no"}, {"Diamonds", "yes"}, {"NotDiamonds", "no"}};
  return sent.at(button);
}

std::string LabelText(const platform::Object* object) {
  const auto* label = object != nullptr ? object->get<platform::Label>() : nullptr;
  return label != nullptr ? label->text : "<no label>";
}

struct ModeCase {
  std::string name;
  std::string mode;
};

class AnswersInEachMode : public GameSceneTest, public ::testing::WithParamInterface<ModeCase> {};

// One right answer scores and one wrong answer without a shield ends the run, in each mode;
// the special modes are switched to by the event a mode joker raises.
TEST_P(AnswersInEachMode, RightScoresWrongEndsTheRun) {
  start(11);
  const std::string key = GetParam().mode;
  ASSERT_TRUE(wait_for_answer_buttons());
  if (key != "higherlower") {
    EventBroker::CallChangeGameMode(key);
    ASSERT_EQ(mode(), key);
  }
  EXPECT_EQ(shown_buttons(), ButtonsOf(key).shown);

  const Answered right = answer(true);
  EXPECT_TRUE(right.has("PlayerMadeChoice " + AnswerSent(right.button))) << right.button;
  EXPECT_TRUE(right.has("PlaySound right"));
  EXPECT_TRUE(right.has("ScoreSet 1"))
      << right.button << " for " << right.next->cardName << " after " << right.face_up->cardName;
  EXPECT_FALSE(right.has("PlayerWasWrong"));
  EXPECT_EQ(score().scoreAmount, 1);
  EXPECT_EQ(LabelText(find("ScoreText")), "1");
  // The judged card retires to the end of the archive row once its animation is over.
  ASSERT_TRUE(wait_for_answer_buttons());
  ASSERT_TRUE(step_until([&] {
    const auto* mesh = find("Played4")->get<platform::MeshRenderer>();
    return scene_test::FaceOf(*mesh) == right.next->sprite.name;
  })) << "the archive never showed "
      << right.next->sprite.name;

  const Answered wrong = answer(false);
  EXPECT_TRUE(wrong.has("PlayerMadeChoice " + AnswerSent(wrong.button)));
  EXPECT_TRUE(wrong.has("PlayerWasWrong"))
      << wrong.button << " for " << wrong.next->cardName << " after " << wrong.face_up->cardName;
  EXPECT_TRUE(wrong.has("PlaySound wrong"));
  EXPECT_FALSE(wrong.has("ScoreSet 1"));
  EXPECT_TRUE(find(scenes::game_objects::kDefeatPanel)->active_in_hierarchy());
  EXPECT_EQ(score().scoreAmount, 1);
  EXPECT_EQ(mode(), key) << "two answers never bring higher-or-lower back";
}

INSTANTIATE_TEST_SUITE_P(Modes, AnswersInEachMode,
                         ::testing::Values(ModeCase{"HigherLower", "higherlower"},
                                           ModeCase{"RedBlack", "redblack"}, ModeCase{"Prime", "prime"},
                                           ModeCase{"EvenOdd", "evenodd"}, ModeCase{"Clubs", "clubs"},
                                           ModeCase{"Spades", "spades"}, ModeCase{"Hearts", "hearts"},
                                           ModeCase{"Diamonds", "diamonds"}),
                         scene_test::CaseName{});

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const platform::AnimationPlayer& PlayerOn(const platform::Object* object) {
  static const platform::AnimationPlayer none;
  const auto* player = object != nullptr ? object->get<platform::AnimationPlayer>() : nullptr;
  return player != nullptr ? *player : none;
}

std::string ClipOf(const platform::Object* object) {
  const platform::Clip* clip = PlayerOn(object).clip();
  return clip != nullptr ? clip->name : "<none>";
}

class JokerTest : public GameSceneTest {
 protected:
  // Presses the first joker of the kind once the offer's jokers can be pressed.
  Joker* choose(bool mode_changer) {
    if (!wait_for_jokers()) {
      ADD_FAILURE() << "the jokers never came";
      return nullptr;
    }
    for (Joker* joker : jokers()) {
      if (joker->jokerType != nullptr && joker->jokerType->isModeChanger == mode_changer) {
        press(joker->object().name());
        return joker;
      }
    }
    ADD_FAILURE() << "no " << (mode_changer ? "mode" : "shield") << " joker on the panel";
    return nullptr;
  }

  // Steps until the panel is gone; false when an answer button showed before `released` (the
  // chosen joker's own effect) was raised, or either never happened.
  bool offer_holds_buttons_until(const std::string& released) {
    const std::size_t mark = traffic.mark();
    bool ended = false;
    for (int frame = 0; frame < 1200 && joker_panel() != nullptr; ++frame) {
      engine_->step(kFrame);
      const auto since = traffic.since(mark);
      ended = std::find(since.begin(), since.end(), released) != since.end();
      if (!ended && !shown_buttons().empty()) {
        ADD_FAILURE() << "answer buttons shown during the offer at frame " << frame << ": "
                      << ::testing::PrintToString(shown_buttons());
        return false;
      }
    }
    EXPECT_TRUE(ended) << "never raised: " << released;
    return ended && joker_panel() == nullptr;
  }
};

// The offer at the fifth point, a shield joker, a wrong answer the shield turns into the tenth
// point and with it a second offer, a mode joker, three answers in its mode and the way back.
TEST_F(JokerTest, ShieldThenModeJoker) {
  start(21);
  for (int point = 1; point <= 4; ++point) {
    const Answered right = answer(true);
    ASSERT_TRUE(right.has("ScoreSet 1")) << "point " << point;
    EXPECT_FALSE(right.has("DisableButtons true false")) << "no offer before the fifth point";
  }
  const Answered fifth = answer(true);
  ASSERT_TRUE(fifth.has("ScoreSet 1"));
  EXPECT_TRUE(fifth.has("DisableButtons true false"));
  ASSERT_NE(joker_panel(), nullptr);
  EXPECT_TRUE(buttons().disabled);

  // No time limit: the offer waits, and the card's animation does not bring the buttons back.
  ASSERT_TRUE(wait_for_jokers());
  for (int frame = 0; frame < 600; ++frame) {
    engine_->step(kFrame);
    ASSERT_EQ(shown_buttons(), std::vector<std::string>{}) << "frame " << frame;
  }
  EXPECT_TRUE(EventBroker::CallTellMeButtonDisable());

  std::size_t mark = traffic.mark();
  Joker* shield = choose(false);
  ASSERT_NE(shield, nullptr);
  const int granted = shield->jokerType->roleNumber;
  ASSERT_GE(granted, 1);
  ASSERT_LE(granted, 3);
  EXPECT_EQ(shield->mtlText->text, "Shield  " + std::to_string(granted) + " X");
  EXPECT_TRUE(shield->mtlText->object().active_in_hierarchy());
  for (Joker* other : jokers()) {
    if (other != shield) {
      EXPECT_FALSE(other->button->interactable) << other->object().name();
    }
  }
  EXPECT_EQ(traffic.since(mark), (std::vector<std::string>{"PlaySound button", "NotChosenJokersDie"}));
  const std::string granted_line = "EnableButtons " + std::to_string(granted);
  ASSERT_TRUE(offer_holds_buttons_until(granted_line));
  EXPECT_EQ(score().jokerShield, granted);
  EXPECT_EQ(LabelText(find("ShieldCount")), std::to_string(granted));
  EXPECT_EQ(ClipOf(find("Shield")), "AddShield");

  for (int point = 6; point <= 9; ++point) ASSERT_TRUE(answer(true).has("ScoreSet 1")) << "point " << point;
  EXPECT_EQ(joker_panel(), nullptr);

  // The shield takes the wrong answer: it counts as the tenth point, which offers jokers.
  const Answered absorbed = answer(false);
  ASSERT_TRUE(absorbed.has("PlayerWasWrong"));
  EXPECT_FALSE(absorbed.has("ScoreSet 1")) << "the score counts the point itself";
  EXPECT_TRUE(absorbed.has("DisableButtons true false"));
  EXPECT_EQ(score().scoreAmount, 10);
  EXPECT_EQ(score().jokerShield, granted - 1);
  EXPECT_EQ(LabelText(find("ShieldCount")), std::to_string(granted - 1));
  EXPECT_EQ(ClipOf(find("Shield")), "SubtractShield");
  EXPECT_EQ(ClipOf(find("MinusOne")), "-1Joker");
  EXPECT_FALSE(find(scenes::game_objects::kDefeatPanel)->active_in_hierarchy());
  ASSERT_NE(joker_panel(), nullptr);

  mark = traffic.mark();
  Joker* changer = choose(true);
  ASSERT_NE(changer, nullptr);
  const std::string joker_mode = changer->mode;
  const std::string key = Lower(joker_mode);
  EXPECT_EQ(changer->mtlText->text, "CHANGE MODE To " + joker_mode);
  ASSERT_TRUE(offer_holds_buttons_until("EnableButtons -1"));
  const auto applied = traffic.since(mark);
  const auto change = std::find(applied.begin(), applied.end(), "ChangeGameMode " + key);
  ASSERT_NE(change, applied.end()) << ::testing::PrintToString(applied);
  EXPECT_NE(std::find(change, applied.end(), "EnableButtons -1"), applied.end()) << "the mode comes first";
  EXPECT_EQ(mode(), key);
  ASSERT_TRUE(wait_for_answer_buttons());
  EXPECT_EQ(shown_buttons(), ButtonsOf(key).shown);

  // Three answers in the joker's mode, judged by its rule; then higher-or-lower again.
  for (int answer_in_mode = 1; answer_in_mode <= 3; ++answer_in_mode) {
    ASSERT_EQ(mode(), key);
    const Answered right = answer(true);
    EXPECT_TRUE(right.has("ScoreSet 1")) << right.button << " for " << right.next->cardName;
    EXPECT_EQ(right.has("ChangeGameMode higherlower"), answer_in_mode == 3);
  }
  EXPECT_EQ(mode(), "higherlower");
  EXPECT_TRUE(engine_->log().contains(platform::LogLevel::Info, "change"));
  ASSERT_TRUE(wait_for_answer_buttons());
  EXPECT_EQ(shown_buttons(), (std::vector<std::string>{"Higher", "Lower"}));
  EXPECT_EQ(score().scoreAmount, 13);
}

// A goal met on a fifth point: the offer comes first, then the celebration; the answer buttons
// stay hidden until a joker is chosen and applied, however long the choice takes.
TEST_F(JokerTest, CelebrationOnAFifthPointKeepsTheOfferHeld) {
  start(21);
  score().topRankGloballyGoal = 5;
  for (int point = 1; point <= 4; ++point) ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  const Answered fifth = answer(true);
  const auto offer = std::find(fifth.traffic.begin(), fifth.traffic.end(), "DisableButtons true false");
  const auto party = std::find(fifth.traffic.begin(), fifth.traffic.end(), "PlaySound Effect1");
  ASSERT_NE(offer, fifth.traffic.end());
  ASSERT_NE(party, fifth.traffic.end());
  EXPECT_LT(offer, party);

  ASSERT_TRUE(wait_for_jokers());
  for (int frame = 0; frame < 600; ++frame) {
    engine_->step(kFrame);
    ASSERT_EQ(shown_buttons(), std::vector<std::string>{}) << "frame " << frame;
  }
  EXPECT_EQ(find("EffectHigh"), nullptr) << "dealing the jokers sends the celebration out";
  EXPECT_EQ(find("TextEffect"), nullptr);
  Joker* shield = choose(false);
  ASSERT_NE(shield, nullptr);
  ASSERT_TRUE(offer_holds_buttons_until("EnableButtons " + std::to_string(shield->jokerType->roleNumber)));
  EXPECT_TRUE(wait_for_answer_buttons());
  EXPECT_FALSE(buttons().disabled);
}
}  // namespace
}  // namespace game_test
