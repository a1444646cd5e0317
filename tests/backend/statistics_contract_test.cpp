// UpdatePlayerStatistics: the result's shape, each aggregation of the title file, only the
// caller's own statistics written, and a refused request changing nothing.
#include <limits>

#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

// Reads values back through the public profile call, so a check covers the stored value as well as
// the write's own answer.
class StatisticsContract : public ContractFixture {
 protected:
  // The caller's statistics by name, as its profile lists them.
  std::map<std::string, int> statistics_of(const std::string& ticket,
                                           const std::optional<std::string>& play_fab_id = std::nullopt) {
    // Only the third flag is on, and the loop below reads just the Statistics list.
    HttpResult result = profile(ticket, play_fab_id, shown(false, false, true));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a method that returns
    // a value. After a failure the missing JSON keys read as null, the loop runs zero times and an
    // empty map comes back.
    EXPECT_EQ(result.status, 200) << result.body;
    std::map<std::string, int> values;
    // Keyed by name, so the order of the profile's list does not matter to the comparisons.
    for (const json& s : result.json["data"]["PlayerProfile"]["Statistics"]) values[s["Name"]] = s["Value"];
    return values;
  }
};

TEST_F(StatisticsContract, ResultIsAnEmptyObject) {
  start();
  Login player = login("device-1");
  // The extra pair of braces around the single record makes it a JSON list. nlohmann's library
  // reads a brace list of string-led pairs as an object.
  HttpResult result = call("UpdatePlayerStatistics",
                           {{"Statistics", {{{"StatisticName", "HighScore"}, {"Value", 5}}}}}, player.ticket);
  ASSERT_EQ(result.status, 200) << result.body;
  // The whole document is compared, so an added field fails as surely as a missing one, while key
  // order is ignored.
  EXPECT_EQ(result.json, json::parse(R"({"code":200,"status":"OK","data":{}})"));
}

TEST_F(StatisticsContract, GameFormsAreWrittenWhole) {
  start();
  Login player = login("device-1");
  // The best-total form, then the first-scores and first-country forms.
  post_statistics(player.ticket, {{"HighScore", 0}, {"HighScore1", 0}, {"HighScore2", 0}, {"HighScore3", 0}});
  // Sent on its own, so the country statistic exists at 0 before the combined post below.
  post_statistics(player.ticket, {{"United States", 0}});
  // All five values go in one request and are above the stored zeros.
  post_statistics(
      player.ticket,
      {{"HighScore", 17}, {"HighScore1", 9}, {"HighScore2", 5}, {"HighScore3", 3}, {"United States", 17}});
  std::map<std::string, int> expected{
      {"HighScore", 17}, {"HighScore1", 9}, {"HighScore2", 5}, {"HighScore3", 3}, {"United States", 17}};
  // Comparing whole maps also catches a statistic that nobody posted.
  EXPECT_EQ(statistics_of(player.ticket), expected);
}

// The stored value goes 7, 12, and then 9, 3 and the repeated 12 leave it at 12. A sum would have
// reached 43.
TEST_F(StatisticsContract, MaxKeepsTheLargerOfOutOfOrderPosts) {
  start();
  Login player = login("device-1");
  // Posts of a rising total that arrive in another order than they were sent.
  for (int value : {7, 12, 9, 3, 12}) post_statistics(player.ticket, {{"HighScore", value}});
  EXPECT_EQ(statistics_of(player.ticket)["HighScore"], 12);
  // The board is read separately from the profile, so both views have to agree on the value.
  HttpResult board = leaderboard(player.ticket, "HighScore", 0, 10);
  ASSERT_EQ(board.status, 200) << board.body;
  EXPECT_EQ(board.json["data"]["Leaderboard"][0]["StatValue"], 12);
}

// One title setting with the posts it is fed. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct AggregationCase {
  const char* name;
  const char* aggregation;
  // Sent in this order, one request for each value. Order decides the result for Last.
  std::vector<int> posts;
  int expected;
};

// googletest finds this through the type's namespace. Without it a failing case would be printed
// as raw bytes.
void PrintTo(const AggregationCase& c, std::ostream* out) { *out << c.name; }

class AggregationContract : public StatisticsContract,
                            public ::testing::WithParamInterface<AggregationCase> {};

TEST_P(AggregationContract, StoredValueFollowsTheTitle) {
  const AggregationCase& c = GetParam();
  // Must come before start(), which writes the title text to disk before it creates the server.
  title_text_ = title_json({{"Score", c.aggregation, true}});
  start();
  Login player = login("device-1");
  for (int value : c.posts) post_statistics(player.ticket, {{"Score", value}});
  EXPECT_EQ(statistics_of(player.ticket)["Score"], c.expected);
  HttpResult board = leaderboard(player.ticket, "Score", 0, 10);
  ASSERT_EQ(board.status, 200) << board.body;
  // Asserted before the row is read. It also shows that repeated posts by one player update a
  // single row instead of adding more.
  ASSERT_EQ(board.json["data"]["Leaderboard"].size(), 1u) << board.body;
  EXPECT_EQ(board.json["data"]["Leaderboard"][0]["StatValue"], c.expected);
}

