// Checks the shipped title settings against the country table: every statistic the client posts
// must be allowed, spelled exactly as the game spells it. The byte-for-byte check against the
// generator's output runs as its own ctest test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "countries/country_table.hpp"

namespace {

using Json = nlohmann::ordered_json;

class ShippedTitleFile : public testing::Test {
 protected:
  // Runs before each test, so every test parses the file anew. A fatal assertion here keeps the
  // test body from running, which is why the bodies use json_ without checking it.
  void SetUp() override {
    const char* source_dir = std::getenv("NEXTCARD_SOURCE_DIR");
    ASSERT_NE(source_dir, nullptr) << "NEXTCARD_SOURCE_DIR not set";
    std::ifstream in(std::string(source_dir) + "/config/title.json", std::ios::binary);
    ASSERT_TRUE(in) << "cannot open config/title.json";
    std::ostringstream text;
    text << in.rdbuf();
    text_ = text.str();
    json_ = Json::parse(text_);
  }

  // The raw bytes are kept beside the parsed form because parsing turns an escaped character and a
  // literal one into the same string; only the text can tell them apart.
  std::string text_;
  // ordered_json keeps keys as they stand in the file. The default json type sorts them, which
  // would make the test of the fixed order meaningless.
  Json json_;
};

TEST_F(ShippedTitleFile, NamesTheTitleOfThisBuild) { EXPECT_EQ(json_.at("TitleId"), NEXTCARD_TITLE_ID); }

TEST_F(ShippedTitleFile, SettingsComeInTheirFixedOrder) {
  std::vector<std::string> keys;
  for (const auto& item : json_.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"TitleId", "DefaultCountryCode", "AllowDuplicateDisplayNames",
                                            "ClientProfileOptions", "SessionTicketHours", "RateLimits",
                                            "Statistics"}));
}

TEST_F(ShippedTitleFile, DefaultCountryIsARowOfTheTable) {
  const std::string code = json_.at("DefaultCountryCode");
  bool found = false;
  for (const countries::CountryRow& row : countries::kCountryTable) found = found || row.code == code;
  EXPECT_TRUE(found) << code;
}

TEST_F(ShippedTitleFile, ProfilesShowWhatTheClientReads) {
  const Json& options = json_.at("ClientProfileOptions");
  for (const char* flag : {"ShowDisplayName", "ShowLocations", "ShowStatistics"}) {
    EXPECT_EQ(options.at(flag), true) << flag;
  }
}

TEST_F(ShippedTitleFile, AllowsTheScoreStatisticsThenOnePerCountryInTableOrder) {
  // The score statistics come first; the table's names are then appended row by row, so a missing,
  // extra, misspelt or misplaced statistic fails the final comparison.
  std::vector<std::string> expected = {"HighScore", "HighScore1", "HighScore2", "HighScore3"};
  for (const countries::CountryRow& row : countries::kCountryTable) expected.emplace_back(row.name);

  const Json& statistics = json_.at("Statistics");
  ASSERT_TRUE(statistics.is_array());
  std::vector<std::string> names;
  for (const Json& statistic : statistics) {
    names.push_back(statistic.at("Name"));
    // The maximum, so a late post of an older score never lowers a player's rank.
    EXPECT_EQ(statistic.at("Aggregation"), "Max") << names.back();
    EXPECT_EQ(statistic.at("ClientPostable"), true) << names.back();
    // Exactly Name, Aggregation and ClientPostable: a fourth member fails even when these three
    // are right.
    EXPECT_EQ(statistic.size(), 3u) << names.back();
  }
  EXPECT_EQ(names, expected);
}

TEST_F(ShippedTitleFile, AccentedNamesAreWrittenAsUtf8NotEscaped) {
  // The quotes belong to the search text, so the whole JSON string must match and not just part of
  // a longer name.
  EXPECT_NE(text_.find("\"C\xC3\xB4te d'Ivoire\""), std::string::npos);
  EXPECT_NE(text_.find("\"S\xC3\xA3o Tom\xC3\xA9 and Pr\xC3\xADncipe\""), std::string::npos);
  EXPECT_EQ(text_.find("\\u"), std::string::npos);
}

}  // namespace
