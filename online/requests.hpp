// The request of every backend operation the game sends, built in one place so the components
// that call an operation never set its fields themselves. Builders that name the player read
// "PlayFabId" from the preferences when called.
#pragma once

#include <string_view>
#include <vector>

#include "wire/record_types.hpp"

namespace online {

// How many leaderboard rows each caller asks for.
inline constexpr int kTopBoardCount = 100;         // the leaderboard panel's top boards
inline constexpr int kMenuRankCount = 3;           // the main menu's rank
inline constexpr int kBoardAroundCount = 10;       // the leaderboard panel's board around the player
inline constexpr int kScoreGoalsAroundCount = 21;  // a run's score goals

// Display name, locations and statistics: what leaderboard rows are read with.
wire::ProfileConstraints FullProfileConstraints();

// Logs in with the device's identifier, creating the account on the first start.
wire::LoginWithCustomIDRequest LoginRequest(std::string_view title_id, std::string_view device_id);

// A returning player's profile right after login, with the statistics to restore the scores.
wire::GetPlayerProfileRequest OwnProfileWithStatistics(std::string_view playfab_id);
// The logged-in player's profile after choosing a name: the name and the locations.
wire::GetPlayerProfileRequest OwnProfileAfterNaming();
// The stored player's profile for the main menu: the name and the locations.
wire::GetPlayerProfileRequest StoredPlayerProfile();

wire::UpdateUserTitleDisplayNameRequest DisplayNameRequest(std::string_view display_name);

wire::UpdatePlayerStatisticsRequest StatisticsRequest(std::vector<wire::StatisticUpdate> statistics);

// From the first place, kTopBoardCount rows.
wire::GetLeaderboardRequest LeaderboardRequest(std::string_view statistic_name);
// `count` rows around the stored player.
wire::GetLeaderboardAroundPlayerRequest AroundPlayerRequest(std::string_view statistic_name, int count);

// The stored player's account information.
wire::GetAccountInfoRequest AccountInfoRequest();

}  // namespace online
