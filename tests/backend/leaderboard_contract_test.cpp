// GetLeaderboard and GetLeaderboardAroundPlayer: entry shape, top-N pages, windows around a
// player at the top, middle and bottom, players off the board, ties, and country boards.
#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

// Fills boards through ordinary logins and posts, then compares the players on each returned page
// or window with an expected list. Most tests keep their players ordered best first, so an index
// into that list is also the board position, and ids() cuts the expected stretch out of it.
// board_ids() is given the position expected for the first entry. Tests that restart the server
// call stop() and then start(), and change settings only in between.
class LeaderboardContract : public ContractFixture {
 protected:
  // The PlayFabIds of players[first .. first+count-1].
  static std::vector<std::string> ids(const std::vector<Login>& players, std::size_t first,
                                      std::size_t count) {
    std::vector<std::string> out;
    // Stops at the end of the list, so a stretch reaching past the last player comes out shorter
    // instead of reading out of range.
    for (std::size_t i = first; i < first + count && i < players.size(); ++i)
      out.push_back(players[i].play_fab_id);
    return out;
  }
};

// Ten players, p0 best: 100, 90, ..., 10.
std::vector<int> descending(int players) {
  std::vector<int> values;
  // The values never tie, so the order is fixed by value alone. With twelve players the last two
  // get 0 and -10, which puts a negative score on the board.
  for (int i = 0; i < players; ++i) values.push_back(100 - 10 * i);
  return values;
}

TEST_F(LeaderboardContract, EntriesHaveTheWireShape) {
  start();
  Login anna = login("device-anna");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);
  post_statistics(anna.ticket, {{"HighScore", 42}, {"United States", 42}});

  // Both operations must give the same entry, so one set of checks runs on each.
  for (const std::string operation : {"GetLeaderboard", "GetLeaderboardAroundPlayer"}) {
    SCOPED_TRACE(operation);
    HttpResult result = operation == "GetLeaderboard" ? leaderboard(anna.ticket, "HighScore", 0, 100)
                                                      : around(anna.ticket, "HighScore", 21);
    ASSERT_EQ(result.status, 200) << result.body;
    const json& data = result.json["data"];
    EXPECT_EQ(data["Version"], 0);
    // An ASSERT, because the next line takes the first entry.
    ASSERT_EQ(data["Leaderboard"].size(), 1u) << result.body;
    const json& entry = data["Leaderboard"][0];
    EXPECT_EQ(entry["PlayFabId"], anna.play_fab_id);
    EXPECT_EQ(entry["DisplayName"], "Anna");
    EXPECT_EQ(entry["StatValue"], 42);
    EXPECT_EQ(entry["Position"], 0);
    const json& p = entry["Profile"];
    EXPECT_EQ(p["PlayerId"], anna.play_fab_id);
    EXPECT_EQ(p["TitleId"], "NXC01");
    EXPECT_EQ(p["DisplayName"], "Anna");
    ASSERT_EQ(p["Locations"].size(), 1u) << result.body;
    // The country does not come from the "United States" statistic: in the last test a player who
    // never posted it is in the US as well.
    EXPECT_EQ(p["Locations"][0]["CountryCode"], "US");
    // The profile's statistics carry the country statistic the game reads the flag from.
    std::vector<std::string> names;
    for (const json& s : p["Statistics"]) names.push_back(s["Name"]);
    // Compared as a list, so the order counts too.
    EXPECT_EQ(names, (std::vector<std::string>{"HighScore", "United States"}));
  }
}

TEST_F(LeaderboardContract, ProfilesShowOnlyWhatIsAskedFor) {
  start();
  Login anna = login("device-anna");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);
  post_statistics(anna.ticket, {{"HighScore", 42}});
  // Sent through call() with the statistic name alone. The leaderboard() helper used elsewhere
  // gets locations and statistics back, so here their absence shows that they must be asked for.
  HttpResult bare = call("GetLeaderboard", {{"StatisticName", "HighScore"}}, anna.ticket);
  ASSERT_EQ(bare.status, 200) << bare.body;
  const json& entry = bare.json["data"]["Leaderboard"][0];
  EXPECT_EQ(entry["DisplayName"], "Anna");
  EXPECT_FALSE(entry["Profile"].contains("Locations")) << bare.body;
  EXPECT_FALSE(entry["Profile"].contains("Statistics")) << bare.body;
}

