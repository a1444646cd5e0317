// The loading scene played end to end: our own server started by the test on a loopback port
// (records in a fresh folder, the shipped title or one the test writes), the real HTTP client,
// one engine per start of the game on a device folder of its own, stepped in fixed frames, and
// the display name typed into the real field and confirmed through the real control. Scene 2
// is a stand-in that stays put, so arriving there is the end of the road.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/server.hpp"
#include "backend/settings.hpp"
#include "engine/engine.hpp"
#include "online/http_backend.hpp"
#include "tests/online/forwarding_backend.hpp"
#include "tests/online/temp_dir.hpp"

namespace loading_test {

// What the game sent that the tests look at, and an optional change to profile answers.
class WatchingBackend final : public online_test::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;

  void UpdatePlayerStatistics(const wire::UpdatePlayerStatisticsRequest& request,
                              platform::ResultHandler<wire::UpdatePlayerStatisticsResult> on_result,
                              platform::FailureHandler on_failure) override;
  void GetPlayerProfile(const wire::GetPlayerProfileRequest& request,
                        platform::ResultHandler<wire::GetPlayerProfileResult> on_result,
                        platform::FailureHandler on_failure) override;
  void GetLeaderboard(const wire::GetLeaderboardRequest& request,
                      platform::ResultHandler<wire::LeaderboardResult> on_result,
                      platform::FailureHandler on_failure) override;
  void GetLeaderboardAroundPlayer(const wire::GetLeaderboardAroundPlayerRequest& request,
                                  platform::ResultHandler<wire::LeaderboardResult> on_result,
                                  platform::FailureHandler on_failure) override;

  // The statistic of each board and around-player request, in order.
  std::vector<std::string> boards;
  std::vector<std::string> around;
  // While set, board answers wait in `held` (in arrival order) until the test runs them.
  bool hold_boards = false;
  std::vector<std::function<void()>> held;

  // Each posted list as "name=value name=value".
  std::vector<std::string> posts;
  // Posts still to refuse before any reaches the server, as a network failure would.
  int refuse_posts = 0;
  // Applied to every profile the backend answers before the game sees it.
  std::function<void(wire::PlayerProfile&)> change_profile;
};

class LoadingSceneTest : public ::testing::Test {
 protected:
  ~LoadingSceneTest() override = default;
  void SetUp() override;
  void TearDown() override;

  // Starts (or starts again, on the same records and port) the server.
  void start_server();
  void stop_server();
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Starts the game on a device folder (its preferences and identifier live there) at scene 0.
  void start_game(const std::filesystem::path& device);
  // The scenes a start registers: the real loading scene, and a stand-in for the main menu
  // that stays put.
  virtual void register_scenes(engine::Engine& engine);
  void stop_game();

  // Steps frames, yielding to the network threads, until `done` holds or 20 s pass.
  bool step_until(const std::function<bool()>& done);
  bool in_main_menu() const;
  bool shown(std::string_view name) const;
  // Types into the name field and presses the confirm control.
  void confirm_name(const std::string& name);
  void press(std::string_view name);
  // The texts of the open popups, oldest first.
  std::vector<std::string> popups() const;
  void close_popups();
  std::string text_of(std::string_view label) const;
  std::string log_text() const;

  online_test::TempDir records_;
  online_test::TempDir devices_;
  backend::Settings settings_;
  std::unique_ptr<backend::Server> server_;
  unsigned short port_ = 0;

  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<online::HttpBackend> client_;
  std::unique_ptr<WatchingBackend> backend_;
  std::function<void(wire::PlayerProfile&)> change_profile_;
  // Whether the naming panel was shown in any frame of this start.
  bool naming_seen_ = false;
};

}  // namespace loading_test
