/*
 * Looks up an address in a memory-mapped MaxMind database that stays open for the locator's life.
 * Each lookup finds the record once, then text_at reads single fields from it by path; a missing
 * field or a failed lookup becomes an empty optional, not an exception.
 */
#include "backend/geo/country_locator.hpp"

#include <maxminddb.h>

#include <stdexcept>

namespace backend::geo {
namespace {

std::optional<std::string> text_at(MMDB_lookup_result_s& result, const char* const* path) {
  MMDB_entry_data_s data{};
  if (MMDB_aget_value(&result.entry, &data, path) != MMDB_SUCCESS || !data.has_data ||
      data.type != MMDB_DATA_TYPE_UTF8_STRING) {
    return std::nullopt;
  }
  // The string points into the database and has no terminating null, so its length must come from
  // data_size.
  return std::string(data.utf8_string, data.data_size);
}

}  // namespace

struct CountryLocator::Database {
  MMDB_s mmdb{};
};

CountryLocator::CountryLocator(const std::filesystem::path& file) : db_(std::make_unique<Database>()) {
  int status = MMDB_open(file.c_str(), MMDB_MODE_MMAP, &db_->mmdb);
  if (status != MMDB_SUCCESS) {
    throw std::runtime_error("geoip database " + file.string() + ": " + MMDB_strerror(status));
  }
}

// Does not run when the constructor throws, so only a successfully opened database is closed here.
CountryLocator::~CountryLocator() { MMDB_close(&db_->mmdb); }

std::optional<Country> CountryLocator::locate(std::string_view address) const {
  // The library wants a null-terminated string, which a string_view does not promise.
  std::string text(address);
  int gai_error = 0;
  int mmdb_error = 0;
  MMDB_lookup_result_s result = MMDB_lookup_string(&db_->mmdb, text.c_str(), &gai_error, &mmdb_error);
  if (gai_error != 0 || mmdb_error != MMDB_SUCCESS || !result.found_entry) return std::nullopt;
  static const char* const kCountry[] = {"country", "iso_code", nullptr};
  static const char* const kRegistered[] = {"registered_country", "iso_code", nullptr};
  static const char* const kContinent[] = {"continent", "code", nullptr};
  std::optional<std::string> code = text_at(result, kCountry);
  // Some records carry no country, only the one where the network is registered.
  if (!code) code = text_at(result, kRegistered);
  if (!code || code->size() != 2) return std::nullopt;
  return Country{*code, text_at(result, kContinent)};
}

}  // namespace backend::geo
