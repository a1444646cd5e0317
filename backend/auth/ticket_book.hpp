// The live session tickets of the server, by their SHA-256 hash, with the player each acts for
// and its expiry. Every operation but login checks its ticket here; logins add to it once their
// records are committed. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/clock.hpp"

namespace backend::auth {

struct TicketCheck {
  enum class Status { Valid, Unknown, Expired };
  Status status = Status::Unknown;
  std::int64_t player = 0;
};

// A fresh ticket or token: the text handed to the client once, and the hash that is kept.
struct IssuedSecret {
  std::string text;
  std::string hash;
};

// 32 random bytes as 64 hex digits.
IssuedSecret issue_secret();

class TicketBook {
 public:
  // Tickets that expired longer than `expired_memory` ago are forgotten: they then answer
  // "unknown" rather than "expired", and a long-running server does not grow with every login.
  explicit TicketBook(std::chrono::hours expired_memory = std::chrono::hours(24 * 7))
      : expired_memory_(expired_memory) {}

  // Also sweeps out long-expired tickets now and then, at an amortised constant cost per add.
  void add(std::string hash, std::int64_t player, TimePoint expires, TimePoint now);
  TicketCheck check(std::string_view ticket, TimePoint now) const;
  // Drops tickets that expired before `horizon`; later ones still answer "expired".
  void forget_expired_before(TimePoint horizon);
  std::size_t size() const;

 private:
  struct Owner {
    std::int64_t player;
    TimePoint expires;
  };

  void forget_locked(TimePoint horizon);

  std::chrono::hours expired_memory_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Owner> tickets_;
  std::size_t adds_since_sweep_ = 0;
};

}  // namespace backend::auth
