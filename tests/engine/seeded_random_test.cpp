// The seeded random source: repeatable, in range, and without an obvious bias.
#include "engine/seeded_random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace engine_test {
namespace {

// Two equal seeds must agree draw for draw, while the other seed is compared as a whole sequence,
// so one draw that happens to coincide would not fail the test.
TEST(SeededRandomTest, SameSeedSameSequenceOtherSeedOtherSequence) {
  engine::SeededRandom first(7);
  engine::SeededRandom second(7);
  engine::SeededRandom other(8);
  std::vector<std::uint32_t> a;
  std::vector<std::uint32_t> b;
  std::vector<std::uint32_t> c;
  for (int i = 0; i < 100; ++i) {
    a.push_back(first.next_u32());
    b.push_back(second.next_u32());
    c.push_back(other.next_u32());
  }
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // By now 100 draws have been taken; reseeding must throw that state away, so the next draw is
  // the first of the sequence again and not its 101st.
  first.reseed(7);
  EXPECT_EQ(first.next_u32(), a.front());
}

TEST(SeededRandomTest, DrawsAreTheStandardMersenneTwister) {
  // The C++ standard's reference value for the 10000th draw of mt19937 with its default
  // seed: the same seed gives the same game on every platform and library.
  engine::SeededRandom random(5489);
  for (int i = 0; i < 9999; ++i) random.next_u32();
  EXPECT_EQ(random.next_u32(), 4123659995U);
}

// A range with min included and max excluded; each row in the table has min below max, and empty
// ranges have their own test.
struct RangeCase {
  int min;
  int max;
};

class RangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTest, StaysInTheHalfOpenRange) {
  const auto [min, max] = GetParam();
  engine::SeededRandom random(123);
  bool saw_min = false;
  bool saw_last = false;
  for (int i = 0; i < 20000; ++i) {
    const int value = random.range(min, max);
    ASSERT_GE(value, min);
    ASSERT_LT(value, max);
    saw_min = saw_min || value == min;
    // The highest value that may come out is max - 1. For {0, 1} that is also min, so both flags
    // are set by the same draw.
    saw_last = saw_last || value == max - 1;
  }
  // Widened before subtracting, because INT_MAX - INT_MIN does not fit an int. The ends are
  // demanded only of narrow ranges: 20000 draws over 52 values hit each about 385 times, but over
  // nearly the whole int range a given end will hardly turn up.
  if (static_cast<long long>(max) - min <= 100) {
    EXPECT_TRUE(saw_min);
    EXPECT_TRUE(saw_last);
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest,
                         ::testing::Values(RangeCase{0, 1}, RangeCase{0, 2}, RangeCase{0, 52},
                                           RangeCase{-5, 5}, RangeCase{1, 4}, RangeCase{INT_MIN, INT_MAX},
                                           RangeCase{INT_MAX - 3, INT_MAX}, RangeCase{INT_MIN, INT_MIN + 2}));

// A max equal to or below min yields min. The last pair is the widest reversed one, where max -
// min would overflow an int.
TEST(SeededRandomTest, EmptyRangeGivesMin) {
  engine::SeededRandom random(1);
  EXPECT_EQ(random.range(4, 4), 4);
  EXPECT_EQ(random.range(9, 3), 9);
  EXPECT_EQ(random.range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(SeededRandomTest, SmallRangeIsRoughlyUniform) {
  engine::SeededRandom random(99);
  std::vector<int> counts(13, 0);
  const int draws = 130000;
  for (int i = 0; i < draws; ++i) ++counts[static_cast<std::size_t>(random.range(0, 13))];
  double chi_square = 0.0;
  // 130000 draws over 13 values expect 10000 each, so a count of 10100 adds 100 * 100 / 10000 = 1
  // to the sum. The seed is fixed, so the result does not vary between runs.
  const double expected = draws / 13.0;
  for (const int count : counts) chi_square += (count - expected) * (count - expected) / expected;
  // 12 degrees of freedom: 32.9 is the 0.1% critical value.
  EXPECT_LT(chi_square, 32.9);
}

}  // namespace
}  // namespace engine_test
