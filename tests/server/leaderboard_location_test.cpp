// Leaderboard entries show the countries their players logged in from without reading the
// records: a login from another country is read at once, a continent once known stays when a
// later login from the same country brings none, and a restart reads the same answers.
#include <gtest/gtest.h>

#include "tests/backend/leaderboard_expectation.hpp"
#include "tests/server/calls.hpp"

#ifndef NEXTCARD_TEST_GEOIP_DB
#error "NEXTCARD_TEST_GEOIP_DB must name the test country database"
#endif

namespace server_testing {
namespace {

using nlohmann::json;

const json kAllShown = {{"ShowDisplayName", true}, {"ShowLocations", true}, {"ShowStatistics", true}};

class LeaderboardLocations : public backend::testing::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    settings_.geoip_file = NEXTCARD_TEST_GEOIP_DB;
    settings_.default_country = "SE";
  }

  // The top of HighScore as `ticket` reads it, held to the records; the traveller's locations.
  json read_and_check(const std::string& ticket, const std::string& traveller) {
    TestClient client(base_url());
    HttpResult answer = server_testing::call(client, "GetLeaderboard",
                                             {{"StatisticName", "HighScore"},
                                              {"StartPosition", 0},
                                              {"MaxResultsCount", 10},
                                              {"ProfileConstraints", kAllShown}},
                                             ticket);
    EXPECT_EQ(answer.body,
              backend::testing::expected_leaderboard_body(client, ticket, answer, "HighScore", kAllShown));
    for (const json& entry : answer.json["data"]["Leaderboard"]) {
      if (entry["PlayFabId"] == traveller) return entry["Profile"]["Locations"];
    }
    ADD_FAILURE() << "the traveller is not on the board: " << answer.body;
    return json::array();
  }
};

void post_high_score(TestClient& client, const std::string& ticket, int value) {
  HttpResult result =
      call(client, "UpdatePlayerStatistics",
           {{"Statistics", json::array({{{"StatisticName", "HighScore"}, {"Value", value}}})}}, ticket);
  ASSERT_EQ(result.status, 200) << result.body;
}

TEST_F(LeaderboardLocations, LoginsFromOtherCountriesAreReadAtOnceAndAfterARestart) {
  start();
  std::string reader;
  std::string traveller;
  {
    TestClient home(base_url());
    reader = log_in(home, "reader").ticket;
    post_high_score(home, reader, 5);
  }
  struct Step {
    const char* address;
    json countries;  // the traveller's [country, continent] pairs after the login, in order
  };
  const std::vector<Step> steps{
      {"127.0.0.2", json::array({{"DE", "EU"}})},
      {"127.0.0.3", json::array({{"DE", "EU"}, {"FR", "EU"}})},
      {"127.0.0.20", json::array({{"DE", "EU"}, {"FR", "EU"}, {"JP", "AS"}})},
      {"127.0.0.2", json::array({{"FR", "EU"}, {"JP", "AS"}, {"DE", "EU"}})},
      {"127.0.0.9", json::array({{"FR", "EU"}, {"JP", "AS"}, {"DE", "EU"}, {"SE", nullptr}})},
  };
  auto pairs = [](const json& locations) {
    json out = json::array();
    for (const json& l : locations) out.push_back({l["CountryCode"], l.value("ContinentCode", json())});
    return out;
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.address);
    TestClient client(base_url(), step.address);
    Login login = log_in(client, "traveller");
    if (traveller.empty()) post_high_score(client, login.ticket, 10);
    traveller = login.play_fab_id;
    EXPECT_EQ(pairs(read_and_check(reader, traveller)), step.countries);
  }

  // Without a country database the login brings Germany without a continent: the one known stays.
  stop();
  settings_.geoip_file.clear();
  settings_.default_country = "DE";
  start();
  {
    TestClient client(base_url());
    log_in(client, "traveller");
  }
  const json expected = json::array({{"FR", "EU"}, {"JP", "AS"}, {"SE", nullptr}, {"DE", "EU"}});
  EXPECT_EQ(pairs(read_and_check(reader, traveller)), expected);
  stop();
  start();
  EXPECT_EQ(pairs(read_and_check(reader, traveller)), expected);
}

}  // namespace
}  // namespace server_testing
