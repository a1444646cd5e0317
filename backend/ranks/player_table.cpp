/*
 * A hash table in one flat vector, probed linearly from a player's home slot to the first free
 * one. That stop rule needs two things: at least one slot must stay free, which assign ensures by
 * growing first, and no gap may open inside a run, which take ensures by shifting slots back. Any
 * rehash or removal can move records, so slot numbers hold only until the next change.
 */
#include "backend/ranks/player_table.hpp"

#include <algorithm>
#include <utility>

namespace backend::ranks {
namespace {

// Account ids are often sequential; a full 64-bit mix spreads them over the slots.
std::uint64_t mix(std::int64_t player) {
  auto x = static_cast<std::uint64_t>(player);
  x ^= x >> 33U;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33U;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33U;
  return x;
}

// Linear probing degrades quickly above three quarters full.
constexpr std::size_t kMaxLoadNumerator = 3;
constexpr std::size_t kMaxLoadDenominator = 4;
constexpr std::size_t kMinSlots = 8;

std::size_t slots_for(std::size_t players) {
  return std::max(kMinSlots, players * kMaxLoadDenominator / kMaxLoadNumerator + 1);
}

}  // namespace

std::size_t PlayerTable::home(std::int64_t player) const {
  // Multiply-shift maps onto any slot count, so the table can grow by half instead of doubling.
  __extension__ using Wide = unsigned __int128;
  // The mixed value acts as a fraction of 2^64: with 12 slots, a value of 2^63 lands on slot 6.
  return static_cast<std::size_t>((static_cast<Wide>(mix(player)) * slots_.size()) >> 64U);
}

std::optional<std::size_t> PlayerTable::locate(std::int64_t player) const {
  // A table never filled, or cleared, has no slots at all, so probing it would read past the
  // vector.
  if (size_ == 0) return std::nullopt;
  for (std::size_t slot = home(player);; slot = next(slot)) {
    const Slot& s = slots_[slot];
    if (s.used == 0) return std::nullopt;
    if (s.player == player) return slot;
  }
}

std::optional<PlayerTable::Record> PlayerTable::find(std::int64_t player) const {
  const auto slot = locate(player);
  if (!slot) return std::nullopt;
  return Record{slots_[*slot].value, slots_[*slot].reached};
}

std::optional<PlayerTable::Record> PlayerTable::assign(std::int64_t player, Record record) {
  // With 8 slots the limit is 6 players, so adding a seventh grows the table to 12. The test comes
  // before the search, so overwriting a player in a table at its limit grows it too.
  if (size_ + 1 > slots_.size() * kMaxLoadNumerator / kMaxLoadDenominator) {
    rehash(std::max(slots_for(size_ + 1), slots_.size() + slots_.size() / 2));
  }
  std::size_t slot = home(player);
  for (; slots_[slot].used != 0; slot = next(slot)) {
    Slot& s = slots_[slot];
    if (s.player == player) {
      const Record old{s.value, s.reached};
      s.value = record.value;
      s.reached = record.reached;
      return old;
    }
  }
  slots_[slot] = Slot{player, record.reached, record.value, 1};
  ++size_;
  return std::nullopt;
}

std::optional<PlayerTable::Record> PlayerTable::take(std::int64_t player) {
  const auto found = locate(player);
  if (!found) return std::nullopt;
  std::size_t hole = *found;
  const Record old{slots_[hole].value, slots_[hole].reached};
  // Backward-shift deletion: pull later members of the probe run into the hole so lookups
  // never need tombstones.
  for (std::size_t slot = next(hole); slots_[slot].used != 0; slot = next(slot)) {
    const std::size_t want = home(slots_[slot].player);
    // A slot stays when its home lies after the hole, going round the end. With 8 slots, the hole
    // at 6 and a player in slot 1, home 7 stays, but home 6 must move or its lookup would stop at
    // the hole.
    const bool stays = hole <= slot ? (hole < want && want <= slot) : (hole < want || want <= slot);
    if (stays) continue;
    slots_[hole] = slots_[slot];
    hole = slot;
  }
  slots_[hole] = Slot{};
  --size_;
  return old;
}

void PlayerTable::reserve(std::size_t players) {
  if (slots_for(players) > slots_.size()) rehash(slots_for(players));
}

void PlayerTable::clear() {
  slots_ = {};
  size_ = 0;
}

void PlayerTable::rehash(std::size_t slot_count) {
  std::vector<Slot> old(slot_count);
  // The new slots go in before any player is placed, because home() and next() work from the size
  // of slots_.
  old.swap(slots_);
  for (const Slot& s : old) {
    if (s.used == 0) continue;
    std::size_t slot = home(s.player);
    while (slots_[slot].used != 0) slot = next(slot);
    slots_[slot] = s;
  }
}

}  // namespace backend::ranks
