// The local top-three table: how a run enters it, which points post the new total to the
// backend (and what the backend then holds), "NewHighScore", and that the table outlives the
// engine in the preferences file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/score/score_fixture.hpp"

namespace score_test {
namespace {

using online::keys::kHighScore;
using online::keys::kNewHighScore;

struct TableCase {
  const char* name;
  std::vector<int> before;  // HighScore1, HighScore2, HighScore3
  int stored_total;         // "HighScore" before the run
  int run;                  // the run's final score
  std::vector<int> after;
  int total_after;
  std::vector<int> posted;  // the totals posted, one per improving point
};

class TopThreeTable : public ScoreTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TopThreeTable, RunEntersTheTableAndEachImprovingPointPostsTheTotal) {
  const TableCase& c = GetParam();
  join();
  set_table(c.before[0], c.before[1], c.before[2], c.stored_total);
  // What the backend held before, as the last post from this table left it.
  seed_own({{"HighScore", c.stored_total, std::nullopt},
            {"HighScore1", c.before[0], std::nullopt},
            {"HighScore2", c.before[1], std::nullopt},
            {"HighScore3", c.before[2], std::nullopt},
            {kHomeCountry, c.stored_total, std::nullopt}});
  open_scene();
  ASSERT_TRUE(recorder->posts.empty()) << "opening with the total up to date posts nothing";

  EventBroker::CallScoreSet(0);
  points(c.run);

  EXPECT_EQ(table(), c.after);
  EXPECT_EQ(prefs().get_int(kHighScore), c.total_after);
  EXPECT_EQ(shown_table(),
            (std::vector<std::string>{std::to_string(c.after[0]), std::to_string(c.after[1]),
                                      std::to_string(c.after[2]), std::to_string(c.total_after)}));
  EXPECT_EQ(recorder->posted_totals(), c.posted);
  EXPECT_EQ(prefs().has_key(kNewHighScore), !c.posted.empty());
  if (!c.posted.empty()) {
    EXPECT_EQ(prefs().get_int(kNewHighScore), 1);
  }

  wait_for_posts();
  EXPECT_EQ(recorder->posts_failed, 0);
  EXPECT_EQ(count_logged("Successfully submitted high score"), static_cast<int>(c.posted.size()));
  const Stats held = server_statistics();
  // Without a post the backend keeps what it had, even where the local table moved on.
  const int held_total = c.posted.empty() ? c.stored_total : c.posted.back();
  const std::vector<int>& held_table = c.posted.empty() ? c.before : c.after;
  EXPECT_EQ(held, (Stats{{"HighScore", held_total},
                         {"HighScore1", held_table[0]},
                         {"HighScore2", held_table[1]},
                         {"HighScore3", held_table[2]},
                         {kHomeCountry, held_total}}));
}

const TableCase kTableCases[] = {
    {"RunOf8Over4_7_9", {4, 7, 9}, 20, 8, {7, 8, 9}, 24, {21, 22, 23, 24}},
    {"RunOf11Over3_5_10", {3, 5, 10}, 18, 11, {5, 10, 11}, 26, {19, 20, 21, 22, 23, 24, 25, 26}},
    // A score equal to an entry does not beat it.
    {"RunOf5Over3_5_10", {3, 5, 10}, 18, 5, {5, 5, 10}, 20, {19, 20}},
    {"FirstRunOf7", {0, 0, 0}, 0, 7, {0, 0, 7}, 7, {1, 2, 3, 4, 5, 6, 7}},
    {"RunThatNeverPassesTheLowestEntry", {3, 5, 10}, 18, 3, {3, 5, 10}, 18, {}},
    {"EmptyRun", {3, 5, 10}, 18, 0, {3, 5, 10}, 18, {}},
    // A total restored from the backend above the table's sum is never lowered and not posted.
    {"TableBelowAHigherStoredTotal", {3, 5, 10}, 30, 11, {5, 10, 11}, 30, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TopThreeTable, ::testing::ValuesIn(kTableCases), scene_test::CaseName{});

TEST_F(ScoreTest, EachPostCarriesTheTableAsStoredWhenItIsSent) {
  join();
  set_table(3, 5, 10, 18);
  open_scene();
  EventBroker::CallScoreSet(0);
  points(6);
  ASSERT_EQ(recorder->posts.size(), 3u);
  EXPECT_EQ(
      AsStats(recorder->posts[0]),
      (Stats{
          {"HighScore", 19}, {"HighScore1", 4}, {"HighScore2", 5}, {"HighScore3", 10}, {kHomeCountry, 19}}));
  EXPECT_EQ(
      AsStats(recorder->posts[1]),
      (Stats{
          {"HighScore", 20}, {"HighScore1", 5}, {"HighScore2", 5}, {"HighScore3", 10}, {kHomeCountry, 20}}));
  EXPECT_EQ(
      AsStats(recorder->posts[2]),
      (Stats{
          {"HighScore", 21}, {"HighScore1", 5}, {"HighScore2", 6}, {"HighScore3", 10}, {kHomeCountry, 21}}));
  std::vector<std::string> names;
  for (const auto& statistic : recorder->posts[0]) names.push_back(statistic.statistic_name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"HighScore", "HighScore1", "HighScore2", "HighScore3", kHomeCountry}));
  wait_for_posts();
  EXPECT_EQ(recorder->posts_failed, 0);
}