TEST_F(LeaderboardContract, TopPagesFromAStartPosition) {
  start();
  std::vector<Login> players = seed_board("HighScore", descending(12));
  const std::string& ticket = players[0].ticket;
  struct Page {
    int start;
    int count;
    std::size_t first_expected;
    std::size_t expected_count;
  };
  // On a board of twelve, a page from 10 holds two entries and one from 12 none, without an error.
  // A count of 0 is valid and gives an empty page. The largest 32-bit start with a count of 100
  // would overflow if the two were added as 32-bit integers.
  for (const Page& page :
       {Page{0, 5, 0, 5}, Page{5, 5, 5, 5}, Page{10, 5, 10, 2}, Page{12, 5, 0, 0}, Page{0, 100, 0, 12},
        Page{3, 1, 3, 1}, Page{0, 0, 0, 0}, Page{2147483647, 100, 0, 0}}) {
    SCOPED_TRACE("start " + std::to_string(page.start) + " count " + std::to_string(page.count));
    HttpResult result = leaderboard(ticket, "HighScore", page.start, page.count);
    EXPECT_EQ(board_ids(result, page.start), ids(players, page.first_expected, page.expected_count));
  }
  // Without MaxResultsCount a page holds ten.
  HttpResult unsized = call("GetLeaderboard", {{"StatisticName", "HighScore"}}, ticket);
  // The start position is left out too and counts as 0.
  EXPECT_EQ(board_ids(unsized, 0), ids(players, 0, 10));
}

TEST_F(LeaderboardContract, HundredIsTheLargestPage) {
  start();
  std::vector<Login> players;
  for (int i = 0; i < 105; ++i) {
    players.push_back(login(std::string("p").append(std::to_string(i))));
    // Five players more than a page can hold, with falling values from 1000 to 896, so no tie
    // blurs the order.
    post_statistics(players.back().ticket, {{"HighScore", 1000 - i}});
  }
  HttpResult top = leaderboard(players[0].ticket, "HighScore", 0, 100);
  EXPECT_EQ(board_ids(top, 0), ids(players, 0, 100));
  HttpResult window = around(players[50].ticket, "HighScore", 100);
  // Half of 100 is 50, so the window around position 50 starts at 0 and ends at 99.
  EXPECT_EQ(board_ids(window, 0), ids(players, 0, 100));
}

