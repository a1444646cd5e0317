// The profile table against what the store would answer for the same writes: locations each
// once with the most recent last and known continents kept, statistics in name order with
// their versions, renames, players it does not hold, and boards that report their writes.
#include "backend/ranks/profile_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "backend/ranks/rank_board.hpp"

namespace backend::ranks {
namespace {

// What a read writes of a player; "-" when the table does not hold it.
std::string shown(const ProfileTable& table, std::int64_t player) {
  return table.read([&](const ProfileTable::Reader& reader) {
    const ProfileTable::Profile* profile = reader.find(player);
    if (profile == nullptr) return std::string("-");
    std::string text = std::string(profile->id_json()) + " " + std::string(profile->name_json()) + " " +
                       std::string(profile->locations_json());
    for (const ProfileTable::Statistic& s : profile->statistics()) {
      text += " " + s.name->json + "=" + std::to_string(s.value) + "v" + std::to_string(s.version);
    }
    return text;
  });
}

TEST(ProfileTable, LoginsListEachCountryOnceMostRecentLast) {
  ProfileTable table;
  struct Login {
    const char* country;
    std::optional<std::string> continent;
    const char* locations;  // after the login
  };
  const Login logins[] = {
      {"DE", "EU", R"([{"ContinentCode":"EU","CountryCode":"DE"}])"},
      {"US", std::nullopt, R"([{"ContinentCode":"EU","CountryCode":"DE"},{"CountryCode":"US"}])"},
      // Again from Germany without a continent: it moves last and keeps the one it had.
      {"DE", std::nullopt, R"([{"CountryCode":"US"},{"ContinentCode":"EU","CountryCode":"DE"}])"},
      {"US", "NA",
       R"([{"ContinentCode":"EU","CountryCode":"DE"},{"ContinentCode":"NA","CountryCode":"US"}])"},
  };
  bool created = true;
  for (const Login& login : logins) {
    SCOPED_TRACE(login.locations);
    table.logged_in(7, created, "A1B2", std::nullopt, login.country, login.continent);
    created = false;
    EXPECT_EQ(shown(table, 7), std::string(R"("A1B2"  )") + login.locations);
  }
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.player_by_play_fab_id("A1B2"), 7);
}

TEST(ProfileTable, PlayersItDoesNotHoldStayOut) {
  ProfileTable table;
  // A login of an account it never loaded, and writes for it, leave it to the store.
  table.logged_in(5, false, "C3", std::nullopt, "DE", std::nullopt);
  table.renamed(5, "Ghost");
  table.placed(table.statistic_key("HighScore"), 5, 10);
  EXPECT_EQ(shown(table, 5), "-");
  EXPECT_EQ(table.player_by_play_fab_id("C3"), std::nullopt);
  // Ids beyond the table's range and negative ones are never held.
  for (const std::int64_t player : {std::int64_t{-1}, std::int64_t{1} << 31, std::int64_t{1} << 40}) {
    table.add_account(player, std::string("X").append(std::to_string(player)), "Name");
    table.logged_in(player, true, std::string("Y").append(std::to_string(player)), std::nullopt, "DE",
                    std::nullopt);
    EXPECT_EQ(shown(table, player), "-") << player;
  }
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(shown(table, 1), "-");
}

TEST(ProfileTable, NamesAndStatisticsAsTheStoreKeepsThem) {
  ProfileTable table;
  table.add_account(1, "P1", std::nullopt);
  table.add_location(1, "SE", std::nullopt);
  table.add_statistic(1, "United States", 3, 0);
  table.add_statistic(1, "HighScore", 10, 2);  // a version the store holds stays
  EXPECT_EQ(shown(table, 1), R"("P1"  [{"CountryCode":"SE"}] "HighScore"=10v2 "United States"=3v0)");

  struct Step {
    const char* statistic;  // empty: a rename to `name`
    int value;
    const char* name;
    const char* expected;
  };
  const Step steps[] = {
      {"HighScore1", 4, "",
       R"("P1"  [{"CountryCode":"SE"}] "HighScore"=10v2 "HighScore1"=4v0 "United States"=3v0)"},
      {"HighScore", 12, "",
       R"("P1"  [{"CountryCode":"SE"}] "HighScore"=12v2 "HighScore1"=4v0 "United States"=3v0)"},
      {"", 0, "Zo\xc3\xab \"Q\"",
       R"("P1" "Zoë \"Q\"" [{"CountryCode":"SE"}] "HighScore"=12v2 "HighScore1"=4v0 "United States"=3v0)"},
      {"", 0, "back\\slash",
       R"("P1" "back\\slash" [{"CountryCode":"SE"}] "HighScore"=12v2 "HighScore1"=4v0 "United States"=3v0)"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expected);
    if (*step.statistic == '\0') {
      table.renamed(1, step.name);
    } else {
      table.placed(table.statistic_key(step.statistic), 1, step.value);
    }
    EXPECT_EQ(shown(table, 1), step.expected);
  }
  table.removed(table.statistic_key("HighScore1"), 1);
  EXPECT_EQ(shown(table, 1),
            R"("P1" "back\\slash" [{"CountryCode":"SE"}] "HighScore"=12v2 "United States"=3v0)");
}

TEST(ProfileTable, BoardsReportTheirWritesOnceToldTo) {
  ProfileTable table;
  table.add_account(3, "P3", std::nullopt);
  RankBoard board;
  board.index("HighScore").upsert(3, 5, 1);  // the rebuild at start: not reported
  EXPECT_EQ(shown(table, 3), R"("P3"  [])");
  board.report_to(table);
  board.write("HighScore", [](RankIndex& index) { index.upsert(3, 8, 2); });
  board.write("Germany", [](RankIndex& index) { index.upsert(3, 1, 3); });  // a board made later
  EXPECT_EQ(shown(table, 3), R"("P3"  [] "Germany"=1v0 "HighScore"=8v0)");
  board.write("Germany", [](RankIndex& index) { index.erase(3); });
  EXPECT_EQ(shown(table, 3), R"("P3"  [] "HighScore"=8v0)");
}

}  // namespace
}  // namespace backend::ranks