TEST_F(ScoreTest, OpeningWithTheTotalBehindTheTablePostsTheTable) {
  join();
  set_table(3, 5, 10, 10);
  prefs().set_int(kNewHighScore, 0);  // the leaderboard panel has shown the last rise
  open_scene();
  EXPECT_EQ(recorder->posted_totals(), std::vector<int>{18});
  EXPECT_EQ(prefs().get_int(kHighScore), 18);
  EXPECT_EQ(prefs().get_int(kNewHighScore), 1);
  EXPECT_EQ(shown_table(), (std::vector<std::string>{"3", "5", "10", "18"}));
  wait_for_posts();
  EXPECT_EQ(server_statistics().at("HighScore"), 18);
}

TEST_F(ScoreTest, MissingTableKeysAreRecreatedAsZeroKeepingALargerTotal) {
  join();
  prefs().set_int(online::keys::kHighScore3, 9);  // the other two entries are gone
  prefs().set_int(kHighScore, 12);
  open_scene();
  EXPECT_EQ(table(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(prefs().get_int(kHighScore), 12);
  EXPECT_EQ(shown_table(), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_TRUE(recorder->posts.empty());
}

TEST_F(ScoreTest, TableLivesInThePreferencesFileAcrossARestart) {
  join();
  set_table(4, 7, 9, 20);
  open_scene();
  EventBroker::CallScoreSet(0);
  points(8);
  wait_for_posts();
  stop_engine();

  start_engine();
  EXPECT_EQ(table(), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(prefs().get_int(kHighScore), 24);
  EXPECT_EQ(prefs().get_int(kNewHighScore), 1);
  join();
  open_scene();
  EXPECT_EQ(shown_table(), (std::vector<std::string>{"7", "8", "9", "24"}));
  EXPECT_TRUE(recorder->posts.empty()) << "a restored table that is up to date is not posted again";
  EXPECT_EQ(score->scoreAmount, 0) << "the run itself does not outlive its scene";
}

// Entries near the top of the 32-bit range, as a corrupt file or a forged profile can hold:
// their sum must not wrap into a negative total.
TEST_F(ScoreTest, TotalOfHugeEntriesStopsAtTheLargestValue) {
  join();
  set_table(2'000'000'000, 2'000'000'000, 2'000'000'000, 0);
  open_scene();
  EXPECT_EQ(prefs().get_int(kHighScore), 2'147'483'647);
  EXPECT_EQ(recorder->posted_totals(), std::vector<int>{2'147'483'647});
  wait_for_posts();
  EXPECT_EQ(recorder->posts_failed, 0);
  EXPECT_EQ(server_statistics().at("HighScore"), 2'147'483'647);
}

}  // namespace
}  // namespace score_test
