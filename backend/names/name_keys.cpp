/*
 * Keeps two linked maps under one mutex: key to its holds, and player to the settled key. A claim
 * adds a hold with reserve, then ends in settle, which lets the player's previous hold go, or in
 * abandon, which lets the new one go. A key is free again once its last hold is released.
 */
#include "backend/names/name_keys.hpp"

#include <algorithm>

namespace backend::names {

void NameKeys::add_stored(std::int64_t player, std::string key) {
  std::lock_guard lock(mutex_);
  auto [entry, fresh] = holders_.try_emplace(std::move(key));
  if (fresh) {
    entry->second.first = player;
  } else {
    entry->second.more.push_back(player);
  }
  settled_[player] = &entry->first;
}

bool NameKeys::reserve(std::int64_t player, const std::string& key) {
  std::lock_guard lock(mutex_);
  auto [entry, fresh] = holders_.try_emplace(key);
  Holders& holders = entry->second;
  if (fresh) {
    holders.first = player;
    return true;
  }
  if (holders.first != player) return false;
  if (std::any_of(holders.more.begin(), holders.more.end(), [&](std::int64_t p) { return p != player; })) {
    return false;
  }
  holders.more.push_back(player);
  return true;
}

void NameKeys::settle(std::int64_t player, const std::string& key) {
  std::lock_guard lock(mutex_);
  auto previous = settled_.find(player);
  // A player who renames to a name with the same key holds it twice, settled and reserved.
  // Releasing one hold leaves the other, so the lookup below still finds the entry.
  if (previous != settled_.end()) release(player, *previous->second);
  // The reservation holds the key, so its entry is there.
  settled_[player] = &holders_.find(key)->first;
}

void NameKeys::abandon(std::int64_t player, const std::string& key) {
  std::lock_guard lock(mutex_);
  release(player, key);
}

std::size_t NameKeys::size() const {
  std::lock_guard lock(mutex_);
  return holders_.size();
}

void NameKeys::release(std::int64_t player, const std::string& key) {
  auto found = holders_.find(key);
  if (found == holders_.end()) return;
  Holders& holders = found->second;
  auto hold = std::find(holders.more.begin(), holders.more.end(), player);
  if (hold != holders.more.end()) {
    holders.more.erase(hold);
  } else if (holders.first == player) {
    if (holders.more.empty()) {
      // From settle, key refers to the string inside this very entry, so it must not be read after
      // the erase.
      holders_.erase(found);
      return;
    }
    holders.first = holders.more.back();
    holders.more.pop_back();
  }
}

}  // namespace backend::names