// The window starts count / 2 places above the player and is then shifted to stay on the board.
// Player 5 with count 5 gives 5 - 2 = 3; player 8 would give 6, but five entries must fit among
// ten, so it starts at 5.
struct WindowCase {
  const char* name;
  std::size_t player;  // index into the board, p0 best
  int count;
  std::size_t first;  // expected position of the window's first entry
  // Smaller than the count when the board itself is: 21 asked of ten players gives 10.
  std::size_t size;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

// Built on LeaderboardContract for its ids() helper, with the parameter added beside it.
class AroundPlayerWindow : public LeaderboardContract, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(AroundPlayerWindow, PlayerInTheMiddleShiftedAtTheEnds) {
  const WindowCase& c = GetParam();
  start();
  std::vector<Login> players = seed_board("HighScore", descending(10));
  HttpResult own = around(players[c.player].ticket, "HighScore", c.count);
  EXPECT_EQ(board_ids(own, static_cast<int>(c.first)), ids(players, c.first, c.size));
  // Asked by another player naming this one, the window is the same.
  const Login& other = players[c.player == 0 ? 1 : 0];
  // The window follows the named player, not the one whose ticket is sent.
  HttpResult named = around(other.ticket, "HighScore", c.count, players[c.player].play_fab_id);
  EXPECT_EQ(board_ids(named, static_cast<int>(c.first)), ids(players, c.first, c.size));
}

// With an even count the player cannot stand in the middle, and the spare entry goes above: count
// 4 around position 5 covers 3 to 6.
INSTANTIATE_TEST_SUITE_P(Windows, AroundPlayerWindow,
                         ::testing::Values(WindowCase{"First", 0, 5, 0, 5}, WindowCase{"Second", 1, 5, 0, 5},
                                           WindowCase{"Middle", 5, 5, 3, 5},
                                           WindowCase{"MiddleEvenCountExtraAbove", 5, 4, 3, 4},
                                           WindowCase{"NextToLast", 8, 5, 5, 5},
                                           WindowCase{"Last", 9, 5, 5, 5}, WindowCase{"JustOne", 4, 1, 4, 1},
                                           WindowCase{"LargerThanTheBoard", 5, 21, 0, 10},
                                           WindowCase{"WholeBoard", 9, 10, 0, 10}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LeaderboardContract, PlayerOffTheBoardGetsTheTopWithoutThemselves) {
  start();
  std::vector<Login> players = seed_board("HighScore", descending(6));
  Login newcomer = login("newcomer");
  // The newcomer's country board is empty: an empty window, no error.
  HttpResult window = around(newcomer.ticket, "HighScore", 3);
  // The caller has no value on this board and is not added to the three entries.
  EXPECT_EQ(board_ids(window, 0), ids(players, 0, 3));
  HttpResult empty = around(newcomer.ticket, "United States", 3);
  ASSERT_EQ(empty.status, 200) << empty.body;
  // An empty list, not a null or a missing field.
  EXPECT_EQ(empty.json["data"]["Leaderboard"], json::array());
  // Once posted, the newcomer is placed by value.
  post_statistics(newcomer.ticket, {{"HighScore", 75}});
  HttpResult placed = around(newcomer.ticket, "HighScore", 3);
  // 75 falls between the 80 of players[2] and the 70 of players[3], so the newcomer takes position
  // 3 and a window of three starts at 2.
  EXPECT_EQ(board_ids(placed, 2),
            (std::vector<std::string>{players[2].play_fab_id, newcomer.play_fab_id, players[3].play_fab_id}));
}

TEST_F(LeaderboardContract, TiesRankWhoReachedTheValueFirstHigher) {
  start();
  Login a = login("a");
  Login b = login("b");
  Login c = login("c");
  Login d = login("d");
  // The posting order differs from the login order on purpose, so ranking ties by account age
  // would fail.
  post_statistics(b.ticket, {{"HighScore", 50}});
  post_statistics(a.ticket, {{"HighScore", 50}});
  post_statistics(d.ticket, {{"HighScore", 40}});
  post_statistics(c.ticket, {{"HighScore", 50}});
  // Posting the same value again keeps the moment it was reached.
  post_statistics(b.ticket, {{"HighScore", 50}});
  // Rising to the tie later ranks below those already there.
  post_statistics(d.ticket, {{"HighScore", 50}});
  // d reached 50 last and comes last, although its first post of 40 was made before c posted at
  // all.
  std::vector<std::string> expected{b.play_fab_id, a.play_fab_id, c.play_fab_id, d.play_fab_id};
  EXPECT_EQ(board_ids(leaderboard(a.ticket, "HighScore", 0, 10), 0), expected);
  // Positions are dense: four equal values take 0 to 3.
  HttpResult window = around(c.ticket, "HighScore", 1);
  EXPECT_EQ(board_ids(window, 2), std::vector<std::string>{c.play_fab_id});
  // The order survives a restart, which rebuilds the board from the records.
  stop();
  start();
  EXPECT_EQ(board_ids(leaderboard(login("a").ticket, "HighScore", 0, 10), 0), expected);
}

TEST_F(LeaderboardContract, EachCountryHasItsOwnBoard) {
  start();
  Login us1 = login("us1");
  Login us2 = login("us2");
  Login de1 = login("de1");
  // A country board is a statistic like any other and is filled by its own post.
  post_statistics(us1.ticket, {{"HighScore", 10}, {"United States", 10}});
  post_statistics(de1.ticket, {{"HighScore", 30}, {"Germany", 30}});
  post_statistics(us2.ticket, {{"HighScore", 20}, {"United States", 20}});
  EXPECT_EQ(board_ids(leaderboard(us1.ticket, "HighScore", 0, 100), 0),
            (std::vector<std::string>{de1.play_fab_id, us2.play_fab_id, us1.play_fab_id}));
  EXPECT_EQ(board_ids(leaderboard(us1.ticket, "United States", 0, 100), 0),
            (std::vector<std::string>{us2.play_fab_id, us1.play_fab_id}));
  EXPECT_EQ(board_ids(leaderboard(us1.ticket, "Germany", 0, 100), 0),
            std::vector<std::string>{de1.play_fab_id});
  // Positions belong to the board: us2 is second overall but at 0 here. Three are asked for and
  // only two exist.
  EXPECT_EQ(board_ids(around(us1.ticket, "United States", 3), 0),
            (std::vector<std::string>{us2.play_fab_id, us1.play_fab_id}));
  // A German player off the US board sees its top.
  EXPECT_EQ(board_ids(around(de1.ticket, "United States", 1), 0), std::vector<std::string>{us2.play_fab_id});
}

TEST_F(LeaderboardContract, NamesAndCountriesOfOtherPlayersInEntries) {
  start();
  Login anna = login("anna");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);
  post_statistics(anna.ticket, {{"HighScore", 10}});
  stop();
  // Changed while the server is down, so anna's account dates from the old default and ben's from
  // the new one.
  settings_.default_country = "DE";
  start();
  Login ben = login("ben");
  post_statistics(ben.ticket, {{"HighScore", 20}, {"Germany", 20}});
  HttpResult result = leaderboard(ben.ticket, "HighScore", 0, 10);
  ASSERT_EQ(result.status, 200) << result.body;
  const json& board = result.json["data"]["Leaderboard"];
  ASSERT_EQ(board.size(), 2u);
  // A player without a name has none in the entry.
  EXPECT_FALSE(board[0].contains("DisplayName")) << result.body;
  EXPECT_EQ(board[0]["Profile"]["Locations"][0]["CountryCode"], "DE");
  EXPECT_EQ(board[1]["DisplayName"], "Anna");
  EXPECT_EQ(board[1]["Profile"]["DisplayName"], "Anna");
  // Still US after the restart under the new default: a player's country is kept, not taken from
  // the current setting.
  EXPECT_EQ(board[1]["Profile"]["Locations"][0]["CountryCode"], "US");
  EXPECT_EQ(board[1]["Profile"]["Statistics"][0]["Value"], 10);
}

}  // namespace
}  // namespace backend::testing
