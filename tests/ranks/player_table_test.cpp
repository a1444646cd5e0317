/*
 * Drives PlayerTable through long random runs of assign and take, and checks its answers and size
 * after each step against a std::unordered_map given the same changes. Each case sets the ids, the
 * room reserved at first, the share of removals and the seed, so a failing run can be repeated
 * exactly. A separate test checks that clear empties the table and leaves it usable.
 */
#include "backend/ranks/player_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace backend::ranks {
namespace {

struct TableCase {
  const char* name;
  std::vector<std::int64_t> keys;  // the ids the run draws from
  std::size_t reserve;
  // Chance in 100 that a step takes a key out; the other steps assign one.
  int erase_percent;
  std::uint64_t seed;
};

std::vector<std::int64_t> spaced(std::int64_t first, std::int64_t step, int n) {
  std::vector<std::int64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(first + step * i);
  return out;
}

class PlayerTableModelTest : public ::testing::TestWithParam<TableCase> {};

// Long probe runs that wrap past the last slot are where backward-shift deletion goes wrong;
// small tables with heavy churn make plenty of them.
TEST_P(PlayerTableModelTest, MatchesAnUnorderedMap) {
  const TableCase& c = GetParam();
  PlayerTable table;
  table.reserve(c.reserve);
  std::unordered_map<std::int64_t, PlayerTable::Record> reference;
  std::mt19937_64 rng(c.seed);
  for (int op = 0; op < 30000; ++op) {
    const std::int64_t key = c.keys[rng() % c.keys.size()];
    if (static_cast<int>(rng() % 100) < c.erase_percent) {
      const auto taken = table.take(key);
      const auto it = reference.find(key);
      ASSERT_EQ(taken.has_value(), it != reference.end()) << "op " << op;
      if (taken) {
        EXPECT_EQ(taken->value, it->second.value);
        EXPECT_EQ(taken->reached, it->second.reached);
        reference.erase(it);
      }
    } else {
      const PlayerTable::Record record{static_cast<std::int32_t>(rng()), rng()};
      const auto old = table.assign(key, record);
      ASSERT_EQ(old.has_value(), reference.count(key) == 1) << "op " << op;
      if (old) {
        EXPECT_EQ(old->reached, reference[key].reached);
      }
      // Updated last, because the checks above compare the record that assign replaced with the
      // one still held here.
      reference[key] = record;
    }
    ASSERT_EQ(table.size(), reference.size());
    // Looks up every key, not just the one touched, since a removal that shifts slots could lose a
    // different player. Done once in 500 steps to keep the run short.
    if (op % 500 == 0) {
      for (const std::int64_t k : c.keys) {
        const auto found = table.find(k);
        const auto it = reference.find(k);
        ASSERT_EQ(found.has_value(), it != reference.end()) << "op " << op << " key " << k;
        if (found) {
          ASSERT_EQ(found->reached, it->second.reached);
        }
      }
    }
  }
}

// Multiples of 2 to the 32nd agree in their low 32 bits, so a hash using those alone would crowd
// them into one probe run.
const TableCase kTableCases[] = {
    {"SmallTableHeavyChurn", spaced(0, 1, 12), 0, 45, 1},
    {"SequentialIds", spaced(1, 1, 3000), 0, 30, 2},
    {"IdsSpacedByPowersOfTwo", spaced(0, std::int64_t{1} << 32, 2000), 0, 30, 3},
    {"ExtremeIds",
     {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 0, -1, 1, 7},
     0,
     40,
     4},
    {"ReservedThenDrained", spaced(-5000, 3, 4000), 4000, 60, 5},
};

INSTANTIATE_TEST_SUITE_P(Runs, PlayerTableModelTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(PlayerTableTest, ClearForgetsEveryPlayer) {
  PlayerTable table;
  for (std::int64_t p = 0; p < 100; ++p) table.assign(p, {1, 2});
  table.clear();
  EXPECT_EQ(table.size(), 0U);
  EXPECT_FALSE(table.find(5).has_value());
  EXPECT_FALSE(table.assign(5, {3, 4}).has_value());
  EXPECT_EQ(table.find(5)->value, 3);
}

}  // namespace
}  // namespace backend::ranks
