/*
 * Runs the loading scene in a real engine against a backend server started in the same process,
 * reached through the HTTP client. A wrapper around that client notes the requests a test cares
 * about and can refuse a post, alter a profile or hold back leaderboard answers. A test starts the
 * server, then the game, and steps frames until a condition holds. Teardown stops the game before
 * the server and checks that no event handlers remain.
 */
#include "tests/loading/loading_fixture.hpp"

#include <chrono>
#include <thread>

#include "engine/curl_transport.hpp"
#include "engine/scene_loader.hpp"
#include "events/event_broker.hpp"
#include "platform/main_thread.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"
#include "platform/widgets.hpp"
#include "scenes/loading_scene.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/network_popup.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace loading_test {
namespace {

constexpr float kFrame = 1.0F / 60.0F;
// Wall-clock time, not game time: it bounds how long step_until waits for real network answers.
constexpr std::chrono::seconds kDeadline{20};

}  // namespace

// Notes each post before deciding its fate, so refused ones are in the list too, as "name=value"
// pairs parted by spaces. With refuse_posts at 2, the first two posts fail without reaching the
// server and the third is forwarded.
void WatchingBackend::UpdatePlayerStatistics(
    const wire::UpdatePlayerStatisticsRequest& request,
    platform::ResultHandler<wire::UpdatePlayerStatisticsResult> on_result,
    platform::FailureHandler on_failure) {
  std::string list;
  for (const wire::StatisticUpdate& update : request.statistics)
    list += (list.empty() ? "" : " ") + update.statistic_name + "=" + std::to_string(update.value);
  posts.push_back(list);
  if (refuse_posts > 0) {
    --refuse_posts;
    wire::ErrorRecord refused;
    refused.error = "ServiceUnavailable";
    refused.error_message = "refused by the test";
    // Answered during a later frame, as every answer is.
    platform::main_thread().post([on_failure = std::move(on_failure), refused] {
      on_failure(platform::MakeBackendError("/Client/UpdatePlayerStatistics", refused));
    });
    return;
  }
  ForwardingBackend::UpdatePlayerStatistics(request, std::move(on_result), std::move(on_failure));
}

void WatchingBackend::GetPlayerProfile(const wire::GetPlayerProfileRequest& request,
                                       platform::ResultHandler<wire::GetPlayerProfileResult> on_result,
                                       platform::FailureHandler on_failure) {
  // The hook is looked up when the answer arrives, not when the request is made. The result comes
  // in const, so the change is made on a copy.
  ForwardingBackend::GetPlayerProfile(
      request,
      [this, on_result = std::move(on_result)](const wire::GetPlayerProfileResult& result) {
        if (!change_profile) return on_result(result);
        wire::GetPlayerProfileResult changed = result;
        change_profile(changed.player_profile);
        on_result(changed);
      },
      std::move(on_failure));
}

void WatchingBackend::GetLeaderboard(const wire::GetLeaderboardRequest& request,
                                     platform::ResultHandler<wire::LeaderboardResult> on_result,
                                     platform::FailureHandler on_failure) {
  boards.push_back(request.statistic_name);
  // Decided at request time: clearing hold_boards later does not release answers already being
  // held. Failures are held as well as results, in the order they arrive, and each closure keeps
  // its own copy of the answer until it is run.
  if (!hold_boards)
    return ForwardingBackend::GetLeaderboard(request, std::move(on_result), std::move(on_failure));
  ForwardingBackend::GetLeaderboard(
      request,
      [this, on_result = std::move(on_result)](const wire::LeaderboardResult& result) {
        held.push_back([on_result, result] { on_result(result); });
      },
      [this, on_failure = std::move(on_failure)](const platform::BackendError& failure) {
        held.push_back([on_failure, failure] { on_failure(failure); });
      });
}

void WatchingBackend::GetLeaderboardAroundPlayer(const wire::GetLeaderboardAroundPlayerRequest& request,
                                                 platform::ResultHandler<wire::LeaderboardResult> on_result,
                                                 platform::FailureHandler on_failure) {
  // Kept apart from boards, and hold_boards has no effect on these requests.
  around.push_back(request.statistic_name);
  ForwardingBackend::GetLeaderboardAroundPlayer(request, std::move(on_result), std::move(on_failure));
}

void LoadingSceneTest::SetUp() {
  // A fatal failure here skips the test body, but TearDown still runs, so the stop functions must
  // cope with nothing having been started.
  ASSERT_EQ(scene_test::EventsWithHandlers(), std::vector<std::string>{})
      << "an earlier test left handlers behind";
  settings_.listen_address = "127.0.0.1";
  settings_.data_dir = records_.path();
  settings_.title_file = std::filesystem::path(NEXTCARD_SOURCE_TREE) / "config" / "title.json";
  settings_.threads = 2;
  settings_.log = [](std::string_view) {};
}

void LoadingSceneTest::TearDown() {
  // The game goes first, because its components must be destroyed before the handler check below
  // means anything.
  stop_game();
  stop_server();
  EXPECT_EQ(scene_test::EventsWithHandlers(), std::vector<std::string>{})
      << "handlers outlived their components";
}

