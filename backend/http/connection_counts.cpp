/*
 * Counts open connections under one mutex; admit raises both counts and hands out a slot whose
 * destructor lowers them again through release.
 */
#include "backend/http/connection_counts.hpp"

namespace backend::http {

ConnectionCounts::Slot::Slot(std::shared_ptr<ConnectionCounts> counts, std::string address)
    : counts_(std::move(counts)), address_(std::move(address)) {}

ConnectionCounts::Slot::~Slot() {
  // A moved-from slot has a null pointer and releases nothing. admit needs this: its temporary
  // slot dies while the mutex is still held, and release would lock it again.
  if (counts_) counts_->release(address_);
}

ConnectionCounts::ConnectionCounts(std::size_t max_total, std::size_t max_per_address)
    : max_total_(max_total), max_per_address_(max_per_address) {}

std::optional<ConnectionCounts::Slot> ConnectionCounts::admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (total_ >= max_total_) return std::nullopt;
  std::size_t& mine = per_address_[address];
  if (mine >= max_per_address_) return std::nullopt;
  ++mine;
  ++total_;
  return Slot(shared_from_this(), address);
}

std::size_t ConnectionCounts::open() const {
  std::lock_guard lock(mutex_);
  return total_;
}

void ConnectionCounts::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --total_;
  auto it = per_address_.find(address);
  // Dropping addresses at zero keeps the map from growing with every past peer.
  if (it != per_address_.end() && --it->second == 0) per_address_.erase(it);
}

}  // namespace backend::http
