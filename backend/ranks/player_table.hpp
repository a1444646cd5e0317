// Open-addressing map from a player to the value and write sequence it holds on one board.
// RankIndex keeps it beside its tree: find() answers from it alone, and rank() takes the
// player's sort key from it before one descent of the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace backend::ranks {

class PlayerTable {
 public:
  struct Record {
    std::int32_t value = 0;
    std::uint64_t reached = 0;
  };

  std::optional<Record> find(std::int64_t player) const;
  // Inserts or overwrites; answers the record it replaced.
  std::optional<Record> assign(std::int64_t player, Record record);
  // Removes the player; answers the record it held.
  std::optional<Record> take(std::int64_t player);

  std::size_t size() const { return size_; }
  void reserve(std::size_t players);
  void clear();
  std::size_t memory_bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  // 24 bytes: the record lives in the slot, so a lookup touches one cache line.
  struct Slot {
    std::int64_t player = 0;
    std::uint64_t reached = 0;
    std::int32_t value = 0;
    std::uint32_t used = 0;
  };

  std::size_t home(std::int64_t player) const;
  std::size_t next(std::size_t slot) const { return slot + 1 == slots_.size() ? 0 : slot + 1; }
  std::optional<std::size_t> locate(std::int64_t player) const;
  void rehash(std::size_t slot_count);

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace backend::ranks
