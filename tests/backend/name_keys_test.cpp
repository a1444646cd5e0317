// The display-name key index: a reservation in flight holds its key against others, a dropped
// one frees it, a player's previous key is held until the new one settles, and keys that
// several stored names share stay held while any of them keeps it.
#include "backend/names/name_keys.hpp"

#include <gtest/gtest.h>

namespace backend::names {
namespace {

TEST(NameKeys, AReservationHoldsItsKeyUntilDropped) {
  NameKeys keys;
  ASSERT_TRUE(keys.reserve(1, "champion"));
  EXPECT_FALSE(keys.reserve(2, "champion"));
  // The same player again (a second rename in flight) is no clash.
  EXPECT_TRUE(keys.reserve(1, "champion"));
  keys.abandon(1, "champion");
  EXPECT_FALSE(keys.reserve(2, "champion"));
  keys.abandon(1, "champion");
  EXPECT_TRUE(keys.reserve(2, "champion"));
}

TEST(NameKeys, ThePreviousKeyIsHeldUntilTheNewOneSettles) {
  NameKeys keys;
  keys.add_stored(1, "before");
  ASSERT_TRUE(keys.reserve(1, "after"));
  EXPECT_FALSE(keys.reserve(2, "before"));
  keys.settle(1, "after");
  EXPECT_TRUE(keys.reserve(2, "before"));
  EXPECT_FALSE(keys.reserve(2, "after"));

  // A rename that was not committed keeps the old key.
  ASSERT_TRUE(keys.reserve(1, "third"));
  keys.abandon(1, "third");
  EXPECT_FALSE(keys.reserve(3, "after"));
  EXPECT_TRUE(keys.reserve(3, "third"));
}

TEST(NameKeys, RenamingToTheSameKeyKeepsIt) {
  NameKeys keys;
  keys.add_stored(1, "champion");
  ASSERT_TRUE(keys.reserve(1, "champion"));
  keys.settle(1, "champion");
  EXPECT_FALSE(keys.reserve(2, "champion"));
  EXPECT_EQ(keys.size(), 1u);
}

TEST(NameKeys, AKeySharedByStoredNamesStaysHeldWhileAnyKeepsIt) {
  NameKeys keys;
  keys.add_stored(1, "champion");
  keys.add_stored(2, "champion");
  EXPECT_FALSE(keys.reserve(1, "champion"));
  EXPECT_FALSE(keys.reserve(3, "champion"));
  ASSERT_TRUE(keys.reserve(1, "victor"));
  keys.settle(1, "victor");
  EXPECT_FALSE(keys.reserve(3, "champion"));
  // The one left holds it alone now, and may claim it again.
  ASSERT_TRUE(keys.reserve(2, "champion"));
  keys.settle(2, "champion");
  ASSERT_TRUE(keys.reserve(2, "walter"));
  keys.settle(2, "walter");
  EXPECT_TRUE(keys.reserve(3, "champion"));
  EXPECT_EQ(keys.size(), 3u);
}

}  // namespace
}  // namespace backend::names
