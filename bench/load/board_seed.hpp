// A seeded board for the benchmarks: N players (accounts with display names and countries,
// the three table entries, the best total and the country statistic) written straight into a
// fresh store folder through the store's own write statements. load-server serves one over
// HTTP; the menu benchmarks open one in the embedded backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_load {

struct BoardSeed {
  // The server's data folder; its store and secret are made here.
  std::filesystem::path data_dir;
  std::int64_t players = 1'000'000;
  // The title the accounts belong to (the title file's TitleId).
  std::string title_id;
  std::uint64_t seed = 1;
};

struct SeededBoard {
  // Index into countries::kCountryTable, by player number - 1.
  std::vector<std::size_t> country;
};

SeededBoard seed_board(const BoardSeed& board);

// The login key and the account identifier of seeded player `player` (numbered from 1).
std::string seeded_custom_id(std::int64_t player);
std::string seeded_play_fab_id(std::int64_t player);

}  // namespace bench_load
