/*
 * Tells a key whether it may spend a token now or how long until it can. The key's hash picks one
 * shard, whose mutex covers all work on its buckets, so keys in different shards do not wait for
 * each other. No timer runs: a bucket is topped up when its key asks or a sweep visits it.
 */
#include "backend/limits/rate_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace backend::limits {
namespace {

// A shard this large forgets its full buckets, which hold nothing a fresh bucket would not.
constexpr std::size_t kSweepAt = 50'000;

}  // namespace

RateLimiter::RateLimiter(int per_minute) : capacity_(per_minute), per_second_(per_minute / 60.0) {}

double RateLimiter::refill(Bucket& bucket, TimePoint now) const {
  double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
  // A time earlier than the last update adds nothing and leaves updated alone, so no stretch of
  // time is credited twice.
  if (elapsed > 0) {
    bucket.tokens = std::min(capacity_, bucket.tokens + elapsed * per_second_);
    bucket.updated = now;
  }
  return bucket.tokens;
}

void RateLimiter::sweep(Shard& shard, TimePoint now) const {
  for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
    it = refill(it->second, now) >= capacity_ ? shard.buckets.erase(it) : std::next(it);
  }
}

std::optional<int> RateLimiter::take(std::string_view key, TimePoint now) { return take_counted(key, now).wait; }

RateLimiter::Counted RateLimiter::take_counted(std::string_view key, TimePoint now) {
  if (capacity_ <= 0) return {};
  Shard& shard = shards_[std::hash<std::string_view>{}(key) % shards_.size()];
  std::lock_guard lock(shard.mutex);
  if (shard.buckets.size() >= kSweepAt) sweep(shard, now);
  auto [it, fresh] = shard.buckets.try_emplace(std::string(key), Bucket{capacity_, now, 0});
  Bucket& bucket = it->second;
  if (!fresh) refill(bucket, now);
  if (bucket.tokens >= 1.0) {
    bucket.tokens -= 1.0;
    return {std::nullopt, std::exchange(bucket.refused, 0)};
  }
  // At 30 per minute with 0.25 tokens left, 0.75 / 0.5 gives 1.5, answered as 2 seconds.
  double wait = (1.0 - bucket.tokens) / per_second_;
  return {std::max(1, static_cast<int>(std::ceil(wait))), ++bucket.refused};
}

}  // namespace backend::limits
