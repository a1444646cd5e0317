// The game scene played through its real buttons and animations on a real in-process backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cardtable/effect_destroyer.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "online/score_posting.hpp"
#include "platform/animation.hpp"
#include "platform/log.hpp"
#include "platform/renderers.hpp"
#include "platform/services.hpp"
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

void PrintTo(const ModeCase& param, std::ostream* os) { *os << param.name; }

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
    const auto* mesh = find(std::string(scenes::game_objects::kCurrentCard))->get<platform::MeshRenderer>();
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

  const std::size_t mark = traffic.mark();
  ASSERT_TRUE(wait_for_jokers());
  for (int frame = 0; frame < 600; ++frame) {
    engine_->step(kFrame);
    ASSERT_EQ(shown_buttons(), std::vector<std::string>{}) << "frame " << frame;
  }
  // The celebration's own call to give play back did run, during the offer.
  const auto during = traffic.since(mark);
  EXPECT_NE(std::find(during.begin(), during.end(), "EnableButtons 0"), during.end());
  EXPECT_EQ(find("EffectHigh"), nullptr) << "dealing the jokers sends the celebration out";
  EXPECT_EQ(find("TextEffect"), nullptr);
  Joker* shield = choose(false);
  ASSERT_NE(shield, nullptr);
  ASSERT_TRUE(offer_holds_buttons_until("EnableButtons " + std::to_string(shield->jokerType->roleNumber)));
  EXPECT_TRUE(wait_for_answer_buttons());
  EXPECT_FALSE(buttons().disabled);
}

// The effect objects a celebration makes, by goal.
struct EffectCase {
  std::string name;
  std::int32_t Score::*goal;
  std::string effect;  // the effect object made with the text
  bool pause;          // sent out early by a pause (else by the event the joker deal raises)
};

void PrintTo(const EffectCase& param, std::ostream* os) { *os << param.name; }

class EffectGoingOutEarly : public GameSceneTest, public ::testing::WithParamInterface<EffectCase> {};

// A celebration sent out at once still gives play back by its own scheduled call, and goes.
TEST_P(EffectGoingOutEarly, StillGivesPlayBack) {
  const EffectCase& effect = GetParam();
  start(31);
  // The lookups placed goals from the boards, where this new player stands with 0 (the top
  // ranks' goals among them); only the case's goal is met here.
  for (std::int32_t Score::*goal :
       {&Score::notbadScoreGoal, &Score::goodScoreGoal, &Score::greatScoreGoal, &Score::fantasticScoreGoal,
        &Score::amazingScoreGoal, &Score::awesomeScoreGoal, &Score::topRankInCountryGoal,
        &Score::topRankGloballyGoal})
    score().*goal = -1;
  score().*effect.goal = 1;
  const Answered first = answer(true);
  ASSERT_TRUE(first.has("PlaySound Effect1"));
  ASSERT_NE(find(effect.effect), nullptr);
  ASSERT_NE(find("TextEffect"), nullptr);
  // Started: the celebration holds the buttons back.
  const std::size_t mark = traffic.mark();
  ASSERT_TRUE(step_until([&] {
    const auto since = traffic.since(mark);
    return std::find(since.begin(), since.end(), "DisableButtons false true") != since.end() ||
           first.has("DisableButtons false true");
  }));
  EXPECT_TRUE(buttons().disabled);
  auto* destroyer = find("TextEffect")->get<EffectDestroyer>();
  ASSERT_NE(destroyer, nullptr);
  ASSERT_TRUE(engine_->clock().is_invoking(*destroyer, "EnablePlay"));

  if (effect.pause) {
    press("PauseButton");
    EXPECT_EQ(engine_->clock().time_scale(), 0.0F);
    EXPECT_TRUE(find(scenes::game_objects::kPausePanel)->active_in_hierarchy());
    const double paused_at = engine_->clock().time();
    frames(300);
    // Game time stands still: the scheduled call waits, the exit does not move on.
    EXPECT_EQ(engine_->clock().time(), paused_at);
    EXPECT_TRUE(engine_->clock().is_invoking(*destroyer, "EnablePlay"));
    EXPECT_EQ(find("TextEffect")->get<platform::Animator>()->state(), "GoOut");
    EXPECT_EQ(find("TextEffect")->get<platform::Animator>()->state_time(), 0.0F);
    press("Resume");
    EXPECT_EQ(engine_->clock().time_scale(), 1.0F);
    EXPECT_FALSE(find(scenes::game_objects::kPausePanel)->active_in_hierarchy());
  } else {
    EventBroker::CallAllEffectsGetDestroyed();
  }
  EXPECT_EQ(find("TextEffect")->get<platform::Animator>()->state(), "GoOut");

  const std::size_t out = traffic.mark();
  ASSERT_TRUE(
      step_until([&] { return find(effect.effect) == nullptr && find("TextEffect") == nullptr; }, 600))
      << "the effects never went";
  const auto after = traffic.since(out);
  EXPECT_NE(std::find(after.begin(), after.end(), "EnableButtons 0"), after.end())
      << ::testing::PrintToString(after);
  EXPECT_TRUE(wait_for_answer_buttons(60)) << "play never came back";
  EXPECT_FALSE(buttons().disabled);
  EXPECT_TRUE(answer(true).has("ScoreSet 1"));
}

