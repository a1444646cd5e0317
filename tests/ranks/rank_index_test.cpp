/*
 * Checks RankIndex in two ways: long seeded runs of mixed operations compared step by step with a
 * ReferenceBoard, and small boards whose expected answers are written out by hand. In a model run
 * each write goes to both boards, and each read must give the same answer from both; structure and
 * full content are compared at intervals and again at the end. The window and range tables share a
 * ten-player fixture in which a player's id equals its position. The remaining tests cover tie
 * order, clearing, build order and memory per entry.
 */
#include "backend/ranks/rank_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/ranks/reference_board.hpp"

namespace backend::ranks {
namespace {

using testing_support::ReferenceBoard;

// How the writes of a run pick their values.
enum class Pattern {
  Random,     // any value from the domain
  Climbing,   // newcomers enter at 0, then scores only rise: appends at the bottom
  NewLeader,  // every write tops the board: inserts at the front
};

struct ModelCase {
  const char* name;
  RankIndex::Shape shape;
  Pattern pattern;
  std::int64_t players;  // player ids drawn from [0, players)
  std::int32_t values;   // values drawn from [0, values); small domains make ties common
  int ops;
  int erase_percent_first_half;
  int erase_percent_second_half;  // a high share drains the board through merges
  std::uint64_t seed;
};

class RankIndexModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(RankIndexModelTest, EveryReadMatchesTheReferenceBoard) {
  const ModelCase& c = GetParam();
  RankIndex index(c.shape);
  ReferenceBoard reference;
  std::mt19937_64 rng(c.seed);
  // Gives a number in [0, n), or 0 without a draw when n is 0. The Climbing and NewLeader cases
  // set values to 0, so this guard keeps them from a modulo by zero.
  const auto pick = [&](std::uint64_t n) { return n == 0 ? 0 : rng() % n; };
  std::uint64_t sequence = 0;
  std::int32_t leader_value = 0;
  std::size_t largest = 0;

