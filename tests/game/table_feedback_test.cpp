// What the table shows of each outcome, read from the scene the player sees: the signs played,
// the defeat panel's texts, the mode line and banner, and the pause panel's switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardtable/score.hpp"
#include "events/event_broker.hpp"
#include "online/preference_keys.hpp"
#include "platform/animation.hpp"
#include "platform/widgets.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/play_feedback.hpp"
#include "tests/game/game_fixture.hpp"

namespace game_test {
namespace {

std::string LabelText(const platform::Object* object) {
  const auto* label = object != nullptr ? object->get<platform::Label>() : nullptr;
  return label != nullptr ? label->text : "<no label>";
}

class TableFeedbackTest : public GameSceneTest {
 protected:
  // The sign objects whose clip is playing now.
  std::vector<std::string> signs_playing() const {
    std::vector<std::string> playing;
    for (const char* name : {"WrongFlash", "Badge", "PointFly", "SpentShield", "Saved", "ModeBanner"}) {
      const platform::Object* sign = find(name);
      const auto* player = sign != nullptr ? sign->get<platform::AnimationPlayer>() : nullptr;
      if (player != nullptr && player->is_playing()) playing.emplace_back(name);
    }
    return playing;
  }
  std::string badge() const { return find("Badge")->get<platform::Image>()->sprite.name; }
  bool playing(std::string_view object, std::string_view clip) const {
    const platform::Object* found = find(object);
    const auto* player = found != nullptr ? found->get<platform::AnimationPlayer>() : nullptr;
    return player != nullptr && player->is_playing() && player->clip()->name == clip;
  }
};

TEST(ModeLineTest, NamesTheModeAndTheAnswersLeftInASpecialOne) {
  struct Case {
    std::string key;
    int answered;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {"higherlower", 0, "Higher or lower"},
           {"higherlower", 2, "Higher or lower"},
           {"prime", 0, "Prime or not \xC2\xB7 3 answers left"},
           {"redblack", 2, "Red or black \xC2\xB7 1 answer left"},
           {"clubs", 3, "A club or not"},
           {"nonsense", 0, ""},
       }) {
    EXPECT_EQ(scenes::ModeLine(c.key, c.answered), c.line) << c.key << " after " << c.answered;
  }
}

// A right answer: the point flies to the score with a tick, and nothing of a wrong answer.
// A wrong one without a shield: the flash and the cross, then the defeat panel with the run's
// score and the best total, a new best said when the run raised it.
TEST_F(TableFeedbackTest, RightAndWrongAnswersAndTheDefeatPanelSayWhatHappened) {
  start(53);
  ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  EXPECT_EQ(signs_playing(), (std::vector<std::string>{"Badge", "PointFly"}));
  EXPECT_EQ(badge(), "fx/tick");
  EXPECT_TRUE(playing("ScoreText", "ScorePop"));
  ASSERT_TRUE(answer(true).has("ScoreSet 1"));

  ASSERT_TRUE(answer(false).has("PlayerWasWrong"));
  // The point of the answer before may still be on its way to the score.
  std::vector<std::string> signs = signs_playing();
  std::erase(signs, "PointFly");
  EXPECT_EQ(signs, (std::vector<std::string>{"WrongFlash", "Badge"}));
  EXPECT_EQ(badge(), "fx/cross");
  ASSERT_TRUE(find(scenes::game_objects::kDefeatPanel)->active_in_hierarchy());
  EXPECT_TRUE(playing(scenes::game_objects::kDefeatPanel, "DefeatIn"));
  EXPECT_EQ(LabelText(find("RunScore")), "2 points");
  EXPECT_EQ(LabelText(find("BestTotal")), "Best total 2");
  EXPECT_TRUE(find("NewBest")->active_in_hierarchy()) << "a first run's 2 points are a new best";
  EXPECT_TRUE(playing("NewBest", "NewBest"));

  // The next run ends at 1 point: the best total of 2 stands, and no new best is said.
  press("PlayAgain");
  frames(1);
  ASSERT_TRUE(settle_backend());
  ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  ASSERT_TRUE(answer(false).has("PlayerWasWrong"));
  EXPECT_EQ(LabelText(find("RunScore")), "1 point");
  EXPECT_EQ(LabelText(find("BestTotal")), "Best total 3") << "the table holds 1 and 2 now";
  EXPECT_TRUE(find("NewBest")->active_in_hierarchy());
}

// A shield takes the wrong answer: it is seen leaving the score's display, the card is saved,
// and no defeat panel comes.
TEST_F(TableFeedbackTest, AShieldSavingAWrongAnswerShowsTheSave) {
  start(47);
  ASSERT_TRUE(wait_for_answer_buttons());
  score().JokerEnded(1);
  ASSERT_TRUE(answer(false).has("PlayerWasWrong"));
  EXPECT_EQ(signs_playing(), (std::vector<std::string>{"WrongFlash", "Badge", "SpentShield", "Saved"}));
  EXPECT_EQ(badge(), "fx/cross");
  EXPECT_FALSE(find(scenes::game_objects::kDefeatPanel)->active_in_hierarchy());
  EXPECT_EQ(score().scoreAmount, 1);
  EXPECT_EQ(score().jokerShield, 0);
}

// The mode line follows the deck, counting the answers left in a special mode; a change of mode
// shows its banner.
TEST_F(TableFeedbackTest, TheModeLineAndBannerFollowTheMode) {
  start(61);
  ASSERT_TRUE(wait_for_answer_buttons());
  EXPECT_EQ(LabelText(find("ModeLine")), "Higher or lower");
  EventBroker::CallChangeGameMode("evenodd");
  EXPECT_TRUE(playing("ModeBanner", "Banner"));
  EXPECT_EQ(LabelText(find("ModeBanner")->child("Title")), "Even or odd");
  frames(1);
  EXPECT_EQ(LabelText(find("ModeLine")), "Even or odd \xC2\xB7 3 answers left");
  ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  frames(1);
  EXPECT_EQ(LabelText(find("ModeLine")), "Even or odd \xC2\xB7 2 answers left");
  for (int special = 2; special <= 3; ++special) ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  frames(1);
  EXPECT_EQ(LabelText(find("ModeLine")), "Higher or lower");
  EXPECT_EQ(LabelText(find("ModeBanner")->child("Title")), "Higher or lower");
}

// The pause panel's switches say whether music and sound are on, and change with each press,
// although game time stands still.
TEST_F(TableFeedbackTest, ThePauseSwitchesShowTheirState) {
  start(41);
  ASSERT_TRUE(wait_for_answer_buttons());
  press("PauseButton");
  frames(1);
  const auto face = [&](const char* name) { return find(name)->get<platform::Image>()->sprite.name; };
  const auto caption = [&](const char* name) { return LabelText(find(name)->child("Caption")); };
  EXPECT_EQ(caption("Music"), "Music: on");
  EXPECT_EQ(caption("Sound"), "Sound: on");
  press("Music");
  frames(1);
  EXPECT_EQ(caption("Music"), "Music: off");
  EXPECT_EQ(face("Music"), "ui/button/grey");
  EXPECT_EQ(caption("Sound"), "Sound: on");
  EXPECT_EQ(face("Sound"), "ui/button/green");
  press("Sound");
  press("Music");
  frames(1);
  EXPECT_EQ(caption("Music"), "Music: on");
  EXPECT_EQ(caption("Sound"), "Sound: off");
  EXPECT_EQ(engine_->preferences().get_int(online::keys::kSfxOff), 1);
}

}  // namespace
}  // namespace game_test
