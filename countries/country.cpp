/*
 * Builds the shared country maps: code to name once from the country table, the reverse map and
 * the flags whenever a Country is created.
 */
#include "countries/country.hpp"

#include <string>
#include <utility>

#include "countries/country_table.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

namespace {

countries::OrderedMap<std::string> make_code_to_name() {
  countries::OrderedMap<std::string> map;
  for (const countries::CountryRow& row : countries::kCountryTable) {
    map.add(std::string(row.code), std::string(row.name));
  }
  return map;
}

}  // namespace

countries::OrderedMap<platform::Sprite> Country::flags;
const countries::OrderedMap<std::string> Country::countryCodesMapping = make_code_to_name();
countries::OrderedMap<std::string> Country::countryCodesMappingReverse;

void Country::on_created() {
  countries::OrderedMap<std::string> reverse;
  // If two codes shared a name, the reverse map would keep the code that comes first in the table.
  for (const auto& [code, name] : countryCodesMapping) reverse.add(name, code);
  countryCodesMappingReverse = std::move(reverse);

  countries::OrderedMap<platform::Sprite> by_code;
  for (const platform::Sprite& flag : flagss) {
    // A second picture under the same name could only shadow the first; keep the first.
    if (!by_code.add(flag.name, flag))
      platform::log().warning("duplicate flag sprite '" + flag.name + "' ignored");
  }
  // Replaces the shared map whole, so flags from an earlier object do not linger; pointers into
  // the old map must not be kept across this.
  flags = std::move(by_code);
}
