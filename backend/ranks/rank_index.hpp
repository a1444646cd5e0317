// The in-memory ranking of one leaderboard statistic: a B+ tree that counts the entries under
// every child, beside a player table, so rank, top-N and around-player reads cost O(log n + k).
// RankBoard holds one per statistic; the leaderboard operations read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/ranks/node_pool.hpp"
#include "backend/ranks/player_table.hpp"
#include "backend/ranks/profile_table.hpp"

namespace backend::ranks {

// reached: the global, monotonically increasing sequence number of the write that set this
// value; on equal values the earlier write ranks higher.
struct Entry {
  std::int64_t player = 0;
  std::int32_t value = 0;
  std::uint64_t reached = 0;

  bool operator==(const Entry&) const = default;
};

// Board order: value descending, then reached ascending, then player ascending.
inline bool ranks_before(const Entry& a, const Entry& b) {
  // Weighted three-way signs: the sign of the sum is the first non-zero one, and the sum
  // needs no branches, so searches compile to conditional moves.
  const auto sign = [](auto x, auto y) { return static_cast<int>(x > y) - static_cast<int>(x < y); };
  return 4 * sign(b.value, a.value) + 2 * sign(a.reached, b.reached) + sign(a.player, b.player) < 0;
}

// Not internally synchronised: RankBoard puts a lock around each one.
class RankIndex {
 public:
  static constexpr std::uint32_t kMaxLeafEntries = 31;
  static constexpr std::uint32_t kMaxInnerChildren = 31;

  // Node capacities; smaller ones make deep trees from few entries (for tests).
  struct Shape {
    std::uint32_t leaf_entries = kMaxLeafEntries;
    std::uint32_t inner_children = kMaxInnerChildren;
  };

  RankIndex() : RankIndex(Shape{}) {}
  explicit RankIndex(Shape shape);

  // Inserts the player or moves it to its new place.
  void upsert(std::int64_t player, std::int32_t value, std::uint64_t reached);
  bool erase(std::int64_t player);
  // Every later upsert and erase also updates the statistic in the players' profiles; null
  // stops it. clear() is not reported.
  void report_to(ProfileTable* profiles, const ProfileTable::StatisticName* statistic) {
    profiles_ = profiles;
    statistic_ = statistic;
  }

  std::optional<std::size_t> rank(std::int64_t player) const;  // 0-based position
  std::optional<Entry> find(std::int64_t player) const;
  // Positions start .. start+count-1, clipped to the board.
  std::vector<Entry> range(std::size_t start, std::size_t count) const;
  // count entries with the player in the middle; for an even count the extra entry is above
  // the player (the better-ranked side). The window is shifted at the top and bottom so it is
  // full whenever size() >= count. An absent player gets the top of the board.
  std::vector<Entry> around(std::int64_t player, std::size_t count) const;
  // The position around() starts at: range(around_start(p, n), n) == around(p, n).
  std::size_t around_start(std::int64_t player, std::size_t count) const;

  std::size_t size() const { return players_.size(); }
  void reserve(std::size_t n) { players_.reserve(n); }
  void clear();

  // Bytes held, counting allocated capacity rather than live entries.
  std::size_t memory_bytes() const;
  // Empty when every structural invariant holds, else the first violation found; for tests.
  std::string check_structure() const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::size_t kMaxHeight = 40;  // nodes hold >= 2 children, so 2^32 entries fit

  // 768 bytes: twelve cache lines.
  struct alignas(64) Leaf {
    std::uint32_t count = 0;
    std::uint32_t prev = kNone;
    std::uint32_t next = kNone;
    std::array<Entry, kMaxLeafEntries> entries{};
  };

  // 1024 bytes. low[i] (i >= 1) lies above every key of child i-1 and at or below every key of
  // child i; it may trail the true minimum after erases, which keeps it a valid separator.
  struct alignas(64) Inner {
    std::uint32_t count = 0;
    std::array<std::uint32_t, kMaxInnerChildren> child{};
    std::array<std::uint32_t, kMaxInnerChildren> size{};  // entries under each child
    std::array<Entry, kMaxInnerChildren> low{};
  };

  struct Step {
    std::uint32_t node = 0;
    std::uint32_t slot = 0;
  };

  static std::uint32_t child_for(const Inner& inner, const Entry& key);
  static std::uint32_t lower_bound(const Leaf& leaf, const Entry& key);
  // Starts loading the node a descent from `level` goes to next.
  void prefetch_child(std::uint32_t level, std::uint32_t child) const;

  void insert_key(const Entry& key);
  void erase_key(const Entry& key);
  // How many of a split node's items stay; `least` is the fewest either half may hold.
  static std::uint32_t keep_on_split(std::uint32_t total, bool to_right, bool to_left, std::uint32_t least);
  // Both insert the new item at `at` and move all but the first `keep` items to a new right
  // sibling, which they answer.
  std::uint32_t split_leaf(std::uint32_t leaf_index, std::uint32_t at, const Entry& key, std::uint32_t keep);
  std::uint32_t split_inner(std::uint32_t inner_index, std::uint32_t at, const Entry& low,
                            std::uint32_t child, std::uint32_t size, std::uint32_t keep);
  void rebalance_leaves(Inner& parent, std::uint32_t slot);
  void rebalance_inners(Inner& parent, std::uint32_t slot);
  static void remove_child(Inner& parent, std::uint32_t slot);

  std::string check_node(std::uint32_t node, std::size_t depth, const Entry* low, const Entry* high,
                         std::size_t& entries, std::vector<std::vector<std::uint32_t>>& levels,
                         std::vector<std::uint32_t>& leaf_order) const;

  PlayerTable players_;
  NodePool<Leaf, 32> leaves_;
  NodePool<Inner, 16> inners_;
  std::uint32_t root_ = kNone;
  std::uint32_t height_ = 0;  // inner levels above the leaves; 0: the root is a leaf
  std::uint32_t leaf_cap_ = kMaxLeafEntries;
  std::uint32_t inner_cap_ = kMaxInnerChildren;
  ProfileTable* profiles_ = nullptr;
  const ProfileTable::StatisticName* statistic_ = nullptr;
};

}  // namespace backend::ranks
