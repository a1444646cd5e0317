// The country of a client address, from a MaxMind country database. The login operation asks
// it for the country to record; without a database the title's default country is used.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace backend::geo {

struct Country {
  std::string code;                      // "DE"
  std::optional<std::string> continent;  // "EU"
};

class CountryLocator {
 public:
  // Throws std::runtime_error naming the file when it is no readable database.
  explicit CountryLocator(const std::filesystem::path& file);
  ~CountryLocator();
  CountryLocator(const CountryLocator&) = delete;
  CountryLocator& operator=(const CountryLocator&) = delete;

  // Thread-safe. Empty for an address the database does not know or a malformed one.
  std::optional<Country> locate(std::string_view address) const;

 private:
  struct Database;
  std::unique_ptr<Database> db_;
};

}  // namespace backend::geo
