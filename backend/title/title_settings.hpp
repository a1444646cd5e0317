// The settings of the title a server serves: its identifier, the statistics clients may post
// and how each aggregates, what profiles may show, ticket life and rate limits. Read from the
// title file at start (or built in); the operations consult it on every request.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "wire/parsed.hpp"

namespace backend {

enum class Aggregation { Last, Min, Max, Sum };

struct StatisticSetting {
  std::string name;
  Aggregation aggregation = Aggregation::Max;
  bool client_postable = true;
};

struct TitleSettings {
  std::string title_id = "NXC01";
  std::string default_country_code = "US";
  bool allow_duplicate_display_names = false;
  bool show_display_name = true;
  bool show_locations = true;
  bool show_statistics = true;
  int session_ticket_hours = 24;
  // 0 means no limit.
  int logins_per_minute_per_address = 120;
  int requests_per_minute_per_player = 1200;
  std::map<std::string, StatisticSetting, std::less<>> statistics;

  const StatisticSetting* statistic(std::string_view name) const;

  // TitleId "NXC01" with "HighScore" and "HighScore1" to "HighScore3", all Max and postable.
  static TitleSettings defaults();
};

// The value combined from the stored one (if any) and a posted one.
std::int32_t aggregate(Aggregation aggregation, const std::int32_t* stored, std::int32_t posted);

// A failure names the key that is wrong ("Statistics[3].Aggregation").
wire::Parsed<TitleSettings> parse_title_settings(std::string_view text);
// As above; a file that cannot be read fails at "file".
wire::Parsed<TitleSettings> load_title_settings(const std::filesystem::path& file);

}  // namespace backend
