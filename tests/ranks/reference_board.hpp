// The reference the rank index is checked against: a plain ordered set with the board order
// written out on its own, slow and obviously right. Shared by the rank index and board tests.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "backend/ranks/rank_index.hpp"

namespace backend::ranks {

inline void PrintTo(const Entry& e, std::ostream* out) {
  *out << "{player " << e.player << ", value " << e.value << ", reached " << e.reached << "}";
}

namespace testing_support {

class ReferenceBoard {
 public:
  void upsert(std::int64_t player, std::int32_t value, std::uint64_t reached) {
    erase(player);
    const Entry e{player, value, reached};
    by_player_[player] = e;
    order_.insert(e);
  }
  bool erase(std::int64_t player) {
    const auto it = by_player_.find(player);
    if (it == by_player_.end()) return false;
    order_.erase(it->second);
    by_player_.erase(it);
    return true;
  }
  std::optional<Entry> find(std::int64_t player) const {
    const auto it = by_player_.find(player);
    if (it == by_player_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::size_t> rank(std::int64_t player) const {
    const auto it = by_player_.find(player);
    if (it == by_player_.end()) return std::nullopt;
    return static_cast<std::size_t>(std::distance(order_.begin(), order_.find(it->second)));
  }
  std::vector<Entry> all() const { return {order_.begin(), order_.end()}; }
  std::vector<Entry> range(std::size_t start, std::size_t count) const {
    std::vector<Entry> out;
    std::size_t position = 0;
    for (const Entry& e : order_) {
      if (position >= start && out.size() < count) out.push_back(e);
      ++position;
    }
    return out;
  }
  // count positions holding the player with count/2 of them above it, moved back inside the
  // board at either end; the top of the board for an absent player.
  std::vector<Entry> around(std::int64_t player, std::size_t count) const {
    const auto position = rank(player);
    if (!position) return range(0, count);
    const auto n = static_cast<std::int64_t>(order_.size());
    const auto c = static_cast<std::int64_t>(count);
    std::int64_t first = static_cast<std::int64_t>(*position) - c / 2;
    if (first + c > n) first = n - c;
    if (first < 0) first = 0;
    return range(static_cast<std::size_t>(first), count);
  }
  std::size_t size() const { return order_.size(); }

 private:
  struct Order {
    bool operator()(const Entry& a, const Entry& b) const {
      return std::tuple(-std::int64_t{a.value}, a.reached, a.player) <
             std::tuple(-std::int64_t{b.value}, b.reached, b.player);
    }
  };
  std::set<Entry, Order> order_;
  std::unordered_map<std::int64_t, Entry> by_player_;
};

}  // namespace testing_support
}  // namespace backend::ranks