INSTANTIATE_TEST_SUITE_P(
    Goals, EffectGoingOutEarly,
    ::testing::Values(EffectCase{"TopGlobalByEvent", &Score::topRankGloballyGoal, "EffectHigh", false},
                      EffectCase{"TopGlobalByPause", &Score::topRankGloballyGoal, "EffectHigh", true},
                      EffectCase{"FantasticByEvent", &Score::fantasticScoreGoal, "EffectLow", false},
                      EffectCase{"AmazingByPause", &Score::amazingScoreGoal, "EffectMid", true}),
    scene_test::CaseName{});

// Pause stops the card on its way and the back key keeps the game paused; resume lets it land.
TEST_F(GameSceneTest, PauseStopsGameTimeAndResumeGoesOn) {
  start(41);
  ASSERT_TRUE(wait_for_answer_buttons());
  const CardType& next = peek_next_card();
  const std::string button = RightButton("higherlower", *deck().SelectedCard, next);
  std::size_t mark = traffic.mark();
  press(button);
  frames(10);
  press("PauseButton");
  EXPECT_EQ(engine_->clock().time_scale(), 0.0F);
  EXPECT_TRUE(find(scenes::game_objects::kPausePanel)->active_in_hierarchy());
  auto since = traffic.since(mark);
  EXPECT_NE(std::find(since.begin(), since.end(), "AllEffectsGetDestroyed"), since.end());
  const double paused_at = engine_->clock().time();
  engine_->input().set_back_key(true);
  frames(240);
  engine_->input().set_back_key(false);
  frames(60);
  EXPECT_EQ(engine_->clock().time(), paused_at);
  EXPECT_EQ(engine_->clock().time_scale(), 0.0F);
  since = traffic.since(mark);
  EXPECT_EQ(std::find(since.begin(), since.end(), "CheckResult"), since.end())
      << "the card moved while paused";

  press("Resume");
  EXPECT_EQ(engine_->clock().time_scale(), 1.0F);
  EXPECT_FALSE(find(scenes::game_objects::kPausePanel)->active_in_hierarchy());
  ASSERT_TRUE(step_until(
      [&] {
        const auto now = traffic.since(mark);
        return std::find(now.begin(), now.end(), "ScoreSet 1") != now.end();
      },
      120));
  // 10 frames before the pause, the rest of the deal after it.
  EXPECT_GT(engine_->clock().time(), paused_at);
  EXPECT_EQ(score().scoreAmount, 1);
  EXPECT_TRUE(wait_for_answer_buttons());
}

