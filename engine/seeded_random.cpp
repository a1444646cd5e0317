#include "engine/seeded_random.hpp"

#include <chrono>

namespace engine {

int SeededRandom::range(int min, int max) {
  if (max <= min) return min;
  // The span of any int range fits in 32 bits unsigned.
  const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  // Reject the top sliver that would make some values more likely than others.
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
  std::uint32_t draw = next_u32();
  while (draw > limit) draw = next_u32();
  return static_cast<int>(static_cast<std::int64_t>(min) + draw % span);
}

std::uint32_t SeededRandom::next_u32() { return static_cast<std::uint32_t>(generator_()); }

void SeededRandom::reseed(std::uint32_t seed) {
  seed_ = seed;
  generator_.seed(seed);
}

std::uint32_t SeededRandom::clock_seed() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::random_device device;
  return static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(ticks >> 32) ^ device();
}

}  // namespace engine
