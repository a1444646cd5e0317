/*
 * Builds the request records for the backend calls but sends none of them. Some builders take the
 * player id as an argument; others read it from the preferences, so they rely on a login having
 * stored it first. The profile constraints set here decide which parts of a profile an answer is
 * asked to carry.
 */
#include "online/requests.hpp"

#include <string>
#include <utility>

#include "online/preference_keys.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"

namespace online {
namespace {

// Read anew on each call, so a request built after another login carries the id stored by that
// login.
std::string stored_playfab_id() { return platform::preferences().get_string(keys::kPlayFabId); }

}  // namespace

// Shared by the returning player's profile read and both leaderboard requests. The statistics
// matter to the loading screen, which restores scores and the country from them.
wire::ProfileConstraints FullProfileConstraints() {
  wire::ProfileConstraints constraints;
  constraints.show_display_name = true;
  constraints.show_locations = true;
  constraints.show_statistics = true;
  return constraints;
}

wire::LoginWithCustomIDRequest LoginRequest(std::string_view title_id, std::string_view device_id) {
  wire::LoginWithCustomIDRequest request;
  request.title_id = std::string(title_id);
  request.custom_id = std::string(device_id);
  // Lets a device without an account log in at once; the answer then has newly_created set, which
  // sends the player to the name panel.
  request.create_account = true;
  return request;
}

wire::GetPlayerProfileRequest OwnProfileWithStatistics(std::string_view playfab_id) {
  wire::GetPlayerProfileRequest request;
  request.play_fab_id = std::string(playfab_id);
  request.profile_constraints = FullProfileConstraints();
  return request;
}

// Sets no player id, and leaves out the statistics because the handlers that run after naming read
// only the name and the locations.
wire::GetPlayerProfileRequest OwnProfileAfterNaming() {
  wire::GetPlayerProfileRequest request;
  request.profile_constraints.show_display_name = true;
  request.profile_constraints.show_locations = true;
  return request;
}

// Asks for the same parts as OwnProfileAfterNaming but names the player by the stored id.
wire::GetPlayerProfileRequest StoredPlayerProfile() {
  wire::GetPlayerProfileRequest request = OwnProfileAfterNaming();
  request.play_fab_id = stored_playfab_id();
  return request;
}

wire::UpdateUserTitleDisplayNameRequest DisplayNameRequest(std::string_view display_name) {
  wire::UpdateUserTitleDisplayNameRequest request;
  request.display_name = std::string(display_name);
  return request;
}

// Takes the list by value and moves it on, so a caller that passes a temporary causes no copy of
// the updates.
wire::UpdatePlayerStatisticsRequest StatisticsRequest(std::vector<wire::StatisticUpdate> statistics) {
  wire::UpdatePlayerStatisticsRequest request;
  request.statistics = std::move(statistics);
  return request;
}

wire::GetLeaderboardRequest LeaderboardRequest(std::string_view statistic_name) {
  wire::GetLeaderboardRequest request;
  request.statistic_name = std::string(statistic_name);
  request.max_results_count = kTopBoardCount;
  request.profile_constraints = FullProfileConstraints();
  return request;
}

// Needs the stored id to say whose surroundings are wanted, and leaves the row count to the
// caller, while LeaderboardRequest fixes it at kTopBoardCount.
wire::GetLeaderboardAroundPlayerRequest AroundPlayerRequest(std::string_view statistic_name, int count) {
  wire::GetLeaderboardAroundPlayerRequest request;
  request.play_fab_id = stored_playfab_id();
  request.statistic_name = std::string(statistic_name);
  request.max_results_count = count;
  request.profile_constraints = FullProfileConstraints();
  return request;
}

wire::GetAccountInfoRequest AccountInfoRequest() {
  wire::GetAccountInfoRequest request;
  request.play_fab_id = stored_playfab_id();
  return request;
}

}  // namespace online
