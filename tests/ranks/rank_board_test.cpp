/*
 * Checks that RankBoard keeps one RankIndex per statistic name and that reads on one thread never
 * see a write on another half done. Access goes through callbacks: read passes a pointer that is
 * null for an unknown name, while write passes a reference and creates the name if needed. The
 * threaded test prepares its operations beforehand and gives each scripted statistic a single
 * writer. After the join it replays the same scripts into a ReferenceBoard, so the final content
 * has exactly one right answer.
 */
#include "backend/ranks/rank_board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/ranks/reference_board.hpp"

namespace backend::ranks {
namespace {

using testing_support::ReferenceBoard;

TEST(RankBoardTest, ReadingAnAbsentStatisticSeesNullAndCreatesNothing) {
  RankBoard board;
  const bool saw_null = board.read("HighScore", [](const RankIndex* index) { return index == nullptr; });
  EXPECT_TRUE(saw_null);
  EXPECT_EQ(board.statistic_count(), 0U);
}

TEST(RankBoardTest, IndexReadAndWriteReachTheSameBoardWhichStaysPut) {
  RankBoard board;
  RankIndex* first = &board.index("HighScore");
  first->upsert(7, 10, 1);
  // Two hundred more names make the container grow; the address taken before must still be the
  // board's afterwards. The count is then 1 + 200 = 201.
  for (int i = 0; i < 200; ++i) board.index("Country" + std::to_string(i));
  EXPECT_EQ(&board.index("HighScore"), first);
  EXPECT_EQ(board.statistic_count(), 201U);

  const std::size_t size_after = board.write("HighScore", [&](RankIndex& index) {
    EXPECT_EQ(&index, first);
    index.upsert(8, 20, 2);
    return index.size();
  });
  EXPECT_EQ(size_after, 2U);
  // Player 8 holds 20 against 10 for player 7, so player 7 has moved from position 0 to 1.
  const auto rank = board.read(
      "HighScore", [](const RankIndex* index) { return index != nullptr ? index->rank(7) : std::nullopt; });
  EXPECT_EQ(rank, 1U);
}

TEST(RankBoardTest, WriteCreatesTheStatistic) {
  RankBoard board;
  board.write("Norway", [](RankIndex& index) { index.upsert(1, 5, 1); });
  EXPECT_EQ(board.statistic_count(), 1U);
  EXPECT_EQ(board.read("Norway", [](const RankIndex* index) { return index != nullptr ? index->size() : 0; }),
            1U);
}

struct Op {
  bool erase;
  std::int64_t player;
  std::int32_t value;
  std::uint64_t reached;
};

// About one op in ten erases, and 800 players over 40 values make ties common. Braced initialisers
// are evaluated left to right, so a seed repeats its script exactly; reached is i + 1, so no two
// ops of a script share it.
std::vector<Op> script(std::uint64_t seed, int count) {
  std::mt19937_64 rng(seed);
  std::vector<Op> ops;
  for (int i = 0; i < count; ++i) {
    ops.push_back({rng() % 10 == 0, static_cast<std::int64_t>(rng() % 800),
                   static_cast<std::int32_t>(rng() % 40), static_cast<std::uint64_t>(i + 1)});
  }
  return ops;
}

// What a reader may rely on whatever the writers do: a board it reads is never half-changed.
bool consistent(const RankIndex& index) {
  const auto all = index.range(0, index.size());
  if (all.size() != index.size()) return false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Strict order between neighbours also rules out the same entry appearing twice.
    if (i > 0 && !ranks_before(all[i - 1], all[i])) return false;
    // The lookups by player run at positions 0, 41, 82 and so on, which keeps a single read cheap.
    if (i % 41 != 0) continue;
    if (index.rank(all[i].player) != i || index.find(all[i].player) != all[i]) return false;
    const auto window = index.around(all[i].player, 21);
    if (window.size() != std::min<std::size_t>(21, all.size())) return false;
    if (std::find(window.begin(), window.end(), all[i]) == window.end()) return false;
  }
  return true;
}

TEST(RankBoardTest, ConcurrentReadersSeeWholeBoardsAndWritersEndExact) {
  RankBoard board;
  const std::vector<std::string> statistics{"HighScore", "Japan"};
  const std::vector<std::vector<Op>> scripts{script(21, 6000), script(22, 6000)};
  constexpr int kNewStatistics = 60;

  // Three writers: one per scripted statistic and one that adds names. The count is complete
  // before any thread starts, so a reader cannot see zero early.
  std::atomic<int> writers_left{static_cast<int>(statistics.size()) + 1};
  std::atomic<int> inconsistent{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> threads;
  for (std::size_t s = 0; s < statistics.size(); ++s) {
    threads.emplace_back([&, s] {
      for (const Op& op : scripts[s]) {
        board.write(statistics[s], [&](RankIndex& index) {
          if (op.erase) {
            index.erase(op.player);
          } else {
            index.upsert(op.player, op.value, op.reached);
          }
        });
      }
      --writers_left;
    });
  }
  // Statistics appear while others are read and written.
  threads.emplace_back([&] {
    for (int i = 0; i < kNewStatistics; ++i) {
      board.write("New" + std::to_string(i), [&](RankIndex& index) { index.upsert(i, i, 1); });
    }
    --writers_left;
  });
  for (int r = 0; r < 4; ++r) {
    threads.emplace_back([&, r] {
      std::uint64_t turn = static_cast<std::uint64_t>(r);
      // The body runs before writers_left is tested, so a reader checks something even if the
      // writers have already finished.
      do {
        // From turn 0 the names run HighScore, Japan, New2, Japan, HighScore, New5. A New name may
        // not exist yet, which is why null counts as a good read.
        const std::string name = turn % 3 == 2 ? "New" + std::to_string(turn % kNewStatistics)
                                               : statistics[turn % statistics.size()];
        const bool ok =
            board.read(name, [](const RankIndex* index) { return index == nullptr || consistent(*index); });
        if (!ok) ++inconsistent;
        ++reads;
        ++turn;
      } while (writers_left.load() > 0);
    });
  }
  for (auto& t : threads) t.join();

  EXPECT_EQ(inconsistent.load(), 0) << "of " << reads.load() << " reads";
  EXPECT_EQ(board.statistic_count(), statistics.size() + kNewStatistics);
  for (std::size_t s = 0; s < statistics.size(); ++s) {
    ReferenceBoard reference;
    for (const Op& op : scripts[s]) {
      if (op.erase) {
        reference.erase(op.player);
      } else {
        reference.upsert(op.player, op.value, op.reached);
      }
    }
    board.read(statistics[s], [&](const RankIndex* index) {
      ASSERT_NE(index, nullptr);
      EXPECT_EQ(index->check_structure(), "");
      EXPECT_EQ(index->range(0, index->size()), reference.all());
    });
  }
  for (int i = 0; i < kNewStatistics; ++i) {
    const auto entry = board.read("New" + std::to_string(i), [&](const RankIndex* index) {
      return index != nullptr ? index->find(i) : std::nullopt;
    });
    EXPECT_EQ(entry, (Entry{i, i, 1}));
  }
}

}  // namespace
}  // namespace backend::ranks