// Restart from the pause panel deals a fresh run that plays; its table keeps the old run.
TEST_F(GameSceneTest, RestartWhilePausedPlaysAFreshRun) {
  start(43);
  for (int point = 1; point <= 2; ++point) ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  ASSERT_TRUE(wait_for_answer_buttons());
  press("PauseButton");
  ASSERT_EQ(engine_->clock().time_scale(), 0.0F);
  const std::size_t mark = traffic.mark();
  press("Restart");
  EXPECT_TRUE(find("LoadingUI")->active_in_hierarchy());
  frames(1);
  const auto since = traffic.since(mark);
  EXPECT_NE(std::find(since.begin(), since.end(), "SetupCard " + deck().SelectedCard->cardName + " 1"),
            since.end())
      << ::testing::PrintToString(since);
  EXPECT_EQ(score().scoreAmount, 0);
  EXPECT_FALSE(find("LoadingUI")->active_in_hierarchy());
  EXPECT_EQ(engine_->clock().time_scale(), 1.0F) << "the new run would stand still";
  ASSERT_TRUE(settle_backend());
  ASSERT_TRUE(wait_for_answer_buttons()) << "the new run never gave play";
  EXPECT_EQ(LabelText(find("HighScores2")), "2");
  EXPECT_TRUE(answer(true).has("ScoreSet 1"));
  EXPECT_EQ(score().scoreAmount, 1);
}

struct LeaveCase {
  std::string name;
  std::vector<std::string> presses;  // after two points
  bool lose_first;                   // end the run with a wrong answer before leaving
};

void PrintTo(const LeaveCase& param, std::ostream* os) { *os << param.name; }

class LeaveTheRun : public GameSceneTest, public ::testing::WithParamInterface<LeaveCase> {};

// Both ways out load scene 2 at time scale 1; the run's score already stands in the table.
TEST_P(LeaveTheRun, LoadsTheMainMenu) {
  start(47);
  for (int point = 1; point <= 2; ++point) ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  if (GetParam().lose_first) {
    ASSERT_TRUE(answer(false).has("PlayerWasWrong"));
  }
  ASSERT_TRUE(step_until([&] { return pressable(GetParam().presses.front()); }));
  for (const std::string& name : GetParam().presses) press(name);
  EXPECT_EQ(engine_->clock().time_scale(), 1.0F);
  frames(2);
  EXPECT_EQ(engine_->active_index(), scenes::kMenuScene);
  EXPECT_NE(find("MainMenuStandIn"), nullptr);
  EXPECT_EQ(find(scenes::game_objects::kDeck), nullptr);
  EXPECT_EQ(engine_->preferences().get_int(online::keys::kHighScore3), 2);
  EXPECT_EQ(engine_->preferences().get_int(online::keys::kHighScore), 2);
  // The game scene gave back every handler it held.
  std::vector<std::string> left = scene_test::EventsWithHandlers();
  std::vector<std::string> ours = {"SetupCard",          "ChangeGameMode",
                                   "ScoreSet",           "PlayerMadeChoice",
                                   "PlayerWasWrong",     "CheckResult",
                                   "DestroyCard",        "DisableButtons",
                                   "EnableButtons",      "NotChosenJokersDie",
                                   "EnterCardToArchive", "AllEffectsGetDestroyed",
                                   "MusicOff",           "SfxOff",
                                   "PlaySound"};
  std::erase_if(
      left, [&](const std::string& name) { return std::find(ours.begin(), ours.end(), name) != ours.end(); });
  // The network status made by the loading scene lives across loads, and answers here too.
  EXPECT_EQ(left, std::vector<std::string>{"IssueNetCheck"});
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTheRun,
                         ::testing::Values(LeaveCase{"FromThePausePanel", {"PauseButton", "MainMenu"}, false},
                                           LeaveCase{"FromTheDefeatPanel", {"Menu"}, true}),
                         scene_test::CaseName{});

