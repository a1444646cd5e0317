// The in-game menu on the real engine: opening a joker panel per offer, the two mute switches,
// restarting and leaving; and its two helpers, the rotator and the frame-driven timer.
#include "cardtable/game_menu.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cardtable/misc_timer.hpp"
#include "cardtable/rotator.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace {

using platform::LogLevel;
using scene_test::kFrame;
using Lines = std::vector<std::string>;

// Loads a two-scene game on a real engine, drives the menu through broker events or its public
// methods, and compares the recorded event traffic, the saved preferences, the engine clock and
// the scene objects with what is expected. A menu test calls start() first, since the pointers it
// uses are filled while the game scene is being built. Tests take a traffic mark just before the
// call under test, so events from scene creation don't count. Scene changes are checked one frame
// after the request. The rotator and timer tests load a small scene of their own and step it in
// fixed frames.
class GameMenuTest : public scene_test::SceneTest {
 protected:
  // The game scene with the answer buttons, an overlay and the menu; the main menu scene is empty.
  void start() {
    load(2, [](engine::SceneBuilder& scene) { scene.add_object("Main menu"); });
    load(3, [this](engine::SceneBuilder& scene) {
      // Counts each build of the scene, so a reload shows as 2 even though the active index stays
      // 3.
      ++game_scene_builds;
      buttons = &scene_test::AddAnswerButtons(scene.add_object("Buttons"));
      overlay = &scene.add_object("Loading");
      overlay->set_active(false);
      platform::Object& object = scene.add_object("Menu");
      object.set_local_position({0.0F, 200.0F, 0.0F});
      menu = &object.add<GameMenu>();
      // The template only names the root, which is enough to recognise the copy without pulling in
      // the real joker panel.
      menu->jokerPanel = [](platform::Object& root) { root.set_name("Joker panel"); };
      menu->loadingUI = overlay;
    });
  }

  int game_scene_builds = 0;
  // These three point into the latest game scene. A rebuild overwrites them, but going to the main
  // menu doesn't clear them, so don't use them after that scene has gone.
  PlayButtons* buttons = nullptr;
  platform::Object* overlay = nullptr;
  GameMenu* menu = nullptr;
};

TEST_F(GameMenuTest, CreationHidesTheAnswerButtonsWithoutHoldingThemBack) {
  start();
  // The two false arguments mean neither a joker offer nor an effect, so this event hides the
  // buttons and opens no panel.
  EXPECT_NE(std::find(traffic.lines.begin(), traffic.lines.end(), "DisableButtons false false"),
            traffic.lines.end());
  EXPECT_EQ(scene_test::ShownButtons(buttons->object()), Lines{});
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());
  EXPECT_TRUE(menu->object().children().empty());
}

struct OfferCase {
  const char* name;
  bool joker;
  bool effect;
  bool opens;
};

class JokerOfferTest : public GameMenuTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(JokerOfferTest, OnlyAJokerOfferOpensAPanel) {
  const OfferCase& c = GetParam();
  start();
  // Raised through the broker rather than on the menu, so the test also covers the menu's
  // subscription.
  EventBroker::CallDisableButtons(c.joker, c.effect);
  const auto& panels = menu->object().children();
  // Leaves early because the checks below index panels[0], which doesn't exist when no panel
  // opens.
  if (!c.opens) {
    EXPECT_TRUE(panels.empty());
    EXPECT_EQ(menu->activejokerPanel, nullptr);
    return;
  }
  // An assertion, not an expectation: the lines below read the first element and must not run on
  // an empty list.
  ASSERT_EQ(panels.size(), 1U);
  EXPECT_EQ(menu->activejokerPanel, panels[0]);
  EXPECT_EQ(panels[0]->name(), "Joker panel");
  // At the menu's own place, unrotated.
  const auto* copy = static_cast<const engine::Node*>(panels[0]);
  EXPECT_EQ(copy->world_position(), (platform::Vec3{0.0F, 200.0F, 0.0F}));
  EXPECT_EQ(copy->world_rotation(), 0.0F);
}

INSTANTIATE_TEST_SUITE_P(Requests, JokerOfferTest,
                         ::testing::Values(OfferCase{"joker_offer", true, false, true},
                                           OfferCase{"celebration_effect", false, true, false},
                                           OfferCase{"card_on_its_way", false, false, false},
                                           OfferCase{"both", true, true, true}),
                         scene_test::CaseName());

