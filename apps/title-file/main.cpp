// title-file: prints the backend title settings (config/title.json) that the game relies on,
// built from the country table so that every country statistic the client posts is allowed.
// Run it after changing the table or the title identifier, and commit its output.
#include <array>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "countries/country_table.hpp"

namespace {

using Json = nlohmann::ordered_json;

// The global best total and the three entries of the local top-three table.
constexpr std::array<std::string_view, 4> kScoreStatistics = {"HighScore", "HighScore1", "HighScore2",
                                                              "HighScore3"};

// Maximum, so posts that arrive out of order never lower a score.
Json posted_statistic(std::string_view name) {
  return Json{{"Name", name}, {"Aggregation", "Max"}, {"ClientPostable", true}};
}

Json make_title_settings(std::string_view title_id) {
  Json statistics = Json::array();
  for (std::string_view name : kScoreStatistics) statistics.push_back(posted_statistic(name));
  for (const countries::CountryRow& row : countries::kCountryTable)
    statistics.push_back(posted_statistic(row.name));

  return Json{
      {"TitleId", title_id},
      {"DefaultCountryCode", "US"},
      {"AllowDuplicateDisplayNames", false},
      {"ClientProfileOptions",
       {{"ShowDisplayName", true}, {"ShowLocations", true}, {"ShowStatistics", true}}},
      {"SessionTicketHours", 24},
      {"RateLimits", {{"LoginsPerMinutePerAddress", 120}, {"RequestsPerMinutePerPlayer", 1200}}},
      {"Statistics", std::move(statistics)},
  };
}

}  // namespace

int main() {
  // Names stay UTF-8 as written: the server matches statistic names byte for byte.
  std::cout << make_title_settings(NEXTCARD_TITLE_ID).dump(2) << '\n';
  return std::cout.good() ? 0 : 1;
}