  for (int op = 0; op < c.ops; ++op) {
    SCOPED_TRACE("op " + std::to_string(op));
    const int erase_percent = op < c.ops / 2 ? c.erase_percent_first_half : c.erase_percent_second_half;
    const auto player = static_cast<std::int64_t>(pick(static_cast<std::uint64_t>(c.players)));
    // One roll picks the operation from stacked bands. With 10 percent erases, 0-9 erases, 10-54
    // writes, 55-64 asks rank, 65-74 find, 75-89 range and 90-99 around. A higher erase share
    // pushes the later bands past 99: at 50, rolls 95-99 ask rank, and find, range and around are
    // not drawn.
    const auto roll = static_cast<int>(pick(100));
    if (roll < erase_percent) {
      ASSERT_EQ(index.erase(player), reference.erase(player));
    } else if (roll < erase_percent + 45) {
      std::int32_t value = static_cast<std::int32_t>(pick(static_cast<std::uint64_t>(c.values)));
      // Climbing adds 0 to 2 to the held value, so some writes repeat a value with a new sequence
      // number and must still move the player within its tie.
      const auto held = reference.find(player);
      if (c.pattern == Pattern::Climbing) value = held ? held->value + static_cast<std::int32_t>(pick(3)) : 0;
      if (c.pattern == Pattern::NewLeader) value = ++leader_value;
      // Some writes share a sequence number (a bulk load does), so the player id must break the tie.
      const std::uint64_t reached =
          pick(10) == 0 && sequence > 0 ? sequence - pick(std::min<std::uint64_t>(sequence, 5)) : ++sequence;
      // With sequence at 9, a shared write takes 5 to 9 and leaves the counter alone; any other
      // write takes 10. The subtracted amount stays below sequence, so reached is at least 1.
      index.upsert(player, value, reached);
      reference.upsert(player, value, reached);
    } else if (roll < erase_percent + 55) {
      ASSERT_EQ(index.rank(player), reference.rank(player));
    } else if (roll < erase_percent + 65) {
      ASSERT_EQ(index.find(player), reference.find(player));
    } else if (roll < erase_percent + 80) {
      // Starts go up to size + 2, so some ranges begin at or past the end and must come back
      // empty.
      const std::size_t start = pick(reference.size() + 3);
      const std::size_t count = pick(40);
      ASSERT_EQ(index.range(start, count), reference.range(start, count))
          << "start " << start << " count " << count;
    } else {
      const std::size_t count = pick(25);
      ASSERT_EQ(index.around(player, count), reference.around(player, count)) << "player " << player;
    }
    ASSERT_EQ(index.size(), reference.size());
    largest = std::max(largest, reference.size());
    // Both periodic checks walk the whole board, so they run at intervals; op 0 is included.
    if (op % 97 == 0) {
      ASSERT_EQ(index.check_structure(), "");
    }
    if (op % 997 == 0) {
      ASSERT_EQ(index.range(0, index.size()), reference.all());
    }
  }
  ASSERT_EQ(index.check_structure(), "");
  EXPECT_EQ(index.range(0, index.size()), reference.all());
  // Goes through the whole id domain, so absent players are compared too, not just those on the
  // board.
  for (std::int64_t player = 0; player < c.players; ++player)
    ASSERT_EQ(index.rank(player), reference.rank(player));
  // The run must have grown the board well past one node, or it tested little.
  EXPECT_GT(largest, 4 * static_cast<std::size_t>(c.shape.leaf_entries));
}

// Small nodes fill after a few entries, so a modest board already spans many of them. kFull keeps
// the default values of Shape.
constexpr RankIndex::Shape kTiny{4, 4};
constexpr RankIndex::Shape kSmall{6, 5};
constexpr RankIndex::Shape kFull{};

// The last number of a row seeds the generator, so a failing run can be repeated.
// TinyNodesGrowThenDrain erases 2 percent in its first 10000 ops and 50 percent in the rest.
const ModelCase kModelCases[] = {
    {"TinyNodesManyTies", kTiny, Pattern::Random, 400, 4, 20000, 10, 10, 1},
    {"TinyNodesWideValues", kTiny, Pattern::Random, 2000, 1000, 20000, 10, 10, 2},
    {"TinyNodesGrowThenDrain", kTiny, Pattern::Random, 1500, 6, 20000, 2, 50, 3},
    {"OddNodesClimbingScores", kSmall, Pattern::Climbing, 1000, 0, 20000, 5, 20, 4},
    {"TinyNodesNewLeaders", kTiny, Pattern::NewLeader, 800, 0, 20000, 5, 40, 5},
    {"FullNodesManyTies", kFull, Pattern::Random, 3000, 8, 20000, 8, 30, 6},
    {"FullNodesClimbingScores", kFull, Pattern::Climbing, 3000, 0, 20000, 2, 25, 7},
};

INSTANTIATE_TEST_SUITE_P(Runs, RankIndexModelTest, ::testing::ValuesIn(kModelCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

std::vector<std::int64_t> players_of(const std::vector<Entry>& entries) {
  std::vector<std::int64_t> out;
  for (const Entry& e : entries) out.push_back(e.player);
  return out;
}

TEST(RankIndexTest, TiesRankByWhoReachedTheValueFirstThenByPlayer) {
  RankIndex index;
  index.upsert(1, 50, 30);
  index.upsert(2, 50, 10);  // same value, reached earlier
  index.upsert(3, 60, 40);  // higher value beats any earlier write
  index.upsert(4, 50, 10);  // same value and sequence as 2: the lower id first
  // Written last, yet expected ahead of 2 and 4: with value and sequence equal the lower id wins,
  // and insertion order plays no part.
  index.upsert(0, 50, 10);
  EXPECT_EQ(players_of(index.range(0, 10)), (std::vector<std::int64_t>{3, 0, 2, 4, 1}));

  // Reaching the same value again by a later write moves the player behind the others.
  index.upsert(0, 50, 50);
  EXPECT_EQ(players_of(index.range(0, 10)), (std::vector<std::int64_t>{3, 2, 4, 1, 0}));
  EXPECT_EQ(index.rank(0), 4U);
  EXPECT_EQ(index.rank(3), 0U);
}

TEST(RankIndexTest, UpsertMovesAPlayerAndEraseRemovesIt) {
  RankIndex index;
  for (std::int64_t p = 0; p < 100; ++p)
    index.upsert(p, static_cast<std::int32_t>(p), static_cast<std::uint64_t>(p));
  // Player 10 stood at position 89, behind 99 down to 11. The size staying at 100 shows that its
  // old entry went away with the move.
  index.upsert(10, 1000, 200);
  EXPECT_EQ(index.rank(10), 0U);
  EXPECT_EQ(index.find(10), (Entry{10, 1000, 200}));
  EXPECT_EQ(index.size(), 100U);

  index.upsert(10, 1000, 200);  // the same write again changes nothing
  EXPECT_EQ(index.size(), 100U);
  EXPECT_EQ(index.rank(10), 0U);

  EXPECT_TRUE(index.erase(10));
  EXPECT_FALSE(index.erase(10));
  EXPECT_FALSE(index.rank(10).has_value());
  EXPECT_FALSE(index.find(10).has_value());
  EXPECT_EQ(index.rank(99), 0U);
  EXPECT_EQ(index.size(), 99U);
  EXPECT_EQ(index.check_structure(), "");
}

// A board of ten players 0..9 at positions 0..9.
class RankIndexWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values fall from 100 to 91, so player p sits at position p and the expected lists below read
    // as positions too.
    for (std::int64_t p = 0; p < 10; ++p) index_.upsert(p, static_cast<std::int32_t>(100 - p), 1);
  }
  RankIndex index_;
};

struct AroundCase {
  const char* name;
  std::int64_t player;
  std::size_t count;
  std::vector<std::int64_t> expected;
};

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class RankIndexAroundTest : public RankIndexWindowTest, public ::testing::WithParamInterface<AroundCase> {};

TEST_P(RankIndexAroundTest, WindowIsCentredAndShiftedToStayFull) {
  EXPECT_EQ(players_of(index_.around(GetParam().player, GetParam().count)), GetParam().expected);
}

// A window starts count / 2 above the player, then shifts to fit. Player 5 with count 4 starts at
// 5 - 2 = 3, giving two above and one below. Player 8 with count 5 would start at 6 and end past
// the board, so it starts at 5.
const AroundCase kAroundCases[] = {
    {"TopPlayer", 0, 5, {0, 1, 2, 3, 4}},
    {"NearTopShiftsDown", 1, 5, {0, 1, 2, 3, 4}},
    {"MiddleOddCount", 5, 5, {3, 4, 5, 6, 7}},
    {"MiddleEvenCountExtraAbove", 5, 4, {3, 4, 5, 6}},
    {"NearBottomShiftsUp", 8, 5, {5, 6, 7, 8, 9}},
    {"BottomPlayer", 9, 3, {7, 8, 9}},
    {"CountEqualsSize", 4, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"CountAboveSize", 7, 21, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"AbsentPlayerGetsTheTop", 42, 3, {0, 1, 2}},
    {"CountOneIsThePlayer", 6, 1, {6}},
    {"CountZero", 6, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Windows, RankIndexAroundTest, ::testing::ValuesIn(kAroundCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

struct RangeCase {
  const char* name;
  std::size_t start;
  std::size_t count;
  std::vector<std::int64_t> expected;
};

class RankIndexRangeTest : public RankIndexWindowTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RankIndexRangeTest, RangeIsClippedToTheBoard) {
  EXPECT_EQ(players_of(index_.range(GetParam().start, GetParam().count)), GetParam().expected);
}

// The two cases with the largest size_t catch a sum that wraps: 7 plus that maximum is 6, which
// would put the end of the range before its start.
const RangeCase kRangeCases[] = {
    {"Top", 0, 3, {0, 1, 2}},
    {"Inside", 4, 2, {4, 5}},
    {"RunsOffTheEnd", 8, 5, {8, 9}},
    {"StartsAtTheEnd", 10, 5, {}},
    {"StartsFarBeyond", std::numeric_limits<std::size_t>::max(), 5, {}},
    {"HugeCount", 7, std::numeric_limits<std::size_t>::max(), {7, 8, 9}},
    {"ZeroCount", 3, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Ranges, RankIndexRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(RankIndexTest, EmptyBoardAnswersNothing) {
  RankIndex index;
  EXPECT_TRUE(index.range(0, 10).empty());
  EXPECT_TRUE(index.around(1, 10).empty());
  EXPECT_FALSE(index.rank(1).has_value());
  EXPECT_FALSE(index.erase(1));
  EXPECT_EQ(index.check_structure(), "");
}

TEST(RankIndexTest, ClearEmptiesTheBoardForARebuild) {
  RankIndex index(kTiny);
  for (std::int64_t p = 0; p < 500; ++p) index.upsert(p, static_cast<std::int32_t>(p % 7), 1);
  index.clear();
  EXPECT_EQ(index.size(), 0U);
  EXPECT_FALSE(index.find(3).has_value());
  EXPECT_EQ(index.check_structure(), "");
  // Player 3 was on the board before the clear, so this must act as a first insert and not as a
  // move of a forgotten entry.
  index.upsert(3, 9, 2);
  EXPECT_EQ(index.rank(3), 0U);
}

// Builds in rank order and in reverse pack nodes at the edges; a rebuild from the store may
// come in either order, and the reads must not care.
TEST(RankIndexTest, BuildsInRankOrderAndReverseOrderStayExact) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "rank order");
    RankIndex index(kTiny);
    constexpr std::int64_t kPlayers = 3000;
    for (std::int64_t i = 0; i < kPlayers; ++i) {
      // Position 0 gets value 3000 and position 2999 gets 1. Counting up therefore adds each
      // newcomer at the bottom, counting down adds it at the top, and both end in the same board.
      const std::int64_t position = reverse ? kPlayers - 1 - i : i;
      index.upsert(position, static_cast<std::int32_t>(kPlayers - position), 1);
    }
    ASSERT_EQ(index.check_structure(), "");
    for (std::int64_t p = 0; p < kPlayers; p += 37) ASSERT_EQ(index.rank(p), static_cast<std::size_t>(p));
    EXPECT_EQ(players_of(index.around(kPlayers - 1, 3)),
              (std::vector<std::int64_t>{kPlayers - 3, kPlayers - 2, kPlayers - 1}));
  }
}

TEST(RankIndexTest, MemoryStaysUnderEightyBytesPerEntry) {
  RankIndex index;
  std::mt19937_64 rng(11);
  constexpr std::int64_t kPlayers = 200000;
  for (std::int64_t p = 0; p < kPlayers; ++p) {
    // The shift clears the top bit, so the id fits a non-negative int64. Ids spread over 63 bits
    // hardly ever collide, so nearly every call adds an entry.
    index.upsert(static_cast<std::int64_t>(rng() >> 1U), static_cast<std::int32_t>(rng() % 5000),
                 static_cast<std::uint64_t>(p));
  }
  EXPECT_LT(index.memory_bytes() / index.size(), 80U) << index.memory_bytes() << " bytes";
}

}  // namespace
}  // namespace backend::ranks