TEST_F(GameMenuTest, EveryOfferOpensItsOwnPanel) {
  start();
  EventBroker::CallDisableButtons(true, false);
  // activejokerPanel holds just the newest panel, so the first pointer is kept here before the
  // second offer replaces it.
  platform::Object* first = menu->activejokerPanel;
  EventBroker::CallDisableButtons(true, false);
  EXPECT_EQ(menu->object().children().size(), 2U);
  EXPECT_NE(menu->activejokerPanel, first);
}

TEST_F(GameMenuTest, OfferWithoutATemplateIsLogged) {
  start();
  // Cleared after start(), so the error comes from the offer and not from the creation of the
  // menu.
  menu->jokerPanel = nullptr;
  EventBroker::CallDisableButtons(true, false);
  EXPECT_TRUE(logged(LogLevel::Error, "no joker panel template"));
  EXPECT_TRUE(menu->object().children().empty());
}

struct ToggleCase {
  const char* name;
  // Empty leaves the preference unset, which covers a player who has never touched the switch.
  std::optional<int> stored;
  int after;
};

class MuteToggleTest : public GameMenuTest, public ::testing::WithParamInterface<ToggleCase> {};

// 1 is muted and anything else audible, so every value but 1 becomes 1.
TEST_P(MuteToggleTest, MusicAndSfxSwitchesToggleThenAnnounce) {
  const ToggleCase& c = GetParam();
  start();
  for (const char* key : {"MusicOff", "SfxOff"}) {
    // With no stored value the keys stay absent, and the first toggle must still write 1, just as
    // it does from 0.
    if (c.stored) engine->preferences().set_int(key, *c.stored);
  }
  auto mark = traffic.mark();
  menu->OffMusic();
  EXPECT_EQ(engine->preferences().get_int("MusicOff"), c.after);
  EXPECT_EQ(traffic.since(mark), (Lines{"MusicOff 3"}));
  // A new mark, so the sound effects switch is judged without the music event raised above.
  mark = traffic.mark();
  menu->OffSfx();
  EXPECT_EQ(engine->preferences().get_int("SfxOff"), c.after);
  EXPECT_EQ(traffic.since(mark), (Lines{"SfxOff"}));
}

INSTANTIATE_TEST_SUITE_P(Values, MuteToggleTest,
                         ::testing::Values(ToggleCase{"missing", std::nullopt, 1},
                                           ToggleCase{"audible", 0, 1}, ToggleCase{"muted", 1, 0},
                                           ToggleCase{"two", 2, 1}, ToggleCase{"negative", -1, 1}),
                         scene_test::CaseName());

TEST_F(GameMenuTest, RestartReloadsTheGameSceneAndLeavesTimeAlone) {
  start();
  // Zero is the paused state. The reload must still happen within one frame, so it can't depend on
  // game time moving.
  engine->clock().set_time_scale(0.0F);
  const auto mark = traffic.mark();
  menu->Restart();
  EXPECT_EQ(traffic.since(mark), (Lines{"PlaySound button"}));
  // Checked before the next frame, while the overlay of the old scene still exists; the rebuild
  // then makes a new one.
  EXPECT_TRUE(overlay->active_self());
  frames(1);
  EXPECT_EQ(game_scene_builds, 2);
  EXPECT_EQ(engine->active_index(), 3);
  EXPECT_EQ(engine->clock().time_scale(), 0.0F);
}

TEST_F(GameMenuTest, RestartWithoutAnOverlayStillReloads) {
  start();
  menu->loadingUI = nullptr;
  // The missing overlay costs an error line but must not stop the reload.
  menu->Restart();
  EXPECT_TRUE(logged(LogLevel::Error, "no loading overlay"));
  frames(1);
  EXPECT_EQ(game_scene_builds, 2);
}

TEST_F(GameMenuTest, GoToMainmenuRestoresTimeAndLeaves) {
  start();
  engine->clock().set_time_scale(0.0F);
  const auto mark = traffic.mark();
  menu->GoToMainmenu();
  // Read before any frame runs: the time scale is restored by the call itself, not by the scene
  // change that follows.
  EXPECT_EQ(engine->clock().time_scale(), 1.0F);
  EXPECT_EQ(traffic.since(mark), (Lines{"PlaySound button"}));
  frames(1);
  EXPECT_EQ(engine->active_index(), 2);
  // The game scene's components have left the broker with it.
  EXPECT_TRUE(EventBroker::TellMeButtonDisable.Handlers().empty());
}

