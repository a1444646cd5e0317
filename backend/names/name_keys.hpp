// Which players hold each display-name key, for the uniqueness check of a claim. Built at start
// from the stored names without refusing any (names stored before the key existed may share
// one; each keeps its name), then changed by claims.
//
// A claim reserves its key on the store's writer thread, inside the write job, so claims are
// decided one at a time and two look-alikes can never both win; its completion then either
// settles it (the player's previous key is let go) or, when the write was not committed, drops
// the reservation. A previous key is held until the new name is durable: a failed rename keeps
// the old name, and its key with it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace backend::names {

class NameKeys {
 public:
  // A stored name's key; at start, before serving.
  void add_stored(std::int64_t player, std::string key);

  // False when another player holds or has reserved the key. Otherwise reserves it for the
  // player until settle() or abandon().
  bool reserve(std::int64_t player, const std::string& key);
  // After the write of a reserved key was committed: the key is the player's own now.
  void settle(std::int64_t player, const std::string& key);
  // After it was not: the reservation is dropped.
  void abandon(std::int64_t player, const std::string& key);

  std::size_t size() const;

 private:
  // One entry per hold: a player's settled name and each reservation in flight. Almost always
  // one, kept inline; look-alikes stored before the key existed and reservations share the rest.
  struct Holders {
    std::int64_t first = 0;
    std::vector<std::int64_t> more;
  };

  // Called with mutex_ held; drops one hold of the player's on the key.
  void release(std::int64_t player, const std::string& key);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Holders> holders_;
  // Each player's settled key, as the key held in holders_ (its nodes never move).
  std::unordered_map<std::int64_t, const std::string*> settled_;
};

}  // namespace backend::names
