// What the display-name key costs: reading a typed name (NFC, trim, checks, case fold,
// confusables skeleton) once per claim, and the start-up build of the key index from stored
// names (the key of each, then its place in the index), timed at 100,000 names; the million's
// start is ten times that.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backend/names/display_name.hpp"
#include "backend/names/name_keys.hpp"

namespace {

using backend::names::NameKeys;

// Names of the shapes players type: plain Latin, accented, mixed case, other scripts.
const std::vector<std::string>& sample_names() {
  static const std::vector<std::string> names = {"Champion",
                                                 "xXSniperXx",
                                                 "Zo\xC3\xAB M\xC3\xBCller",
                                                 "Cha\xCC\x81mpion",
                                                 "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
                                                 "\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xA7",
                                                 "player_123456",
                                                 "TheQuickBrownFoxJumps"};
  return names;
}

void BM_ReadTypedName(benchmark::State& state) {
  const auto& names = sample_names();
  std::size_t i = 0;
  for (auto _ : state) {
    auto read = backend::names::read_display_name(names[i++ % names.size()]);
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ReadTypedName);

void BM_ReserveAndSettle(benchmark::State& state) {
  NameKeys keys;
  for (std::int64_t p = 0; p < 100'000; ++p) keys.add_stored(p, "key" + std::to_string(p));
  std::string key = backend::names::stored_name_key("Champion");
  for (auto _ : state) {
    benchmark::DoNotOptimize(keys.reserve(-1, key));
    keys.settle(-1, key);
  }
}
BENCHMARK(BM_ReserveAndSettle);

// Stored names as the start reads them: distinct, a mix of the sample shapes.
std::vector<std::string> stored_names(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  const auto& samples = sample_names();
  for (std::size_t i = 0; i < count; ++i) names.push_back(samples[i % samples.size()] + std::to_string(i));
  return names;
}

void BM_BuildIndexAtStart(benchmark::State& state) {
  std::vector<std::string> names = stored_names(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    NameKeys keys;
    for (std::size_t i = 0; i < names.size(); ++i) {
      keys.add_stored(static_cast<std::int64_t>(i), backend::names::stored_name_key(names[i]));
    }
    benchmark::DoNotOptimize(keys.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildIndexAtStart)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
