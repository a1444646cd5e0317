/*
 * Issues secrets and keeps a map from ticket hash to owner and expiry. Changes take the mutex
 * exclusively, while check and size share it; the forget_locked helper relies on its caller
 * already holding the exclusive lock.
 */
#include "backend/auth/ticket_book.hpp"

#include <algorithm>
#include <mutex>

#include "backend/auth/crypto.hpp"
#include "wire/hex.hpp"

namespace backend::auth {

IssuedSecret issue_secret() {
  std::string text = wire::to_hex(random_bytes(32));
  // The hash covers the hex text, not the raw bytes, because check hashes the text it is given.
  std::string hash = sha256(text);
  return {std::move(text), std::move(hash)};
}

void TicketBook::add(std::string hash, std::int64_t player, TimePoint expires, TimePoint now) {
  // With 10,000 tickets a sweep comes after 5,000 adds; below 2,048 tickets this floor decides.
  constexpr std::size_t kMinimumSweepInterval = 1024;
  std::unique_lock lock(mutex_);
  tickets_[std::move(hash)] = Owner{player, expires};
  // Sweeping once the book has had half its size in new tickets keeps each add O(1) amortised.
  if (++adds_since_sweep_ >= std::max(kMinimumSweepInterval, tickets_.size() / 2)) {
    forget_locked(now - expired_memory_);
  }
}

TicketCheck TicketBook::check(std::string_view ticket, TimePoint now) const {
  std::string hash = sha256(ticket);
  std::shared_lock lock(mutex_);
  auto it = tickets_.find(hash);
  if (it == tickets_.end()) return {TicketCheck::Status::Unknown, 0};
  // A ticket has already expired at the exact instant of its expiry.
  if (now >= it->second.expires) return {TicketCheck::Status::Expired, it->second.player};
  return {TicketCheck::Status::Valid, it->second.player};
}

void TicketBook::forget_expired_before(TimePoint horizon) {
  std::unique_lock lock(mutex_);
  forget_locked(horizon);
}

void TicketBook::forget_locked(TimePoint horizon) {
  std::erase_if(tickets_, [&](const auto& item) { return item.second.expires < horizon; });
  adds_since_sweep_ = 0;
}

std::size_t TicketBook::size() const {
  std::shared_lock lock(mutex_);
  return tickets_.size();
}

}  // namespace backend::auth