void LoadingSceneTest::start_server() {
  settings_.port = port_;
  server_ = std::make_unique<backend::Server>(settings_);
  // The port the server reports is kept, so a restart within one test asks for the same one, over
  // the same data directory.
  port_ = server_->start().port;
}

void LoadingSceneTest::stop_server() {
  if (server_) server_->stop();
  server_.reset();
}

void LoadingSceneTest::start_game(const std::filesystem::path& device) {
  // Calling this again restarts the game; passing the same device directory gives the new engine
  // the data directory of the last one.
  stop_game();
  std::filesystem::create_directories(device);
  engine::EngineOptions options;
  options.data_dir = device;
  options.seed = 7;
  engine_ = std::make_unique<engine::Engine>(options);
  online::HttpBackendSettings client_settings;
  client_settings.base_url = base_url();
  client_ = std::make_unique<online::HttpBackend>(client_settings, engine::make_curl_transport);
  backend_ = std::make_unique<WatchingBackend>(*client_);
  // Copied at start, so a change_profile_ set later reaches only the next game started.
  backend_->change_profile = change_profile_;
  engine_->set_backend(backend_.get());
  register_scenes(*engine_);
  naming_seen_ = false;
  // Latches at the end of each frame, so a naming panel shown only briefly between two checks by
  // the test is still noticed.
  engine_->add_frame_end_hook(
      [this] { naming_seen_ = naming_seen_ || shown(scenes::loading_objects::kDisplayNamePanel); });
  ASSERT_TRUE(engine_->load_scene(scenes::kLoadingScene));
}

void LoadingSceneTest::register_scenes(engine::Engine& engine) {
  engine.register_scene(scenes::kLoadingScene, scenes::build_loading_scene);
  // The menu is a single bare object, so arriving there can be checked without running the menu's
  // own code.
  engine.register_scene(scenes::kMenuScene,
                        [](engine::SceneBuilder& scene) { scene.add_object("MenuStandIn"); });
}

void LoadingSceneTest::stop_game() {
  if (!engine_) return;
  // Answers still on their way are dropped with the client, before the engine goes.
  engine_->set_backend(nullptr);
  // The wrapper was built on the client, so it goes before it.
  backend_.reset();
  client_.reset();
  engine_.reset();
}

// The condition is tested before the first step, so one that already holds costs no frame. Each
// round advances the game by 1/60 s but sleeps only about 1 ms, which leaves time to the server's
// threads while game time runs faster than real time: 60 rounds are one game second.
bool LoadingSceneTest::step_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine_->step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool LoadingSceneTest::in_main_menu() const { return engine_->active_index() == scenes::kMenuScene; }

// False both for an object that does not exist and for one that is hidden, itself or through a
// parent.
bool LoadingSceneTest::shown(std::string_view name) const {
  const platform::Object* object = engine_->objects().find(name);
  return object != nullptr && object->active_in_hierarchy();
}

// Steps no frame itself; the caller steps on to see what the name leads to.
void LoadingSceneTest::confirm_name(const std::string& name) {
  platform::Object* field = engine_->objects().find(scenes::loading_objects::kNameField);
  ASSERT_TRUE(field != nullptr && field->active_in_hierarchy()) << "the name field is not shown";
  field->get<platform::TextInput>()->set_text(name);
  press(scenes::loading_objects::kConfirm);
}

void LoadingSceneTest::press(std::string_view name) {
  platform::Object* object = engine_->objects().find(name);
  ASSERT_NE(object, nullptr) << "no object '" << name << "'";
  auto* button = object->get<platform::Button>();
  ASSERT_NE(button, nullptr) << "'" << name << "' is not a button";
  ASSERT_TRUE(button->press()) << "'" << name << "' did not take the press";
}

// No messager object counts as no popups, whereas close_popups fails without one.
std::vector<std::string> LoadingSceneTest::popups() const {
  std::vector<std::string> texts;
  const platform::Object* messager = engine_->objects().find(scenes::kNetworkMessagerObject);
  if (messager == nullptr) return texts;
  for (const platform::Object* popup : messager->children())
    texts.push_back(popup->find_in_children<platform::Label>()->text);
  return texts;
}

void LoadingSceneTest::close_popups() {
  const platform::Object* messager = engine_->objects().find(scenes::kNetworkMessagerObject);
  ASSERT_NE(messager, nullptr);
  for (platform::Object* popup : messager->children())
    ASSERT_TRUE(popup->child("Card")->child(scenes::kPopupCloseObject)->get<platform::Button>()->press());
  // One frame after all the presses, not one for each.
  engine_->step(kFrame);
}

std::string LoadingSceneTest::text_of(std::string_view label) const {
  const platform::Object* object = engine_->objects().find(label);
  const auto* text = object != nullptr ? object->get<platform::Label>() : nullptr;
  // A missing label yields a marker naming it, so a failed comparison tells it from a label with
  // empty text.
  return text != nullptr ? text->text : "<no label " + std::string(label) + ">";
}

std::string LoadingSceneTest::log_text() const {
  std::string text;
  for (const auto& entry : engine_->log().entries()) text += entry.text + "\n";
  return text;
}

}  // namespace loading_test
