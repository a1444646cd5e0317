/*
 * Rebuilds a leaderboard answer from other endpoints, so the answer under test is checked against
 * data read separately. Player ids, their order and positions come from the answer; for each id,
 * two profile requests and one account request supply the rest of the entry. Failures are recorded
 * with EXPECT, so the loop carries on after them.
 */
#include "tests/backend/leaderboard_expectation.hpp"

#include <gtest/gtest.h>

#include "wire/envelope.hpp"

namespace backend::testing {

using nlohmann::json;

namespace {

json data_of(TestClient& client, const std::string& operation, const json& body, const std::string& ticket) {
  HttpResult result = client.post("/Client/" + operation, body, ticket);
  EXPECT_EQ(result.status, 200) << operation << ": " << result.body;
  return result.status == 200 ? result.json["data"] : json();
}

}  // namespace

std::string expected_leaderboard_body(TestClient& client, const std::string& ticket, const HttpResult& answer,
                                      const std::string& statistic, const json& constraints) {
  EXPECT_EQ(answer.status, 200) << answer.body;
  json entries = json::array();
  for (const json& got : answer.json["data"]["Leaderboard"]) {
    const std::string id = got["PlayFabId"];
    json all = {{"ShowDisplayName", true}, {"ShowLocations", true}, {"ShowStatistics", true}};
    json full = data_of(client, "GetPlayerProfile", {{"PlayFabId", id}, {"ProfileConstraints", all}}, ticket);
    // An answer asked without constraints is held to a profile asked with an empty object, so the
    // two must show the same fields.
    json shown = constraints.is_null() ? json::object() : constraints;
    json profile =
        data_of(client, "GetPlayerProfile", {{"PlayFabId", id}, {"ProfileConstraints", shown}}, ticket);
    json account = data_of(client, "GetAccountInfo", {{"PlayFabId", id}}, ticket);

    json entry = {{"PlayFabId", id}, {"Position", got["Position"]}, {"Profile", profile["PlayerProfile"]}};
    const json& title_info = account["AccountInfo"]["TitleInfo"];
    if (title_info.contains("DisplayName")) entry["DisplayName"] = title_info["DisplayName"];
    // The value is looked up in the fully shown profile, because the constrained one may leave
    // statistics out while the entry still needs StatValue.
    for (const json& s : full["PlayerProfile"]["Statistics"]) {
      if (s["Name"] == statistic) entry["StatValue"] = s["Value"];
    }
    EXPECT_TRUE(entry.contains("StatValue")) << id << " has no " << statistic << " in its records";
    entries.push_back(entry);
  }
  return wire::success_body(json{{"Leaderboard", entries}, {"Version", 0}});
}

}  // namespace backend::testing