// A wrong answer without a shield: the defeat panel, the score and the table as they were, the
// best total on the backend; nothing more is dealt, and playing again starts from the new table.
TEST_F(GameSceneTest, DefeatShowsTheRunResult) {
  start(53);
  for (int point = 1; point <= 3; ++point) ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  const Answered wrong = answer(false);
  ASSERT_TRUE(wrong.has("PlayerWasWrong"));
  platform::Object* defeat = find(scenes::game_objects::kDefeatPanel);
  ASSERT_TRUE(defeat->active_in_hierarchy());
  EXPECT_TRUE(pressable("PlayAgain"));
  EXPECT_TRUE(pressable("Menu"));
  EXPECT_EQ(score().scoreAmount, 3);
  EXPECT_EQ(LabelText(find("ScoreText")), "3");
  std::vector<std::string> table;
  for (int i = 0; i < 4; ++i) table.push_back(LabelText(find("HighScores" + std::to_string(i))));
  EXPECT_EQ(table, (std::vector<std::string>{"0", "0", "3", "3"}));

  const std::size_t mark = traffic.mark();
  frames(300);
  for (const std::string& line : traffic.since(mark)) {
    EXPECT_TRUE(line.rfind("SetupCard", 0) != 0 && line.rfind("ScoreSet", 0) != 0) << line;
  }
  EXPECT_EQ(score().scoreAmount, 3);

  ASSERT_TRUE(settle_backend());
  EXPECT_TRUE(engine_->log().contains(platform::LogLevel::Info, online::kScorePostedLine));
  std::optional<wire::LeaderboardResult> board;
  platform::backend().GetLeaderboard(
      online::LeaderboardRequest("HighScore"), [&](const wire::LeaderboardResult& result) { board = result; },
      [](const platform::BackendError& error) { ADD_FAILURE() << error.Report; });
  ASSERT_TRUE(settle_backend());
  ASSERT_TRUE(board.has_value());
  const std::string own = engine_->preferences().get_string(online::keys::kPlayFabId);
  const auto mine =
      std::find_if(board->leaderboard.begin(), board->leaderboard.end(),
                   [&](const wire::LeaderboardEntry& entry) { return entry.play_fab_id == own; });
  ASSERT_NE(mine, board->leaderboard.end());
  EXPECT_EQ(mine->stat_value, 3);

  press("PlayAgain");
  EXPECT_TRUE(find("LoadingUI")->active_in_hierarchy());
  frames(1);
  ASSERT_TRUE(settle_backend());
  EXPECT_EQ(score().scoreAmount, 0);
  EXPECT_FALSE(find(scenes::game_objects::kDefeatPanel)->active_in_hierarchy());
  EXPECT_EQ(LabelText(find("HighScores3")), "3");
  // Alone on the board, the player's goal is to beat the best total found there.
  EXPECT_EQ(score().topRankGloballyGoal, 4);
  EXPECT_TRUE(wait_for_answer_buttons());
}

// The return to higher-or-lower shows its buttons at the judgement, while the judged card still
// plays its outcome. An answer given at once deals a card whose way must not be interrupted by
// the older card giving play back, or a second answer would be judged in its place.
TEST_F(GameSceneTest, AnswerAtTheReturnToHigherLowerIsJudgedAlone) {
  start(61);
  ASSERT_TRUE(wait_for_answer_buttons());
  EventBroker::CallChangeGameMode("redblack");
  for (int special = 1; special <= 2; ++special) ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  ASSERT_TRUE(wait_for_answer_buttons());
  const CardType& third = peek_next_card();
  press(RightButton("redblack", *deck().SelectedCard, third));
  std::size_t mark = traffic.mark();
  ASSERT_TRUE(step_until([&] {
    const auto since = traffic.since(mark);
    return std::find(since.begin(), since.end(), "ChangeGameMode higherlower") != since.end();
  }));
  ASSERT_TRUE(pressable("Higher")) << "the return shows the higher-or-lower pair at once";

  const CardType& next = peek_next_card();
  const std::string button = RightButton("higherlower", third, next);
  mark = traffic.mark();
  press(button);
  for (int frame = 0; frame < 120; ++frame) {
    engine_->step(kFrame);
    const auto since = traffic.since(mark);
    if (std::find(since.begin(), since.end(), "CheckResult") != since.end()) break;
    ASSERT_EQ(shown_buttons(), std::vector<std::string>{})
        << "shown while the card is on its way, frame " << frame;
  }
  const auto judged = traffic.since(mark);
  EXPECT_EQ(std::count(judged.begin(), judged.end(), "CheckResult"), 1);
  EXPECT_NE(std::find(judged.begin(), judged.end(), "ScoreSet 1"), judged.end())
      << ::testing::PrintToString(judged);
  EXPECT_EQ(score().scoreAmount, 4);
  EXPECT_TRUE(answer(true).has("ScoreSet 1"));
}
}  // namespace
}  // namespace game_test
