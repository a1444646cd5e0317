// The few operations the server tests make, over a TestClient: log in, read a profile's
// statistics and locations, read a leaderboard.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/backend/test_client.hpp"

namespace server_testing {

using backend::testing::HttpResult;
using backend::testing::Login;
using backend::testing::TestClient;

// Sends each operation as a POST to "/Client/" plus its name and unpacks the JSON answer for the
// tests. A test normally starts with log_in, whose session ticket the profile and leaderboard
// reads then pass on as the caller's identity. Those reads expect status 200 and look under the
// answer's "data" object, while call itself checks nothing, so a test can use it directly for
// answers of any status.
inline HttpResult call(TestClient& client, const std::string& operation, const nlohmann::json& body,
                       const std::optional<std::string>& ticket = std::nullopt) {
  return client.post("/Client/" + operation, body, ticket);
}

inline Login log_in(TestClient& client, const std::string& custom_id) {
  // CreateAccount makes the first login under a custom id open the account; a later login with the
  // same id returns to it, so tests can log one player in repeatedly.
  HttpResult result = call(client, "LoginWithCustomID",
                           {{"TitleId", "NXC01"}, {"CustomId", custom_id}, {"CreateAccount", true}});
  EXPECT_EQ(result.status, 200) << result.body;
  // EXPECT_EQ records the failure but does not leave the function, so this return keeps the
  // lookups below away from an answer without login data.
  if (result.status != 200) return {};
  const nlohmann::json& data = result.json["data"];
  return {data["PlayFabId"], data["SessionTicket"], data["NewlyCreated"]};
}

inline nlohmann::json profile(TestClient& client, const std::string& ticket) {
  HttpResult result =
      call(client, "GetPlayerProfile",
           {{"ProfileConstraints", {{"ShowLocations", true}, {"ShowStatistics", true}}}}, ticket);
  EXPECT_EQ(result.status, 200) << result.body;
  return result.json["data"]["PlayerProfile"];
}

// Name → value of the caller's statistics.
inline std::map<std::string, long long> statistics_of(TestClient& client, const std::string& ticket) {
  std::map<std::string, long long> values;
  nlohmann::json found = profile(client, ticket);
  // A profile without a "Statistics" key yields an empty map through the default array.
  for (const nlohmann::json& statistic : found.value("Statistics", nlohmann::json::array())) {
    values[statistic["Name"].get<std::string>()] = statistic["Value"].get<long long>();
  }
  return values;
}

// The country codes of the caller's locations, in the profile's order.
inline std::vector<std::string> countries_of(TestClient& client, const std::string& ticket) {
  std::vector<std::string> codes;
  nlohmann::json found = profile(client, ticket);
  for (const nlohmann::json& location : found.value("Locations", nlohmann::json::array())) {
    codes.push_back(location["CountryCode"].get<std::string>());
  }
  return codes;
}

// PlayFabId → value on the board's first hundred places.
inline std::map<std::string, long long> leaderboard(TestClient& client, const std::string& ticket,
                                                    const std::string& statistic) {
  HttpResult result =
      call(client, "GetLeaderboard",
           {{"StatisticName", statistic}, {"StartPosition", 0}, {"MaxResultsCount", 100}}, ticket);
  EXPECT_EQ(result.status, 200) << result.body;
  // Keyed by player, so the board's order is lost, and a player beyond the hundred requested
  // places is simply absent.
  std::map<std::string, long long> values;
  for (const nlohmann::json& entry : result.json["data"].value("Leaderboard", nlohmann::json::array())) {
    values[entry["PlayFabId"].get<std::string>()] = entry["StatValue"].get<long long>();
  }
  return values;
}

}  // namespace server_testing
