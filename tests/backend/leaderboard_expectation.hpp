// The leaderboard answer a server must give, rebuilt from the store's own view of each entry's
// player (GetPlayerProfile and GetAccountInfo read the records), so a test can hold the answer
// it got to it byte for byte.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tests/backend/test_client.hpp"

namespace backend::testing {

// The body that `answer` (a GetLeaderboard or GetLeaderboardAroundPlayer answer for
// `statistic` asked with `constraints`, null for none) must be to the byte: the same players in
// the same places, each entry rebuilt from the player's records as the caller with `ticket`
// reads them.
std::string expected_leaderboard_body(TestClient& client, const std::string& ticket, const HttpResult& answer,
                                      const std::string& statistic, const nlohmann::json& constraints);

}  // namespace backend::testing
