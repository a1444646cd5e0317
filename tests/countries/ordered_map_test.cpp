/*
 * Exercises a string-keyed map of int values through insertion, iteration and lookup. Tests fill a
 * local map with add, whose result tells whether the key was new, then compare the iteration order
 * or the pointer that find returns. A null pointer stands for a missing key, so a pointer is
 * dereferenced only for a key added before.
 */
#include "countries/ordered_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using countries::OrderedMap;

std::vector<std::string> keys_of(const OrderedMap<int>& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

TEST(OrderedMap, EnumeratesInTheOrderEntriesWereAdded) {
  OrderedMap<int> map;
  // The size is read before the entry goes in, so each value equals its position: "ZW" gets 0 and
  // "AA" gets 3.
  for (const char* key : {"ZW", "AF", "MC", "AA"}) map.add(key, static_cast<int>(map.size()));

  EXPECT_EQ(keys_of(map), (std::vector<std::string>{"ZW", "AF", "MC", "AA"}));
  std::vector<int> values;
  for (const auto& [key, value] : map) values.push_back(value);
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3}));
}

TEST(OrderedMap, RepeatedKeyIsRefusedAndKeepsTheFirstValue) {
  OrderedMap<int> map;
  EXPECT_TRUE(map.add("DE", 1));
  EXPECT_TRUE(map.add("DK", 2));
  EXPECT_FALSE(map.add("DE", 3));

  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(keys_of(map), (std::vector<std::string>{"DE", "DK"}));
  ASSERT_NE(map.find("DE"), nullptr);
  EXPECT_EQ(*map.find("DE"), 1);
}

TEST(OrderedMap, LookupIsExact) {
  OrderedMap<int> map;
  map.add("Côte d'Ivoire", 7);
  map.add("", 8);

  ASSERT_NE(map.find("Côte d'Ivoire"), nullptr);
  EXPECT_EQ(*map.find("Côte d'Ivoire"), 7);
  EXPECT_EQ(*map.find(""), 8);
  // The near misses differ by accent, by case, by a trailing space, and by a lone space against
  // the empty key, so any normalising inside find would show here.
  for (const char* other : {"Cote d'Ivoire", "côte d'ivoire", "Côte d'Ivoire ", " "}) {
    EXPECT_EQ(map.find(other), nullptr) << other;
    EXPECT_FALSE(map.contains(other)) << other;
  }
}

TEST(OrderedMap, LookupsStayValidAsTheMapGrows) {
  // Enough entries to move the storage several times; every key must still lead to its own value.
  OrderedMap<int> map;
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(map.add(std::string("k").append(std::to_string(i)), i));
  for (int i = 0; i < 500; ++i) {
    const int* value = map.find(std::string("k").append(std::to_string(i)));
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, i);
  }
}

TEST(OrderedMap, EmptyMapFindsNothing) {
  const OrderedMap<int> map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
  EXPECT_EQ(map.find("DE"), nullptr);
}

}  // namespace
