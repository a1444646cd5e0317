// libFuzzer target for the title file reader (backend::parse_title_settings). Beyond what
// AddressSanitizer and UBSan catch: a refused file names the key that is wrong, and an
// accepted one holds statistic entries keyed by their own names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "backend/title/title_settings.hpp"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "title file property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const wire::Parsed<backend::TitleSettings> parsed = backend::parse_title_settings(text);
  if (!parsed) {
    require(!parsed.error().field.empty(), "a refused title file names no key");
    return 0;
  }
  for (const auto& [name, setting] : parsed->statistics) {
    require(name == setting.name, "a statistic is filed under another name");
    require(parsed->statistic(name) == &setting, "a statistic cannot be found by its name");
  }
  return 0;
}