TEST_F(GameMenuTest, ButtonSoundOnlySounds) {
  start();
  const auto mark = traffic.mark();
  menu->ButtonSound();
  EXPECT_EQ(traffic.since(mark), (Lines{"PlaySound button"}));
}

class RotatorTest : public scene_test::SceneTest {};

TEST_F(RotatorTest, TurnsBySpeedInGameTime) {
  rotator* spinner = nullptr;
  load([&](engine::SceneBuilder& scene) {
    spinner = &scene.add_object("Sun").add<rotator>();
    spinner->speed = 90.0F;
  });
  frames(32);  // half a second
  EXPECT_FLOAT_EQ(spinner->object().local_rotation(), 45.0F);
  // With the time scale at 0 another 32 frames add no angle, so the rotation follows game time and
  // not the frame count.
  engine->clock().set_time_scale(0.0F);
  frames(32);
  EXPECT_FLOAT_EQ(spinner->object().local_rotation(), 45.0F);
  engine->clock().set_time_scale(1.0F);
  spinner->speed = -180.0F;
  // 16 frames are a quarter of a second, and -180 * 0.25 = -45 brings the 45 degrees back to 0.
  frames(16);
  EXPECT_FLOAT_EQ(spinner->object().local_rotation(), 0.0F);
}

// A component that owns a timer and advances it every frame, as the timer's users do.
class TimerOwner : public platform::Component {
 public:
  Misc_Timer timer;
  // The timer doesn't advance by itself; without this call in each frame its value would stay
  // where StartTimer left it.
  void on_update() override { timer.UpdateTimer(); }
};

struct TimerCase {
  const char* name;
  std::optional<float> target;  // started with it before the frames, if any
  int frames;
  bool stop;                     // StopTimer after the frames
  std::optional<float> restart;  // StartTimer again after the frames
  bool paused;
  bool active;
  // Not simply the opposite of active: a stopped timer is neither, while one never started already
  // counts as finished.
  bool finished;
  float value;
};

class TimerTest : public scene_test::SceneTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTest, RunsFinishesAndStops) {
  const TimerCase& c = GetParam();
  TimerOwner* owner = nullptr;
  load([&](engine::SceneBuilder& scene) { owner = &scene.add_object("Owner").add<TimerOwner>(); });
  // Paused before the timer starts, so not even one frame of game time can reach it.
  if (c.paused) engine->clock().set_time_scale(0.0F);
  if (c.target) owner->timer.StartTimer(*c.target);
  frames(c.frames);
  // No frame runs after a stop or a restart, so the checks see exactly the state those calls leave
  // behind.
  if (c.stop) owner->timer.StopTimer();
  if (c.restart) owner->timer.StartTimer(*c.restart);
  EXPECT_EQ(owner->timer.IsActive(), c.active);
  EXPECT_EQ(owner->timer.IsFinished(), c.finished);
  // The value isn't cut back to the target: with a target of 4 frames the timer ends on the fifth
  // and reports 5 * kFrame.
  EXPECT_FLOAT_EQ(owner->timer.GetValue(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerTest,
    ::testing::Values(
        TimerCase{"never_started", std::nullopt, 3, false, std::nullopt, false, false, true, 0.0F},
        TimerCase{"zero_target_finishes_on_the_first_frame", 0.0F, 1, false, std::nullopt, false, false, true,
                  kFrame},
        TimerCase{"zero_target_waits_while_paused", 0.0F, 5, false, std::nullopt, true, true, false, 0.0F},
        TimerCase{"negative_target_never_runs", -1.0F, 3, false, std::nullopt, false, false, true, 0.0F},
        TimerCase{"reaching_the_target_is_not_passing_it", 4 * kFrame, 4, false, std::nullopt, false, true,
                  false, 4 * kFrame},
        TimerCase{"ends_just_past_the_target", 4 * kFrame, 5, false, std::nullopt, false, false, true,
                  5 * kFrame},
        TimerCase{"stopped_is_neither_running_nor_finished", 1.0F, 2, true, std::nullopt, false, false, false,
                  0.0F},
        TimerCase{"negative_restart_keeps_the_elapsed_time", 1.0F, 2, false, -1.0F, false, false, true,
                  2 * kFrame},
        TimerCase{"restart_begins_from_zero", 1.0F, 2, false, 0.5F, false, true, false, 0.0F}),
    scene_test::CaseName());

}  // namespace
