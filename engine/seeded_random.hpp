// The engine's random source: a Mersenne Twister that tests seed for repeatable runs and the
// game seeds from the clock. Draws are the same on every platform for the same seed.
#pragma once

#include <cstdint>
#include <random>

#include "platform/random.hpp"

namespace engine {

class SeededRandom final : public platform::Random {
 public:
  explicit SeededRandom(std::uint32_t seed) : seed_(seed), generator_(seed) {}

  // Uniform in [min, max) without modulo bias; min when the range is empty.
  int range(int min, int max) override;
  std::uint32_t next_u32() override;

  std::uint32_t seed() const { return seed_; }
  void reseed(std::uint32_t seed);

  // A seed from the wall clock and the random device, for runs that should differ.
  static std::uint32_t clock_seed();

 private:
  std::uint32_t seed_;
  std::mt19937 generator_;
};

}  // namespace engine
