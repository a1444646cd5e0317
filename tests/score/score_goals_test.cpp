// Score goals from the leaderboards around the player, on a backend holding the boards of other
// players logged in and posted for the test: which places become goals, the top goal in place
// of missing ones, the celebrations they set off, and what a failed lookup tells the player.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "tests/score/score_fixture.hpp"

namespace score_test {
namespace {

constexpr const char* kLookupWarning =
    "Something went wrong with your Get player data API call. Here's some debug information:";

class GoalsTest : public ScoreTest {
 protected:
  // Players of the home country (on both boards) and of another country (global board only),
  // each with its own total, then the player's own total unless it has none.
  void seed_boards(const std::vector<int>& country_above, const std::vector<int>& global_only,
                   std::optional<int> own) {
    for (std::size_t i = 0; i < country_above.size(); ++i) {
      seed_player("home-" + std::to_string(i), country_above[i]);
    }
    for (std::size_t i = 0; i < global_only.size(); ++i) {
      seed_player("abroad-" + std::to_string(i), global_only[i], "France");
    }
    if (own) seed_own(Totals(*own, kHomeCountry));
  }
};

struct LookupCase {
  const char* name;
  std::vector<int> country_above;  // home players' totals
  std::vector<int> global_only;    // other countries' players
  std::optional<int> own;          // the player's total; none: not on the boards
  Goals expected;  // {globalTop, countryTop, fantastic, amazing, awesome, notbad, good, great}
};

class Lookups : public GoalsTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookups, GoalsComeFromThePlayersAbove) {
  const LookupCase& c = GetParam();
  join();
  seed_boards(c.country_above, c.global_only, c.own);
  open_scene();
  EXPECT_EQ(recorder->lookups, (std::vector<std::string>{kHomeCountry, "HighScore"}));
  EXPECT_EQ(recorder->lookups_failed, 0);
  EXPECT_EQ(Goals::Of(*score), c.expected);
  EXPECT_TRUE(problems.messages.empty());
}

const LookupCase kLookupCases[] = {
    // Home board: 12 above, the player at 12. Global board: 15 above, the player at 15.
    {"TenAndMoreAbove",
     {200, 180, 160, 140, 120, 100, 80, 60, 40, 30, 20, 10},
     {190, 150, 15},
     5,
     {-1, -1, 16, 41, 141, 21, 61, 161}},
    // Deeper than the window reaches to the top: the window still holds the player ten above.
    {"DeepInTheBoard",
     {310, 300, 290, 280, 270, 260, 250, 240, 230, 220, 210, 200, 190, 180, 170,
      160, 150, 140, 130, 120, 110, 100, 90,  80,  70,  60,  50,  40,  30,  20},
     {},
     5,
     {-1, -1, 31, 61, 111, 31, 61, 111}},
    // Fewer than ten above: the top goal stands in for the missing ones.
    {"FewerThanTenAbove", {90, 80, 70, 60, 50, 40, 30}, {}, 5, {91, 91, 41, 71, -1, 41, 71, -1}},
    {"FewerThanFiveAbove", {50, 40, 30}, {35}, 5, {51, 51, 36, -1, -1, 41, -1, -1}},
    {"OneAbove", {50}, {}, 5, {51, 51, -1, -1, -1, -1, -1, -1}},
    // The place goal two above already is the top goal: no second goal of the same value.
    {"PlaceGoalIsAlreadyTheTop", {50, 40}, {}, 5, {-1, -1, 51, -1, -1, 51, -1, -1}},
    // Not on the boards: the service's top window, the player taken as first.
    {"PlayerNotListed", {50, 40}, {70}, std::nullopt, {71, 51, -1, -1, -1, -1, -1, -1}},
    {"FirstPlace", {50}, {}, 100, {101, 101, -1, -1, -1, -1, -1, -1}},
    // The leader sits at the largest 32-bit total: the goal above it must not wrap around.
    {"LeaderAtTheLargestValue", {INT_MAX}, {}, 5, {INT_MAX, INT_MAX, -1, -1, -1, -1, -1, -1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Lookups, ::testing::ValuesIn(kLookupCases), scene_test::CaseName{});

TEST_F(GoalsTest, EmptyCountryBoardKeepsTheGoalsAndTheGlobalLookupStillRuns) {
  join("Antigua and Barbuda");  // nobody has posted on that board
  seed_boards({}, {50, 40}, std::nullopt);
  seed_own(Totals(5, ""));
  configured_goals = {7, 7, 7, 7, 7, 7, 7, 7};
  open_scene();
  EXPECT_EQ(recorder->lookups, (std::vector<std::string>{"Antigua and Barbuda", "HighScore"}));
  EXPECT_EQ(recorder->lookups_failed, 0);
  // The country goals stay as configured; the global board gives the goal two above.
  EXPECT_EQ(Goals::Of(*score), (Goals{7, 7, 51, 7, 7, 7, 7, 7}));
  EXPECT_TRUE(problems.messages.empty());
  EXPECT_EQ(engine->log().count(platform::LogLevel::Error), 0u);
}

TEST_F(GoalsTest, EmptyBoardsEverywhereLeaveEveryGoalAsConfigured) {
  join();
  configured_goals = {3, 4, 5, 6, 7, 8, 9, 10};
  open_scene();
  EXPECT_EQ(recorder->lookups.size(), 2u);
  EXPECT_EQ(recorder->lookups_failed, 0);
  EXPECT_EQ(Goals::Of(*score), (Goals{3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(GoalsTest, FailedCountryLookupTellsThePlayerAndSkipsTheGlobalOne) {
  join();
  seed_boards({50, 40}, {}, 5);
  configured_goals = {3, 4, 5, 6, 7, 8, 9, 10};
  stop_server();
  open_scene();
  EXPECT_EQ(recorder->lookups, std::vector<std::string>{kHomeCountry});
  ASSERT_EQ(problems.messages.size(), 1u);
  EXPECT_NE(problems.messages[0].find("/Client/GetLeaderboardAroundPlayer"), std::string::npos)
      << problems.messages[0];
  EXPECT_TRUE(logged(platform::LogLevel::Warning, kLookupWarning));
  EXPECT_TRUE(logged(platform::LogLevel::Error, problems.messages[0]));
  EXPECT_EQ(Goals::Of(*score), (Goals{3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(GoalsTest, CountryTheTitleDoesNotKnowIsAFailedCountryLookup) {
  join("Atlantis");
  seed_boards({50, 40}, {}, 5);
  open_scene();
  EXPECT_EQ(recorder->lookups, std::vector<std::string>{"Atlantis"});
  ASSERT_EQ(problems.messages.size(), 1u);
  EXPECT_NE(problems.messages[0].find("Statistic not found"), std::string::npos) << problems.messages[0];
  EXPECT_EQ(Goals::Of(*score), Goals{});
}

// A returning player whose profile held no country statistic has no "Country": there is no
// country board to ask, and the global goals still come.
TEST_F(GoalsTest, WithoutACountryOnlyTheGlobalLookupRuns) {
  join("");
  seed_boards({50, 40, 30}, {}, std::nullopt);
  seed_own(Totals(5, ""));
  configured_goals.notbadScoreGoal = 9;
  open_scene();
  EXPECT_EQ(recorder->lookups, std::vector<std::string>{"HighScore"});
  EXPECT_EQ(recorder->lookups_failed, 0);
  EXPECT_TRUE(problems.messages.empty()) << problems.messages[0];
  EXPECT_EQ(Goals::Of(*score), (Goals{51, -1, 41, -1, -1, 9, -1, -1}));
}

TEST_F(GoalsTest, FailedGlobalLookupIsOnlyLogged) {
  join();
  seed_boards({50, 40, 30}, {}, 5);
  ASSERT_TRUE(engine->load_scene(3));
  // The country answer waits in the main-thread queue; the global lookup its handler sends
  // then finds the server gone.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
  while (engine->main_thread().pending() < 1) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no country answer";
    std::this_thread::yield();
  }
  stop_server();
  ASSERT_TRUE(step_until([this] { return recorder->lookups_answered == 2; }));
  EXPECT_EQ(recorder->lookups, (std::vector<std::string>{kHomeCountry, "HighScore"}));
  EXPECT_EQ(recorder->lookups_failed, 1);
  EXPECT_TRUE(problems.messages.empty()) << problems.messages[0];
  EXPECT_TRUE(logged(platform::LogLevel::Warning, kLookupWarning));
  EXPECT_TRUE(logged(platform::LogLevel::Error, "/Client/GetLeaderboardAroundPlayer"));
  // The country goals came in; the global ones stay as configured.
  EXPECT_EQ(Goals::Of(*score), (Goals{-1, 51, -1, -1, -1, 41, -1, -1}));
}

// Each goal with its effect and captions, and the fixed order in which only the first goal
// met is celebrated: case k sets goals k and every later one to the same value.
struct CelebrationCase {
  const char* name;
  std::int32_t Goals::*first_met;
  Celebration made;
};

class Celebrations : public GoalsTest, public ::testing::WithParamInterface<CelebrationCase> {};

constexpr std::int32_t Goals::*kTestOrder[] = {&Goals::topRankGloballyGoal, &Goals::topRankInCountryGoal,
                                               &Goals::fantasticScoreGoal,  &Goals::amazingScoreGoal,
                                               &Goals::awesomeScoreGoal,    &Goals::notbadScoreGoal,
                                               &Goals::goodScoreGoal,       &Goals::greatScoreGoal};

TEST_P(Celebrations, OnlyTheFirstGoalMetInTestOrderIsCelebrated) {
  const CelebrationCase& c = GetParam();
  join();  // empty boards: the lookups leave the configured goals alone
  bool later = false;
  for (auto goal : kTestOrder) {
    later = later || goal == c.first_met;
    if (later) configured_goals.*goal = 5;
  }
  open_scene();
  ASSERT_EQ(Goals::Of(*score), configured_goals);
  const std::size_t mark = traffic.mark();
  EventBroker::CallScoreSet(0);
  points(4);
  EXPECT_TRUE(celebrations().empty());
  points(1);
  EXPECT_EQ(celebrations(), std::vector<Celebration>{c.made});
  // The fifth point offers jokers first, then celebrates.
  const std::vector<std::string> raised = traffic.since(mark);
  ASSERT_GE(raised.size(), 2u);
  EXPECT_EQ((std::vector<std::string>{raised.end() - 2, raised.end()}),
            (std::vector<std::string>{"DisableButtons true false", "PlaySound Effect1"}));
  points(1);
  EXPECT_EQ(celebrations().size(), 1u) << "goals are met by equality only";
}

const CelebrationCase kCelebrationCases[] = {
    {"TopRankGlobally", &Goals::topRankGloballyGoal, {"high", "caption/10", "unset", "unset"}},
    {"TopRankInCountry", &Goals::topRankInCountryGoal, {"high", "caption/8", "unset", "unset"}},
    {"Fantastic", &Goals::fantasticScoreGoal, {"low", "caption/9", "caption/1", "unset"}},
    {"Amazing", &Goals::amazingScoreGoal, {"mid", "caption/6", "caption/3", "unset"}},
    {"Awesome", &Goals::awesomeScoreGoal, {"high", "caption/7", "caption/5", "unset"}},
    {"NotBad", &Goals::notbadScoreGoal, {"low", "caption/13", "caption/0", "unset"}},
    {"Good", &Goals::goodScoreGoal, {"mid", "caption/11", "caption/2", "unset"}},
    {"Great", &Goals::greatScoreGoal, {"high", "caption/12", "caption/4", "unset"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Celebrations, ::testing::ValuesIn(kCelebrationCases), scene_test::CaseName{});

TEST_F(GoalsTest, LookedUpGoalsAreCelebratedAsTheRunClimbs) {
  join();
  seed_boards({200, 180, 160, 140, 120, 100, 80, 60, 40, 30, 20, 10}, {190, 150, 15}, 5);
  open_scene();
  EventBroker::CallScoreSet(0);
  std::vector<int> celebrated_at;
  for (int point = 1; point <= 170; ++point) {
    const std::size_t before = celebrations().size();
    points(1);
    if (celebrations().size() != before) celebrated_at.push_back(score->scoreAmount);
  }
  EXPECT_EQ(celebrated_at, (std::vector<int>{16, 21, 41, 61, 141, 161}));
  EXPECT_EQ(celebrations(), (std::vector<Celebration>{{"low", "caption/9", "caption/1", "unset"},
                                                      {"low", "caption/13", "caption/0", "unset"},
                                                      {"mid", "caption/6", "caption/3", "unset"},
                                                      {"mid", "caption/11", "caption/2", "unset"},
                                                      {"high", "caption/7", "caption/5", "unset"},
                                                      {"high", "caption/12", "caption/4", "unset"}}));
  wait_for_posts();
}

}  // namespace
}  // namespace score_test
