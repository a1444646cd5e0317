// The rows the store hands to the operations: an account, one statistic, one location.
// Times are Unix milliseconds; player ids are the accounts' row ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace backend::store {

struct AccountRow {
  std::int64_t id = 0;
  std::string play_fab_id;
  std::optional<std::string> display_name;
  std::int64_t created_ms = 0;
  std::int64_t first_login_ms = 0;
  std::int64_t last_login_ms = 0;
};

struct StatisticRow {
  std::string name;
  std::int32_t value = 0;
  std::uint64_t reached = 0;
  std::uint32_t version = 0;
};

struct LocationRow {
  std::string country;
  std::optional<std::string> continent;
  std::int64_t seen_ms = 0;
};

}  // namespace backend::store
