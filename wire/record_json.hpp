// The JSON form of the records under the wire names, for the game's HTTP client (which encodes
// requests and decodes results), the server (the reverse) and their tests. decode<T> never
// throws: a wrong field comes back as a FieldError naming it.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "wire/parsed.hpp"
#include "wire/record_types.hpp"

namespace wire {

// JSON under the wire names; absent optionals are left out.
nlohmann::json encode(const ProfileConstraints& value);
nlohmann::json encode(const Location& value);
nlohmann::json encode(const StatisticValue& value);
nlohmann::json encode(const PlayerProfile& value);
nlohmann::json encode(const LoginWithCustomIDRequest& value);
nlohmann::json encode(const LoginResult& value);
nlohmann::json encode(const GetPlayerProfileRequest& value);
nlohmann::json encode(const GetPlayerProfileResult& value);
nlohmann::json encode(const UpdateUserTitleDisplayNameRequest& value);
nlohmann::json encode(const UpdateUserTitleDisplayNameResult& value);
nlohmann::json encode(const StatisticUpdate& value);
nlohmann::json encode(const UpdatePlayerStatisticsRequest& value);
nlohmann::json encode(const UpdatePlayerStatisticsResult& value);
nlohmann::json encode(const GetLeaderboardRequest& value);
nlohmann::json encode(const GetLeaderboardAroundPlayerRequest& value);
nlohmann::json encode(const LeaderboardEntry& value);
nlohmann::json encode(const LeaderboardResult& value);
nlohmann::json encode(const GetAccountInfoRequest& value);
nlohmann::json encode(const AccountInfo& value);
nlohmann::json encode(const GetAccountInfoResult& value);

// Reads one record from JSON; defined for every record above.
template <class T>
Parsed<T> decode(const nlohmann::json& json);

// Reads one record from JSON text; a text that is no JSON fails at "body".
template <class T>
Parsed<T> decode_text(std::string_view text);

}  // namespace wire
