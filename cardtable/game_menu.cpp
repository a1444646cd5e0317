#include "cardtable/game_menu.hpp"

#include <string_view>

#include "events/event_broker.hpp"
#include "online/preference_keys.hpp"
#include "platform/log.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace {

constexpr int kMainMenuScene = 2;
constexpr int kGameScene = 3;

// 1 means muted; any other value, a missing key included, counts as audible.
void Toggle(std::string_view key) {
  platform::Preferences& preferences = platform::preferences();
  preferences.set_int(key, preferences.get_int(key) == 1 ? 0 : 1);
}

}  // namespace

void GameMenu::on_created() {
  EventBroker::DisableButtons.Subscribe<&GameMenu::SetupJoker>(this);
  // The answer buttons stay hidden until the opening card releases them.
  EventBroker::CallDisableButtons(false, false);
}

void GameMenu::on_disabled() { EventBroker::DisableButtons.Unsubscribe<&GameMenu::SetupJoker>(this); }

// A component created disabled never runs on_disabled; its handler must not outlive it.
void GameMenu::on_destroyed() { EventBroker::DisableButtons.Unsubscribe<&GameMenu::SetupJoker>(this); }

void GameMenu::SetupJoker(bool joker, bool /*effect*/) {
  if (!joker) return;
  if (!jokerPanel) {
    platform::log().error("game menu: no joker panel template to open");
    return;
  }
  activejokerPanel = &platform::objects().instantiate(jokerPanel, object().scene_position(), &object());
}

void GameMenu::OffMusic() {
  Toggle(online::keys::kMusicOff);
  EventBroker::CallMusicOff(platform::scenes().active_index());
}

void GameMenu::OffSfx() {
  Toggle(online::keys::kSfxOff);
  EventBroker::CallSfxOff();
}

void GameMenu::Restart() {
  EventBroker::CallPlaySound("button");
  if (loadingUI != nullptr) {
    loadingUI->set_active(true);
  } else {
    platform::log().error("game menu: no loading overlay to show");
  }
  platform::scenes().load(kGameScene);
}

void GameMenu::GoToMainmenu() {
  platform::time().set_time_scale(1.0F);
  EventBroker::CallPlaySound("button");
  platform::scenes().load(kMainMenuScene);
}

void GameMenu::ButtonSound() { EventBroker::CallPlaySound("button"); }
