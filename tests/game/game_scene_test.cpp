// The game scene played through its real buttons and animations on a real in-process backend.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace game_test
