// The profiles in leaderboard entries are served from memory: every answer must be, to the
// byte, what the player's records say, right after a rename, a new statistic or a login from
// another country, and again after a restart.
#include "tests/backend/contract_fixture.hpp"
#include "tests/backend/leaderboard_expectation.hpp"

namespace backend::testing {
namespace {

struct Read {
  const char* name;
  json constraints;  // null: no ProfileConstraints field
};

const std::vector<Read>& reads() {
  static const std::vector<Read> table{
      {"no constraints", nullptr},
      {"nothing shown", shown(false, false, false)},
      {"names", shown(true, false, false)},
      {"locations", shown(false, true, false)},
      {"statistics", shown(false, false, true)},
      {"everything", all_shown()},
  };
  return table;
}

class LeaderboardProfileContract : public ContractFixture {
 protected:
  HttpResult top(const std::string& ticket, const std::string& statistic, const json& constraints) {
    json body = {{"StatisticName", statistic}, {"StartPosition", 0}, {"MaxResultsCount", 100}};
    if (!constraints.is_null()) body["ProfileConstraints"] = constraints;
    return call("GetLeaderboard", body, ticket);
  }

  HttpResult around_of(const std::string& ticket, const std::string& statistic, const json& constraints,
                       const std::optional<std::string>& play_fab_id = std::nullopt) {
    json body = {{"StatisticName", statistic}, {"MaxResultsCount", 5}};
    if (!constraints.is_null()) body["ProfileConstraints"] = constraints;
    if (play_fab_id) body["PlayFabId"] = *play_fab_id;
    return call("GetLeaderboardAroundPlayer", body, ticket);
  }

  // Every read of the table, both operations, against the records; the bodies, in order.
  std::vector<std::string> expect_all_match(const std::string& ticket, const std::string& statistic,
                                            const std::optional<std::string>& around_player = std::nullopt) {
    std::vector<std::string> bodies;
    for (const Read& read : reads()) {
      SCOPED_TRACE(read.name);
      for (HttpResult answer : {top(ticket, statistic, read.constraints),
                                around_of(ticket, statistic, read.constraints, around_player)}) {
        EXPECT_EQ(answer.body,
                  expected_leaderboard_body(*client_, ticket, answer, statistic, read.constraints));
        bodies.push_back(answer.body);
      }
    }
    return bodies;
  }

  std::size_t entries_in(const HttpResult& answer) { return answer.json["data"]["Leaderboard"].size(); }
};

TEST_F(LeaderboardProfileContract, AnswersAreTheRecordsByteForByte) {
  start();
  // Names that need escapes or are not ASCII, and one player without a name.
  const std::vector<std::string> names{"Anna",
                                       "Zo\xc3\xab \"Q\"",
                                       "back\\slash",
                                       "less<than & more>",
                                       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
                                       "party \xf0\x9f\x8e\x89",
                                       ""};
  std::vector<Login> players;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Login player = login("player-" + std::to_string(i));
    if (!names[i].empty()) {
      ASSERT_EQ(rename(player.ticket, names[i]).status, 200) << names[i];
    }
    // Several statistics, posted out of name order, so the profile's order is tested too.
    post_statistics(player.ticket, {{"United States", 10 * static_cast<int>(i)},
                                    {"HighScore", 100 - static_cast<int>(i)},
                                    {"HighScore1", static_cast<int>(i)}});
    players.push_back(player);
  }
  std::vector<std::string> bodies = expect_all_match(players[3].ticket, "HighScore");
  ASSERT_FALSE(bodies.empty());
  EXPECT_EQ(entries_in(top(players[0].ticket, "HighScore", nullptr)), names.size());
  expect_all_match(players[0].ticket, "United States", players[5].play_fab_id);
}

TEST_F(LeaderboardProfileContract, RenamesAreReadAtOnce) {
  start();
  Login anna = login("anna");
  Login ben = login("ben");
  post_statistics(anna.ticket, {{"HighScore", 20}});
  post_statistics(ben.ticket, {{"HighScore", 10}});
  for (const char* name : {"Anna", "Annabel \"the first\"", "Anna"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(rename(anna.ticket, name).status, 200);
    expect_all_match(ben.ticket, "HighScore");
    EXPECT_EQ(top(ben.ticket, "HighScore", all_shown()).json["data"]["Leaderboard"][0]["DisplayName"], name);
  }
  // A refused rename leaves the name the records keep.
  ASSERT_EQ(rename(ben.ticket, "Anna").status, 400);
  expect_all_match(anna.ticket, "HighScore");
  EXPECT_FALSE(
      top(anna.ticket, "HighScore", all_shown()).json["data"]["Leaderboard"][1].contains("DisplayName"));
}

TEST_F(LeaderboardProfileContract, StatisticsAreReadAtOnce) {
  start();
  Login anna = login("anna");
  Login ben = login("ben");
  post_statistics(anna.ticket, {{"HighScore", 20}});
  post_statistics(ben.ticket, {{"HighScore", 10}});
  expect_all_match(ben.ticket, "HighScore");
  struct Step {
    const char* statistic;
    int value;  // posted by ben; every statistic aggregates by Max
  };
  for (const Step& step : {Step{"HighScore3", 7}, Step{"HighScore1", 9}, Step{"HighScore", 30},
                           Step{"HighScore", 5}, Step{"United States", 1}}) {
    SCOPED_TRACE(std::string(step.statistic) + " " + std::to_string(step.value));
    post_statistics(ben.ticket, {{step.statistic, step.value}});
    expect_all_match(anna.ticket, "HighScore");
  }
  EXPECT_EQ(top(anna.ticket, "HighScore", all_shown()).json["data"]["Leaderboard"][0]["StatValue"], 30);
}

TEST_F(LeaderboardProfileContract, NewCountriesAndRestartsKeepTheRecords) {
  start();
  Login anna = login("anna");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);
  post_statistics(anna.ticket, {{"HighScore", 20}, {"HighScore2", 4}});
  Login ben = login("ben");
  post_statistics(ben.ticket, {{"HighScore", 10}});
  std::vector<std::string> before = expect_all_match(ben.ticket, "HighScore", anna.play_fab_id);

  // The same records after a restart give the same answers.
  stop();
  start();
  EXPECT_EQ(expect_all_match(ben.ticket, "HighScore", anna.play_fab_id), before);

  // Logins from other countries: each once, the most recent last, read at once.
  for (const char* country : {"DE", "FR", "US"}) {
    SCOPED_TRACE(country);
    stop();
    settings_.default_country = country;
    start();
    anna = login("anna");
    expect_all_match(ben.ticket, "HighScore", anna.play_fab_id);
    // A player created in this run is read at once too.
    Login newcomer = login(std::string("newcomer-") + country);
    post_statistics(newcomer.ticket, {{"HighScore", 15}});
    expect_all_match(newcomer.ticket, "HighScore", newcomer.play_fab_id);
  }
  const json locations =
      top(ben.ticket, "HighScore", all_shown()).json["data"]["Leaderboard"][0]["Profile"]["Locations"];
  ASSERT_EQ(locations.size(), 3u) << locations;
  EXPECT_EQ(locations[0]["CountryCode"], "DE");
  EXPECT_EQ(locations[2]["CountryCode"], "US");

  stop();
  start();
  expect_all_match(ben.ticket, "HighScore", anna.play_fab_id);
}

}  // namespace
}  // namespace backend::testing
