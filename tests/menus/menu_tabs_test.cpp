// The menu's tabs and log-out on the real engine: a tab rises and rests by 40 units, its button
// taking presses only at rest; the panels' sounds; and log-out's bar, which fills by a fixed
// step a frame and lets the loading scene in once it is full.
#include "menus/menu_tabs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/log_out.hpp"
#include "platform/preferences.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace {

using Lines = std::vector<std::string>;

class MenuTabsTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    load(2, [this](engine::SceneBuilder& scene) {
      platform::Object& holder = scene.add_object("Panels");
      play_panel = &holder.add_child("PlayPanel");
      profile_panel = &holder.add_child("ProfilePanel");
      platform::Object& tab_object = scene.add_object("PlayTab");
      tab_object.set_local_position({-300.0F, -1000.0F, 0.0F});
      play_button = &tab_object.add<platform::Button>();
      play = &tab_object.add<Play>();
      play->set_button(play_button);
      play->panel = play_panel;
      play->panels = {play_panel};
      platform::Object& profile_object = scene.add_object("ProfileTab");
      profile_object.set_local_position({0.0F, -1000.0F, 0.0F});
      profile_button = &profile_object.add<platform::Button>();
      profile = &profile_object.add<Profile>();
      profile->set_button(profile_button);
      profile->panel = profile_panel;
      profile->panels = {play_panel, profile_panel};
    });
  }

  platform::Object* play_panel = nullptr;
  platform::Object* profile_panel = nullptr;
  platform::Button* play_button = nullptr;
  platform::Button* profile_button = nullptr;
  Play* play = nullptr;
  Profile* profile = nullptr;
};

TEST_F(MenuTabsTest, ThePlayTabStartsRaisedAndClickTwiceBringsATabBackToRest) {
  EXPECT_TRUE(play->raised());
  EXPECT_FALSE(play_button->interactable);
  EXPECT_EQ(play->object().local_position().y, -960.0F);

  platform::Object& tab = profile->object();
  tab.set_local_rotation(5.0F);
  profile->Click();
  EXPECT_TRUE(profile->raised());
  EXPECT_FALSE(profile_button->interactable);
  EXPECT_EQ(tab.local_position().y, -960.0F);
  profile->Click();
  EXPECT_FALSE(profile->raised());
  EXPECT_TRUE(profile_button->interactable);
  EXPECT_EQ(tab.local_position().y, -1000.0F);
  EXPECT_EQ(tab.local_position().x, 0.0F);
  EXPECT_EQ(tab.local_rotation(), 0.0F);
}

TEST_F(MenuTabsTest, CloseButtonOnARestingTabLeavesItWhereItIs) {
  profile_button->interactable = false;
  profile->CloseButton();
  EXPECT_EQ(profile->object().local_position().y, -1000.0F);
  EXPECT_TRUE(profile_button->interactable);
  play->CloseButton();
  EXPECT_EQ(play->object().local_position().y, -1000.0F);
  EXPECT_FALSE(play->raised());
}

TEST_F(MenuTabsTest, BaseShowSoundsOnlyWhenThePanelWasHiddenAndProfileShowSoundsEveryTime) {
  play_panel->set_active(true);
  const std::size_t mark = traffic.mark();
  play->Show();
  EXPECT_EQ(traffic.since(mark), Lines{});

  // A panel under a hidden parent is not shown: Show sounds and switches the panel itself on.
  play_panel->set_active(false);
  play_panel->parent()->set_active(false);
  play->Show();
  EXPECT_EQ(traffic.since(mark), Lines{"PlaySound button"});
  EXPECT_TRUE(play_panel->active_self());
  play_panel->parent()->set_active(true);

  profile->Show();
  profile->Show();
  EXPECT_EQ(traffic.since(mark), (Lines{"PlaySound button", "PlaySound button", "PlaySound button"}));
  EXPECT_TRUE(profile_panel->active_self());
  EXPECT_FALSE(play_panel->active_self());
  profile->Close();
  EXPECT_FALSE(profile_panel->active_self());
}

class LogOutTest : public scene_test::SceneTest {
 protected:
  void start(float bar_start) {
    load(0, [](engine::SceneBuilder& scene) { scene.add_object("LoadingScene"); });
    load(2, [this, bar_start](engine::SceneBuilder& scene) {
      platform::Object& root = scene.add_object("Menu");
      log_out = &root.add<LogOut>();
      overlay = &root.add_child("Overlay");
      overlay->set_active(false);
      bar = &overlay->add_child("Bar").add<platform::Image>();
      bar->fill_amount = bar_start;
      log_out->loadingUI = overlay;
      log_out->LoadingBar = bar;
    });
    engine->preferences().set_string("PlayFabId", "ABC");
    engine->preferences().set_int("MusicOff", 1);
  }

  LogOut* log_out = nullptr;
  platform::Object* overlay = nullptr;
  platform::Image* bar = nullptr;
};

TEST_F(LogOutTest, TheBarFillsByItsStepsThenTheLoadingSceneTakesOver) {
  start(0.0F);
  log_out->DoLogOut();
  EXPECT_FALSE(engine->preferences().has_key("PlayFabId"));
  EXPECT_FALSE(engine->preferences().has_key("MusicOff"));
  EXPECT_TRUE(overlay->active_self());
  EXPECT_FLOAT_EQ(bar->fill_amount, 0.05F);
  // A second press while the first runs starts no second load.
  log_out->DoLogOut();
  int frames_run = 0;
  while (engine->active_index() == 2 && frames_run < 60) {
    ASSERT_TRUE(overlay->active_self() || bar->fill_amount >= 1.0F);
    frames(1);
    ++frames_run;
  }
  EXPECT_EQ(engine->active_index(), 0);
  // Twenty steps fill the bar: one in the press's frame and one in each of the next nineteen;
  // the frame after the twentieth hands over, and its end brings the loading scene in.
  EXPECT_EQ(frames_run, 20);
}

TEST_F(LogOutTest, AFullBarHandsOverInThePressesOwnFrame) {
  start(1.0F);
  log_out->DoLogOut();
  EXPECT_FALSE(overlay->active_self());
  frames(5);
  EXPECT_EQ(engine->active_index(), 0);
}

}  // namespace
