// The request and result records of the seven backend operations, as plain values. Game code
// sees them through the backend seam without the JSON library; their JSON form is in
// wire/record_json.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wire {

// Which parts of a profile to show. Flags other than the three the game uses are kept by name
// when set, so a server can refuse what its title does not allow.
struct ProfileConstraints {
  bool show_display_name = false;
  bool show_locations = false;
  bool show_statistics = false;
  std::vector<std::string> other_shown;  // e.g. "ShowAvatarUrl" sent as true

  bool operator==(const ProfileConstraints&) const = default;
};

struct Location {
  std::string country_code;  // two capital letters
  std::optional<std::string> continent_code;
  std::optional<std::string> city;

  bool operator==(const Location&) const = default;
};

struct StatisticValue {
  std::string name;
  std::int32_t value = 0;
  std::uint32_t version = 0;

  bool operator==(const StatisticValue&) const = default;
};

struct PlayerProfile {
  std::string player_id;
  std::string title_id;
  std::optional<std::string> display_name;
  std::optional<std::vector<Location>> locations;         // present when shown
  std::optional<std::vector<StatisticValue>> statistics;  // present when shown

  bool operator==(const PlayerProfile&) const = default;
};

struct LoginWithCustomIDRequest {
  std::string title_id;  // required
  std::string custom_id;
  bool create_account = false;

  bool operator==(const LoginWithCustomIDRequest&) const = default;
};

struct EntityKey {
  std::string id;
  std::string type;

  bool operator==(const EntityKey&) const = default;
};

struct EntityTokenResponse {
  std::string entity_token;
  std::string token_expiration;  // ISO 8601 UTC
  EntityKey entity;

  bool operator==(const EntityTokenResponse&) const = default;
};

struct LoginResult {
  std::string play_fab_id;
  std::string session_ticket;
  bool newly_created = false;
  std::optional<std::string> last_login_time;  // the login before this one; absent on the first
  std::optional<EntityTokenResponse> entity_token;

  bool operator==(const LoginResult&) const = default;
};

struct GetPlayerProfileRequest {
  std::optional<std::string> play_fab_id;  // absent: the caller
  ProfileConstraints profile_constraints;

  bool operator==(const GetPlayerProfileRequest&) const = default;
};

struct GetPlayerProfileResult {
  PlayerProfile player_profile;

  bool operator==(const GetPlayerProfileResult&) const = default;
};

struct UpdateUserTitleDisplayNameRequest {
  std::string display_name;  // required

  bool operator==(const UpdateUserTitleDisplayNameRequest&) const = default;
};

struct UpdateUserTitleDisplayNameResult {
  std::string display_name;

  bool operator==(const UpdateUserTitleDisplayNameResult&) const = default;
};

struct StatisticUpdate {
  std::string statistic_name;
  std::int32_t value = 0;
  std::optional<std::uint32_t> version;

  bool operator==(const StatisticUpdate&) const = default;
};

struct UpdatePlayerStatisticsRequest {
  std::vector<StatisticUpdate> statistics;  // required

  bool operator==(const UpdatePlayerStatisticsRequest&) const = default;
};

struct UpdatePlayerStatisticsResult {
  bool operator==(const UpdatePlayerStatisticsResult&) const = default;
};

struct GetLeaderboardRequest {
  std::string statistic_name;  // required
  std::int32_t start_position = 0;
  std::optional<std::int32_t> max_results_count;  // absent: 10
  std::optional<ProfileConstraints> profile_constraints;

  bool operator==(const GetLeaderboardRequest&) const = default;
};

struct GetLeaderboardAroundPlayerRequest {
  std::optional<std::string> play_fab_id;  // absent: the caller
  std::string statistic_name;              // required
  std::optional<std::int32_t> max_results_count;
  std::optional<ProfileConstraints> profile_constraints;

  bool operator==(const GetLeaderboardAroundPlayerRequest&) const = default;
};

struct LeaderboardEntry {
  std::string play_fab_id;
  std::optional<std::string> display_name;
  std::int32_t stat_value = 0;
  std::int32_t position = 0;  // 0 for first place
  std::optional<PlayerProfile> profile;

  bool operator==(const LeaderboardEntry&) const = default;
};

// The result of GetLeaderboard and of GetLeaderboardAroundPlayer.
struct LeaderboardResult {
  std::vector<LeaderboardEntry> leaderboard;
  std::uint32_t version = 0;

  bool operator==(const LeaderboardResult&) const = default;
};

struct GetAccountInfoRequest {
  std::optional<std::string> play_fab_id;  // absent: the caller

  bool operator==(const GetAccountInfoRequest&) const = default;
};

struct CustomIdInfo {
  // The server keeps only a keyed hash of the identifier, so it never sends it back.
  std::optional<std::string> custom_id;

  bool operator==(const CustomIdInfo&) const = default;
};

struct TitleInfo {
  std::optional<std::string> display_name;
  std::string created;
  std::optional<std::string> first_login;
  std::optional<std::string> last_login;

  bool operator==(const TitleInfo&) const = default;
};

struct AccountInfo {
  std::string play_fab_id;
  std::string created;
  std::optional<CustomIdInfo> custom_id_info;  // only for the caller's own account
  TitleInfo title_info;

  bool operator==(const AccountInfo&) const = default;
};

struct GetAccountInfoResult {
  AccountInfo account_info;

  bool operator==(const GetAccountInfoResult&) const = default;
};

}  // namespace wire
