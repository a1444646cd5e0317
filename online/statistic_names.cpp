/*
 * Finds the country statistic by exclusion, so an empty or misspelled name also counts as one.
 */
#include "online/statistic_names.hpp"

#include <algorithm>

namespace online {

bool IsCountryStatistic(std::string_view name) {
  return std::find(stats::kFixedNames.begin(), stats::kFixedNames.end(), name) == stats::kFixedNames.end();
}

}  // namespace online
