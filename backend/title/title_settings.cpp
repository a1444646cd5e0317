/*
 * Turns the text of a title file into checked TitleSettings and answers the lookups and arithmetic
 * that depend on them. Loading a file reads it whole and hands the text to the parser, which walks
 * the keys through one FieldReader and nested readers for the inner objects. A nested reader's
 * error is copied to the outer reader, whose state decides at the end whether the caller gets the
 * settings or the error. A partly filled title is therefore never returned.
 */
#include "backend/title/title_settings.hpp"

#include <fstream>
#include <limits>
#include <sstream>

#include "wire/json_fields.hpp"

namespace backend {
namespace {

using nlohmann::json;

// The match is exact and case-sensitive: "max" gives nullopt, which the parser reports as an error
// rather than falling back to a default.
std::optional<Aggregation> aggregation_named(std::string_view name) {
  if (name == "Last") return Aggregation::Last;
  if (name == "Min") return Aggregation::Min;
  if (name == "Max") return Aggregation::Max;
  if (name == "Sum") return Aggregation::Sum;
  return std::nullopt;
}

// Checks the form only: "ZZ" passes, "us" and "USA" do not.
bool is_country_code(std::string_view code) {
  return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

// Zero passes because it means no limit. The value is stored even after a failure, which does no
// harm since the parser then returns the error and drops the title.
void read_limit(wire::FieldReader& reader, std::string_view name, int& out) {
  std::int32_t value = out;
  reader.int32(name, value, false);
  if (reader.ok() && value < 0) reader.fail(name, "must not be negative");
  out = value;
}

}  // namespace

// The map's std::less<> lets find take the string_view without building a string. The pointer
// refers into the map, so it lasts only as long as that entry does.
const StatisticSetting* TitleSettings::statistic(std::string_view name) const {
  auto it = statistics.find(name);
  return it == statistics.end() ? nullptr : &it->second;
}

TitleSettings TitleSettings::defaults() {
  TitleSettings title;
  for (const char* name : {"HighScore", "HighScore1", "HighScore2", "HighScore3"}) {
    title.statistics.emplace(name, StatisticSetting{name, Aggregation::Max, true});
  }
  return title;
}

std::int32_t aggregate(Aggregation aggregation, const std::int32_t* stored, std::int32_t posted) {
  if (stored == nullptr) return posted;
  switch (aggregation) {
    case Aggregation::Last:
      return posted;
    case Aggregation::Min:
      return std::min(*stored, posted);
    case Aggregation::Max:
      return std::max(*stored, posted);
    case Aggregation::Sum: {
      // Saturates: a sum that leaves 32 bits stays at the nearest end rather than wrapping.
      std::int64_t sum = std::int64_t{*stored} + posted;
      // The addition above is done in 64 bits, so it cannot overflow before this clamp: 2147483000
      // + 1000 gives 2147484000, stored as 2147483647.
      sum = std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
      return static_cast<std::int32_t>(sum);
    }
  }
  return posted;
}

wire::Parsed<TitleSettings> parse_title_settings(std::string_view text) {
  wire::Parsed<json> document = wire::parse_json_text(text);
  if (!document) return wire::FieldError{"file", "is not valid JSON"};
  // Starts from the member initialisers, not from defaults(), so the statistics map is empty and
  // the file's list is the whole set.
  TitleSettings title;
  wire::FieldReader reader(*document, "");
  reader.string("TitleId", title.title_id, true);
  if (reader.ok() && title.title_id.empty()) reader.fail("TitleId", "must not be empty");
  reader.string("DefaultCountryCode", title.default_country_code, false);
  if (reader.ok() && !is_country_code(title.default_country_code)) {
    reader.fail("DefaultCountryCode", "must be two capital letters");
  }
  reader.boolean("AllowDuplicateDisplayNames", title.allow_duplicate_display_names);
  if (const json* options = reader.field("ClientProfileOptions"); options != nullptr && reader.ok()) {
    wire::FieldReader inner(*options, "ClientProfileOptions");
    inner.boolean("ShowDisplayName", title.show_display_name);
    inner.boolean("ShowLocations", title.show_locations);
    inner.boolean("ShowStatistics", title.show_statistics);
    if (!inner.ok()) reader.fail(*inner.error());
  }
  std::int32_t hours = title.session_ticket_hours;
  reader.int32("SessionTicketHours", hours, false);
  // Unlike the rate limits, zero is refused here.
  if (reader.ok() && hours <= 0) reader.fail("SessionTicketHours", "must be positive");
  title.session_ticket_hours = hours;
  if (const json* limits = reader.field("RateLimits"); limits != nullptr && reader.ok()) {
    wire::FieldReader inner(*limits, "RateLimits");
    read_limit(inner, "LoginsPerMinutePerAddress", title.logins_per_minute_per_address);
    read_limit(inner, "RequestsPerMinutePerPlayer", title.requests_per_minute_per_player);
    if (!inner.ok()) reader.fail(*inner.error());
  }
  const json* statistics = reader.field("Statistics");
  // The null check must precede the two uses of the pointer below; each is guarded by reader.ok(),
  // which this failure turns false. An empty list is accepted.
  if (reader.ok() && statistics == nullptr) reader.fail("Statistics", "is required");
  if (reader.ok() && !statistics->is_array()) reader.fail("Statistics", "must be a list");
  for (std::size_t i = 0; reader.ok() && i < statistics->size(); ++i) {
    std::string path = wire::element_path("Statistics", i);
    wire::FieldReader inner((*statistics)[i], path);
    StatisticSetting setting;
    std::string aggregation = "Max";
    inner.string("Name", setting.name, true);
    if (inner.ok() && setting.name.empty()) inner.fail("Name", "must not be empty");
    inner.string("Aggregation", aggregation, false);
    if (inner.ok()) {
      if (auto named = aggregation_named(aggregation)) {
        setting.aggregation = *named;
      } else {
        inner.fail("Aggregation", "must be one of Last, Min, Max, Sum");
      }
    }
    inner.boolean("ClientPostable", setting.client_postable);
    // Checked before the emplace, which would otherwise keep the first entry and silently drop the
    // second.
    if (inner.ok() && title.statistics.count(setting.name) != 0) inner.fail("Name", "is listed twice");
    if (!inner.ok()) {
      reader.fail(*inner.error());
      break;
    }
    // A copy for the key, because the setting that holds the name is moved into the map in the
    // same call.
    std::string name = setting.name;
    title.statistics.emplace(std::move(name), std::move(setting));
  }
  if (!reader.ok()) return *reader.error();
  return title;
}

wire::Parsed<TitleSettings> load_title_settings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return wire::FieldError{"file", "cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return wire::FieldError{"file", "cannot be read"};
  return parse_title_settings(text.str());
}

}  // namespace backend
