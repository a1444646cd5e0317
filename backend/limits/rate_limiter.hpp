// Token buckets by key (a client address for logins and for refused requests, a player for the
// rest): each key may spend
// a number of requests per minute, refilled smoothly, with bursts up to that number. The
// router asks before it runs an operation. Thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/clock.hpp"

namespace backend::limits {

class RateLimiter {
 public:
  // per_minute 0: no limit.
  explicit RateLimiter(int per_minute);

  // Empty when the request may go ahead (and spends a token); else the whole seconds to wait.
  std::optional<int> take(std::string_view key, TimePoint now);

  struct Counted {
    std::optional<int> wait;  // as take() answers
    // Requests of the key refused in a row: on a refusal those so far, this one included; when
    // the request goes ahead, those refused since the key last went ahead.
    std::uint64_t refused = 0;
  };
  // take(), counting the refusals, for callers that log a run of them once.
  Counted take_counted(std::string_view key, TimePoint now);

 private:
  struct Bucket {
    double tokens = 0;
    TimePoint updated;
    std::uint64_t refused = 0;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
  };

  double refill(Bucket& bucket, TimePoint now) const;
  void sweep(Shard& shard, TimePoint now) const;

  double capacity_;
  double per_second_;
  std::array<Shard, 16> shards_;
};

}  // namespace backend::limits
