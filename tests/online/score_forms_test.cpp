// The three statistics lists that score posting sends: order, the values taken from the
// preferences when the list is built, and the country statistic left out without a country.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "online/preference_keys.hpp"
#include "online/score_posting.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"

namespace online_test {
namespace {

using Pairs = std::vector<std::pair<std::string, int>>;

// Reduces a list to names and values that compare and print easily. Order and duplicates are kept,
// so a statistic that is misplaced or sent twice makes the comparison fail.
Pairs pairs(const std::vector<wire::StatisticUpdate>& list) {
  Pairs out;
  for (const auto& statistic : list) {
    EXPECT_FALSE(statistic.version.has_value()) << "posts never name a statistic version";
    out.emplace_back(statistic.statistic_name, statistic.value);
  }
  return out;
}

// stored fills the preferences first and build runs after it, so the list is made from that case's
// values.
struct FormCase {
  const char* name;
  std::function<void(platform::Preferences&)> stored;
  std::function<std::vector<wire::StatisticUpdate>()> build;
  Pairs expected;
};

const FormCase kCases[] = {
    {"best total sends the stored table entries, not ones derived from the total",
     [](platform::Preferences& p) {
       // The stored 3 must not appear in the result: HighScore takes the total passed in, 40, and
       // so does the country entry. Only the three numbered entries come from the preferences, as
       // 9, 6 and 1.
       p.set_int(online::keys::kHighScore, 3);
       p.set_int(online::keys::kHighScore1, 9);
       p.set_int(online::keys::kHighScore2, 6);
       p.set_int(online::keys::kHighScore3, 1);
       p.set_string(online::keys::kCountry, "Antigua and Barbuda");
     },
     [] { return online::BestTotalStatistics(40); },
     {{"HighScore", 40},
      {"HighScore1", 9},
      {"HighScore2", 6},
      {"HighScore3", 1},
      {"Antigua and Barbuda", 40}}},
    {"best total with nothing stored reads zeros and leaves out the nameless country statistic",
     [](platform::Preferences&) {},
     [] { return online::BestTotalStatistics(0); },
     {{"HighScore", 0}, {"HighScore1", 0}, {"HighScore2", 0}, {"HighScore3", 0}}},
    {"best total with a country stored as the empty text leaves it out too",
     [](platform::Preferences& p) {
       // Differs from the case before in that the key exists but holds an empty text, which must
       // count as no country.
       p.set_string(online::keys::kCountry, "");
       p.set_int(online::keys::kHighScore2, 4);
     },
     [] { return online::BestTotalStatistics(4); },
     {{"HighScore", 4}, {"HighScore1", 0}, {"HighScore2", 4}, {"HighScore3", 0}}},
    {"first scores give every fixed statistic the value, whatever is stored",
     [](platform::Preferences& p) {
       // Neither the 9 nor "Chile" may show up, since this list is made from its argument alone
       // and has no country entry.
       p.set_int(online::keys::kHighScore1, 9);
       p.set_string(online::keys::kCountry, "Chile");
     },
     [] { return online::FirstScoresStatistics(0); },
     {{"HighScore", 0}, {"HighScore1", 0}, {"HighScore2", 0}, {"HighScore3", 0}}},
    {"first country score names the country given, not the stored one",
     [](platform::Preferences& p) { p.set_string(online::keys::kCountry, "Chile"); },
     [] { return online::FirstCountryScoreStatistics("Peru", 0); },
     {{"Peru", 0}}},
};

TEST(ScoreFormsTest, EachListHasItsStatisticsInOrder) {
  for (const FormCase& form : kCases) {
    SCOPED_TRACE(form.name);
    // A new engine for each case keeps stored values from reaching the next one, which the case
    // with nothing stored depends on.
    engine::Engine engine;
    form.stored(engine.preferences());
    EXPECT_EQ(pairs(form.build()), form.expected);
  }
}

TEST(ScoreFormsTest, EachBestTotalReadsThePreferencesAsTheyAreAtThatMoment) {
  engine::Engine engine;
  platform::Preferences& preferences = platform::preferences();
  preferences.set_int(online::keys::kHighScore1, 5);
  // Taken before the preferences change but compared after it, so the first list must hold its own
  // values. HighScore1 stays 5 there, while the second list reads 8 and gains "Chile" as its last
  // entry.
  const Pairs first = pairs(online::BestTotalStatistics(5));
  preferences.set_int(online::keys::kHighScore1, 8);
  preferences.set_string(online::keys::kCountry, "Chile");
  EXPECT_EQ(first, (Pairs{{"HighScore", 5}, {"HighScore1", 5}, {"HighScore2", 0}, {"HighScore3", 0}}));
  EXPECT_EQ(pairs(online::BestTotalStatistics(8)),
            (Pairs{{"HighScore", 8}, {"HighScore1", 8}, {"HighScore2", 0}, {"HighScore3", 0}, {"Chile", 8}}));
}

}  // namespace
}  // namespace online_test
