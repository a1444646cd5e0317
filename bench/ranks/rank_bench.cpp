// Rank index costs at a small and a large board: rank, around-player, top-100, moves, builds,
// and the memory each entry takes. Players are queried in shuffled order, so the large board
// pays main-memory latency on every read, as a server would; the "HotSet" variants cycle over
// 1,024 players to show the tree's own cost with the touched nodes in cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "backend/ranks/rank_index.hpp"

namespace {

using backend::ranks::RankIndex;

constexpr std::int32_t kValues = 5000;

struct Board {
  RankIndex index;
  std::vector<std::int64_t> players;  // shuffled: the query order
  std::uint64_t sequence = 0;
};

std::vector<std::int64_t> shuffled_players(std::size_t n, std::uint64_t seed) {
  std::vector<std::int64_t> players(n);
  std::iota(players.begin(), players.end(), std::int64_t{1});
  std::shuffle(players.begin(), players.end(), std::mt19937_64(seed));
  return players;
}

// Players with sequential ids (as accounts get them), written in random order with random scores.
void fill(RankIndex& index, const std::vector<std::int64_t>& players, std::uint64_t& sequence,
          std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (const std::int64_t p : players)
    index.upsert(p, static_cast<std::int32_t>(rng() % kValues), ++sequence);
}

Board& board(std::size_t n) {
  static std::map<std::size_t, std::unique_ptr<Board>> boards;
  auto& slot = boards[n];
  if (!slot) {
    slot = std::make_unique<Board>();
    fill(slot->index, shuffled_players(n, 1), slot->sequence, 2);
    slot->players = shuffled_players(n, 3);
  }
  return *slot;
}

template <class Read>
void read_loop(benchmark::State& state, std::size_t distinct, Read read) {
  Board& b = board(static_cast<std::size_t>(state.range(0)));
  const std::size_t cycle = std::min(distinct, b.players.size());
  std::size_t i = 0;
  for (auto _ : state) {
    read(b.index, b.players[i]);
    if (++i == cycle) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Rank(benchmark::State& state) {
  read_loop(state, SIZE_MAX,
            [](const RankIndex& index, std::int64_t p) { benchmark::DoNotOptimize(index.rank(p)); });
}

void BM_Around10(benchmark::State& state) {
  read_loop(state, SIZE_MAX,
            [](const RankIndex& index, std::int64_t p) { benchmark::DoNotOptimize(index.around(p, 10)); });
}

// The player-table lookup alone: the floor under every read above.
void BM_Find(benchmark::State& state) {
  read_loop(state, SIZE_MAX,
            [](const RankIndex& index, std::int64_t p) { benchmark::DoNotOptimize(index.find(p)); });
}

void BM_RankHotSet(benchmark::State& state) {
  read_loop(state, 1024,
            [](const RankIndex& index, std::int64_t p) { benchmark::DoNotOptimize(index.rank(p)); });
}

void BM_Around10HotSet(benchmark::State& state) {
  read_loop(state, 1024,
            [](const RankIndex& index, std::int64_t p) { benchmark::DoNotOptimize(index.around(p, 10)); });
}

void BM_Top100(benchmark::State& state) {
  Board& b = board(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(b.index.range(0, 100));
}

// A posted score that changes: the player moves to its new place (erase and insert).
void BM_UpsertMove(benchmark::State& state) {
  Board& b = board(static_cast<std::size_t>(state.range(0)));
  std::mt19937_64 rng(4);
  std::size_t i = 0;
  for (auto _ : state) {
    b.index.upsert(b.players[i], static_cast<std::int32_t>(rng() % kValues), ++b.sequence);
    if (++i == b.players.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The rebuild at start: n new players in random rank order, then in rank order.
void build(benchmark::State& state, bool rank_order) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto players = shuffled_players(n, 5);
  std::size_t bytes = 0;
  for (auto _ : state) {
    RankIndex index;
    index.reserve(n);
    std::uint64_t sequence = 0;
    if (rank_order) {
      for (std::size_t i = 0; i < n; ++i)
        index.upsert(players[i], static_cast<std::int32_t>(n - i), ++sequence);
    } else {
      fill(index, players, sequence, 6);
    }
    bytes = index.memory_bytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
  state.counters["bytes_per_entry"] = static_cast<double>(bytes) / static_cast<double>(n);
}

void BM_BuildRandomOrder(benchmark::State& state) { build(state, false); }
void BM_BuildRankOrder(benchmark::State& state) { build(state, true); }

// Memory of the boards the reads above ran on (grown without reserve()).
void BM_MemoryPerEntry(benchmark::State& state) {
  Board& b = board(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(b.index.memory_bytes());
  state.counters["bytes_per_entry"] =
      static_cast<double>(b.index.memory_bytes()) / static_cast<double>(b.index.size());
}

constexpr std::int64_t kSmall = 10'000;
constexpr std::int64_t kLarge = 1'000'000;

BENCHMARK(BM_Rank)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Around10)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Find)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_RankHotSet)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Around10HotSet)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Top100)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_UpsertMove)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_BuildRandomOrder)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRankOrder)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerEntry)->Arg(kSmall)->Arg(kLarge);

}  // namespace

BENCHMARK_MAIN();