// The limits of a statistic's value, used to start the edge cases right at the boundary.
constexpr int kMax = std::numeric_limits<std::int32_t>::max();
constexpr int kMin = std::numeric_limits<std::int32_t>::min();

// A first post has to be taken as it is, not compared with an implied 0: Max of -5 and -9 is -5,
// and Min of 5, 2 and 9 is 2. Sum gives 5 + 9 - 2 = 12 but stops at the 32-bit limits, so
// 2147483647 + 1 stays 2147483647 instead of wrapping to a negative number.
INSTANTIATE_TEST_SUITE_P(Aggregations, AggregationContract,
                         ::testing::Values(AggregationCase{"MaxOutOfOrder", "Max", {5, 9, 2}, 9},
                                           AggregationCase{"MaxNegative", "Max", {-5, -9}, -5},
                                           AggregationCase{"MaxInt32Edges", "Max", {kMin, kMax, 0}, kMax},
                                           AggregationCase{"MinOutOfOrder", "Min", {5, 2, 9}, 2},
                                           AggregationCase{"MinInt32Edge", "Min", {0, kMin}, kMin},
                                           AggregationCase{"LastTakesTheLatest", "Last", {5, 9, 2}, 2},
                                           AggregationCase{"SumAdds", "Sum", {5, 9, -2}, 12},
                                           AggregationCase{"SumSaturatesHigh", "Sum", {kMax, 1}, kMax},
                                           AggregationCase{"SumSaturatesLow", "Sum", {kMin, -1}, kMin}),
                         [](const auto& test) { return std::string(test.param.name); });

// Records with the same name are applied one after another, not collapsed to the last: Total is 2
// + 3 = 5, while Best takes 4 and then ignores 1.
TEST_F(StatisticsContract, RepeatedNameInOneRequestAggregatesInOrder) {
  title_text_ = title_json({{"Total", "Sum", true}, {"Best", "Max", true}});
  start();
  Login player = login("device-1");
  post_statistics(player.ticket, {{"Total", 2}, {"Best", 4}, {"Total", 3}, {"Best", 1}});
  std::map<std::string, int> expected{{"Best", 4}, {"Total", 5}};
  EXPECT_EQ(statistics_of(player.ticket), expected);
}

TEST_F(StatisticsContract, OnlyTheCallersOwnStatisticsChange) {
  start();
  Login anna = login("device-anna");
  Login ben = login("device-ben");
  post_statistics(anna.ticket, {{"HighScore", 5}});
  // A field naming another player is no part of the request: the ticket decides whose values.
  HttpResult result = call(
      "UpdatePlayerStatistics",
      {{"PlayFabId", anna.play_fab_id}, {"Statistics", {{{"StatisticName", "HighScore"}, {"Value", 99}}}}},
      ben.ticket);
  // The extra field is ignored, not refused, so the request succeeds for its sender.
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(statistics_of(ben.ticket)["HighScore"], 99);
  // Ben's ticket reads Anna's profile here. Her value would be 99 if the PlayFabId field had
  // chosen the target.
  EXPECT_EQ(statistics_of(ben.ticket, anna.play_fab_id)["HighScore"], 5);
  HttpResult board = leaderboard(ben.ticket, "HighScore", 0, 10);
  std::vector<std::string> ids = board_ids(board, 0);
  // The higher value comes first, so Ben's 99 stands above Anna's 5.
  EXPECT_EQ(ids, (std::vector<std::string>{ben.play_fab_id, anna.play_fab_id}));
  EXPECT_EQ(board.json["data"]["Leaderboard"][1]["StatValue"], 5);
}

// One bad list and the exact error it must produce. The statistics are kept as raw JSON because
// several cases have a shape that post_statistics could not build.
struct RefusedPost {
  const char* name;
  json statistics;
  ExpectedError error;
};

void PrintTo(const RefusedPost& c, std::ostream* out) { *out << c.name; }

class RefusedPostContract : public StatisticsContract, public ::testing::WithParamInterface<RefusedPost> {};

TEST_P(RefusedPostContract, ChangesNothing) {
  const RefusedPost& c = GetParam();
  // HighScore leaves out ClientPostable, and the first post below succeeds only if that means
  // clients may post it. ServerOnly turns it off explicitly.
  title_text_ =
      game_title({{"Statistics", json::array({{{"Name", "HighScore"}, {"Aggregation", "Max"}},
                                              {{"Name", "ServerOnly"}, {"ClientPostable", false}}})}});
  start();
  Login player = login("device-1");
  // A stored 5 makes partial writes visible: under Max, a good record of 50 from a refused request
  // would replace it.
  post_statistics(player.ticket, {{"HighScore", 5}});
  HttpResult result = call("UpdatePlayerStatistics", {{"Statistics", c.statistics}}, player.ticket);
  expect_error(result, "UpdatePlayerStatistics", c.error);
  // The whole map is compared, so a refused request must not create a new statistic either.
  EXPECT_EQ(statistics_of(player.ticket), (std::map<std::string, int>{{"HighScore", 5}}));
}

