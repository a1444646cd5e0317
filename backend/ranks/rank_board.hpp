// Every leaderboard statistic of a server, each a RankIndex behind its own reader-writer lock,
// so reads of one board never wait for writes to another. Used by the leaderboard and
// statistics operations, and filled from the store at start. The locks are read-mostly ones:
// every leaderboard read takes two, and reading threads must not contend for their lines.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "backend/ranks/rank_index.hpp"
#include "backend/ranks/read_mostly_lock.hpp"

namespace backend::ranks {

class RankBoard {
 public:
  // Creates the statistic's board if absent. The reference stays valid for the board's life,
  // but using it is unsynchronised: meant for the rebuild before serving starts.
  RankIndex& index(const std::string& statistic);

  // f(const RankIndex*) under a shared lock; nullptr when the statistic has no board.
  template <class F>
  decltype(auto) read(const std::string& statistic, F&& f) const {
    const Slot* slot = find(statistic);
    if (slot == nullptr) return std::forward<F>(f)(static_cast<const RankIndex*>(nullptr));
    std::shared_lock lock(slot->mutex);
    return std::forward<F>(f)(static_cast<const RankIndex*>(&slot->index));
  }

  // f(RankIndex&) under an exclusive lock; creates the board if absent.
  template <class F>
  decltype(auto) write(const std::string& statistic, F&& f) {
    Slot& slot = find_or_make(statistic);
    std::unique_lock lock(slot.mutex);
    return std::forward<F>(f)(slot.index);
  }

  std::size_t statistic_count() const;

  // From now on every board, present or made later, reports its changes to the profiles.
  // Called before serving starts, after the profiles are loaded.
  void report_to(ProfileTable& profiles);

 private:
  struct Slot {
    mutable ReadMostlyLock mutex;
    RankIndex index;
  };

  const Slot* find(const std::string& statistic) const;
  Slot& find_or_make(const std::string& statistic);

  // Guards the map only; a slot, once made, is never removed, so its address outlives the lock.
  mutable ReadMostlyLock boards_mutex_;
  std::unordered_map<std::string, std::unique_ptr<Slot>> boards_;
  ProfileTable* profiles_ = nullptr;
};

}  // namespace backend::ranks
