// The live session tickets of the server, by their SHA-256 hash, with the player each acts for
// and its expiry. Every operation but login checks its ticket here; logins add to it once their
// records are committed. Thread-safe.
#pragma once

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
  void add(std::string hash, std::int64_t player, TimePoint expires);
  TicketCheck check(std::string_view ticket, TimePoint now) const;
  // Drops tickets that expired before `horizon`; later ones still answer "expired".
  void forget_expired_before(TimePoint horizon);
  std::size_t size() const;

 private:
  struct Owner {
    std::int64_t player;
    TimePoint expires;
  };

  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Owner> tickets_;
};

}  // namespace backend::auth
