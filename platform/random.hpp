// The random source of the game: uniform integers in a half-open range and a 32-bit generator.
// Tests seed it; the game seeds it from the clock.
#pragma once

#include <cstdint>

namespace platform {

class Random {
 public:
  virtual ~Random() = default;
  // Uniform in [min, max); returns min when the range is empty.
  virtual int range(int min, int max) = 0;
  // Non-negative pseudo-random 32-bit integer.
  virtual std::uint32_t next_u32() = 0;
};

}  // namespace platform
