// libFuzzer target for the preferences file reader (engine::FilePreferences::decode). Beyond
// what AddressSanitizer and UBSan catch: a refused text says why, and the values of an accepted
// one survive a save (encoded again, they read back as the same values).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/file_preferences.hpp"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "preferences file property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto values = engine::FilePreferences::decode(text, why);
  if (!values) {
    require(!why.empty(), "a refused file says nothing about why");
    return 0;
  }
  const std::string encoded = engine::FilePreferences::encode(*values);
  std::string why_again;
  const auto again = engine::FilePreferences::decode(encoded, why_again);
  require(again && *again == *values, "encoded values do not read back as themselves");
  return 0;
}
