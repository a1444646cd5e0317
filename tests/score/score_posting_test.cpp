// What a run posts: the country statistic rides along only when the player has a country, so a
// player without one still gets the global scores onto the backend; and what a refused or
// unanswered post does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/score/score_fixture.hpp"

namespace score_test {
namespace {

// One row of the test: the country the player joins with and the statistic names the last post
// must carry. The names are compared as an ordered list, so a changed posting order fails too.
struct CountryCase {
  const char* name;
  std::string country;
  std::vector<std::string> posted_names;
};

class PostedCountry : public ScoreTest, public ::testing::WithParamInterface<CountryCase> {};

TEST_P(PostedCountry, CountryStatisticIsPostedOnlyWithACountry) {
  const CountryCase& c = GetParam();
  join(c.country);
  open_scene();
  EventBroker::CallScoreSet(0);
  points(3);
  // Each point sends its own post, so three points give three, counted here before waiting for the
  // answers.
  ASSERT_EQ(recorder->posts.size(), 3u);
  std::vector<std::string> names;
  for (const auto& statistic : recorder->posts.back()) names.push_back(statistic.statistic_name);
  EXPECT_EQ(names, c.posted_names);

  // The failure count, the log and the backend's figures below depend on the answers, so they are
  // read only after this wait.
  wait_for_posts();
  EXPECT_EQ(recorder->posts_failed, 0) << "the backend refused a post";
  EXPECT_EQ(count_logged("Successfully submitted high score"), 3);
  // The posts replace values instead of adding up: after totals 1, 2 and 3 the backend holds 3,
  // not 6. The whole map is compared, so without a country an extra entry under an empty name
  // would fail.
  Stats expected{{"HighScore", 3}, {"HighScore1", 0}, {"HighScore2", 0}, {"HighScore3", 3}};
  if (!c.country.empty()) expected[c.country] = 3;
  EXPECT_EQ(server_statistics(), expected);
  EXPECT_EQ(board("HighScore"), (std::vector<std::pair<std::string, int>>{{player_id, 3}}));
  if (!c.country.empty()) {
    EXPECT_EQ(board(c.country), (std::vector<std::pair<std::string, int>>{{player_id, 3}}));
  }
}

const CountryCase kCountryCases[] = {
    {"WithCountry", kHomeCountry, {"HighScore", "HighScore1", "HighScore2", "HighScore3", kHomeCountry}},
    {"NameWithBlanks",
     "Antigua and Barbuda",
     {"HighScore", "HighScore1", "HighScore2", "HighScore3", "Antigua and Barbuda"}},
    {"WithoutCountry", "", {"HighScore", "HighScore1", "HighScore2", "HighScore3"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PostedCountry, ::testing::ValuesIn(kCountryCases), scene_test::CaseName{});

TEST_F(ScoreTest, PostTheBackendRefusesIsReportedAndTheNextPointPostsAgain) {
  // A country the title does not know: the backend refuses the whole post.
  join("Atlantis");
  open_scene();
  // Opening the scene with an unknown country already reports a failed lookup; dropping that
  // message leaves only the post's own to count.
  problems.messages.clear();
  EventBroker::CallScoreSet(0);
  points(1);
  wait_for_posts();
  ASSERT_EQ(recorder->posts_failed, 1);
  ASSERT_EQ(problems.messages.size(), 1u);
  EXPECT_NE(problems.messages[0].find("/Client/UpdatePlayerStatistics"), std::string::npos)
      << problems.messages[0];
  EXPECT_TRUE(logged(platform::LogLevel::Warning,
                     "Something went wrong with your Update score API call. Here's some debug information:"));
  EXPECT_TRUE(logged(platform::LogLevel::Error, problems.messages[0]));
  EXPECT_EQ(prefs().get_int(online::keys::kHighScore), 1) << "the local total stands";

  // Changing the stored country mid-run is enough for the next post to succeed, without reopening
  // the scene.
  prefs().set_string(online::keys::kCountry, kHomeCountry);
  points(1);
  wait_for_posts();
  EXPECT_EQ(recorder->posts_failed, 1);
  // The second post carries the running total, so the point refused earlier still reaches the
  // backend.
  EXPECT_EQ(server_statistics().at("HighScore"), 2);
}

TEST_F(ScoreTest, PostsSentToAStoppedBackendFailWithoutLosingTheLocalTable) {
  join();
  open_scene();
  stop_server();
  problems.messages.clear();
  EventBroker::CallScoreSet(0);
  points(2);
  wait_for_posts();
  EXPECT_EQ(recorder->posts_failed, 2);
  EXPECT_EQ(problems.messages.size(), 2u);
  // Both points belong to one run, so they fill one place with 2 instead of leaving 1 and 2 in
  // separate places.
  EXPECT_EQ(table(), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(prefs().get_int(online::keys::kHighScore), 2);
  EXPECT_EQ(prefs().get_int(online::keys::kNewHighScore), 1);
}

}  // namespace
}  // namespace score_test