// The field appears twice, as the key and as the start of the sentence. For "Statistics[0].Value"
// and "is required" the second line is "Statistics[0].Value: Statistics[0].Value is required".
std::string invalid(const std::string& field, const std::string& text) {
  return "/Client/UpdatePlayerStatistics: Invalid input parameters\n" + field + ": " + field + " " + text;
}

// The cases with two records put the valid one first, so a server that wrote records while still
// checking the list would leave 50 behind. The error's index is zero-based and names the second
// record as Statistics[1]. The value 2147483648 is one above the 32-bit maximum.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedPostContract,
    ::testing::Values(
        RefusedPost{
            "UnknownStatisticAfterAGoodOne",
            json::parse(R"([{"StatisticName":"HighScore","Value":50},{"StatisticName":"Nope","Value":1}])"),
            {400, "StatisticNotFound", 1195,
             "/Client/UpdatePlayerStatistics: Statistic not found\n"
             "Statistics[1].StatisticName: no statistic named 'Nope'"}},
        // The best-total form of a player with no country sends an empty fifth name.
        RefusedPost{
            "EmptyStatisticName",
            json::parse(R"([{"StatisticName":"HighScore","Value":50},{"StatisticName":"","Value":50}])"),
            {400, "StatisticNotFound", 1195,
             "/Client/UpdatePlayerStatistics: Statistic not found\n"
             "Statistics[1].StatisticName: no statistic named ''"}},
        RefusedPost{
            "NotClientPostable",
            json::parse(
                R"([{"StatisticName":"HighScore","Value":50},{"StatisticName":"ServerOnly","Value":1}])"),
            {403, "APINotEnabledForGameClientAccess", 1082,
             "/Client/UpdatePlayerStatistics: The statistic is not allowed to be posted by game clients\n"
             "Statistics[1].StatisticName: 'ServerOnly' is not client-postable"}},
        RefusedPost{"ValueAbove32Bits",
                    json::parse(R"([{"StatisticName":"HighScore","Value":2147483648}])"),
                    {400, "InvalidParams", 1000, invalid("Statistics[0].Value", "must be a 32-bit integer")}},
        RefusedPost{"FractionalValue",
                    json::parse(R"([{"StatisticName":"HighScore","Value":50.5}])"),
                    {400, "InvalidParams", 1000, invalid("Statistics[0].Value", "must be a 32-bit integer")}},
        RefusedPost{"ValueAsText",
                    json::parse(R"([{"StatisticName":"HighScore","Value":"50"}])"),
                    {400, "InvalidParams", 1000, invalid("Statistics[0].Value", "must be a 32-bit integer")}},
        RefusedPost{"MissingValue",
                    json::parse(R"([{"StatisticName":"HighScore"}])"),
                    {400, "InvalidParams", 1000, invalid("Statistics[0].Value", "is required")}},
        RefusedPost{"NumericName",
                    json::parse(R"([{"StatisticName":1,"Value":50}])"),
                    {400, "InvalidParams", 1000, invalid("Statistics[0].StatisticName", "must be a string")}},
        RefusedPost{"LaterVersion",
                    json::parse(R"([{"StatisticName":"HighScore","Value":50,"Version":1}])"),
                    {400, "InvalidParams", 1000,
                     invalid("Statistics[0].Version", "must be 0, the statistic's only version")}},
        RefusedPost{"EmptyList",
                    json::array(),
                    {400, "InvalidParams", 1000, invalid("Statistics", "must list at least one statistic")}},
        RefusedPost{"ListOfNames",
                    json::parse(R"(["HighScore"])"),
                    {400, "InvalidParams", 1000, invalid("Statistics[0]", "must be a JSON object")}},
        RefusedPost{"ObjectForList",
                    json::parse(R"({"HighScore":50})"),
                    {400, "InvalidParams", 1000, invalid("Statistics", "must be a list")}}),
    [](const auto& test) { return std::string(test.param.name); });

// The counterpart of the LaterVersion refusal: an explicit version 0 is treated like a record that
// leaves the version out.
TEST_F(StatisticsContract, VersionZeroIsAccepted) {
  start();
  Login player = login("device-1");
  HttpResult result =
      call("UpdatePlayerStatistics",
           {{"Statistics", {{{"StatisticName", "HighScore"}, {"Value", 4}, {"Version", 0}}}}}, player.ticket);
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(statistics_of(player.ticket)["HighScore"], 4);
}

}  // namespace
}  // namespace backend::testing
