/*
 * Builds two scenes whose single component acts as soon as it starts. In the first, two backend
 * calls run in a chain: the login answer stores the player's identifier and asks for the profile,
 * and the profile answer stores the country and loads the game scene. An error from either call
 * ends the chain with a report and a message on the label. The second scene loads the game scene
 * directly.
 */
#include "scenes/start_scene.hpp"

#include <string>

#include "countries/country.hpp"
#include "engine/scene_loader.hpp"
#include "online/failure_report.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "online/title_id.hpp"
#include "platform/backend.hpp"
#include "platform/device.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/preferences.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/layout.hpp"

namespace scenes {
namespace {

// Logs in, keeps the identifier and the country of the profile's last location, then plays.
class QuickStart : public platform::Component {
 public:
  platform::Label* status = nullptr;

  void on_started() override {
    platform::backend().LoginWithCustomID(
        online::LoginRequest(online::kTitleId, platform::device().unique_identifier()),
        guarded([this](const wire::LoginResult& result) { LoggedIn(result); }),
        guarded([this](const platform::BackendError& error) { Failed(error); }));
  }

 private:
  void LoggedIn(const wire::LoginResult& result) {
    platform::preferences().set_string(online::keys::kPlayFabId, result.play_fab_id);
    platform::backend().GetPlayerProfile(
        online::OwnProfileAfterNaming(),
        guarded([this](const wire::GetPlayerProfileResult& profile) { Located(profile); }),
        guarded([this](const platform::BackendError& error) { Failed(error); }));
  }

  // The game scene loads whether or not a country was found. A missing or empty list, or a code
  // the mapping does not know, leaves the country preferences as they were.
  void Located(const wire::GetPlayerProfileResult& result) {
    const auto& locations = result.player_profile.locations;
    if (locations && !locations->empty()) {
      // With the locations DE, US the code taken is US.
      const std::string& code = locations->back().country_code;
      if (const std::string* name = Country::countryCodesMapping.find(code)) {
        platform::preferences().set_string(online::keys::kCountryCode, code);
        platform::preferences().set_string(online::keys::kCountry, *name);
      }
    }
    platform::scenes().load(kGameScene);
  }

  // Serves both requests. No retry and no scene change follow, so the player stays on this scene
  // with the message.
  void Failed(const platform::BackendError& error) {
    online::ReportBackendFailure(
        "Something went wrong with your login API call. Here's some debug information:", error);
    if (status != nullptr) status->text = "Cannot reach the server";
  }
};

class DealAgain : public platform::Component {
 public:
  void on_started() override { platform::scenes().load(kGameScene); }
};

}  // namespace

void build_start_scene(engine::SceneBuilder& scene) {
  platform::Object& root = scene.add_object("Start");
  image(root, "ui/table", kScreenWidth, kScreenHeight);
  auto& start = root.add<QuickStart>();
  start.status = &label(root, "Status", 0.0F, 0.0F, "Connecting...", 70.0F);
}

void build_menu_stand_in(engine::SceneBuilder& scene) {
  platform::Object& root = scene.add_object("MenuStandIn");
  image(root, "ui/table", kScreenWidth, kScreenHeight);
  root.add<DealAgain>();
}

}  // namespace scenes
