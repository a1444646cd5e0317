// The easing curves and colours the clip looks are made of.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/math.hpp"

namespace frontend::looks {

inline constexpr float kPi = std::numbers::pi_v<float>;

inline float clamp01(float t) { return std::clamp(t, 0.0F, 1.0F); }
// The share of [from, to] that t has passed.
inline float phase(float t, float from, float to) { return clamp01((t - from) / (to - from)); }
inline float ease_out(float t) { return 1.0F - (1.0F - t) * (1.0F - t) * (1.0F - t); }
inline float ease_in(float t) { return t * t * t; }
inline float ease_in_out(float t) {
  return t < 0.5F ? 4.0F * t * t * t : 1.0F - std::pow(-2.0F * t + 2.0F, 3.0F) * 0.5F;
}
// Overshoots a little before settling, for things that pop in.
inline float ease_out_back(float t) {
  constexpr float c1 = 1.70158F;
  constexpr float c3 = c1 + 1.0F;
  return 1.0F + c3 * std::pow(t - 1.0F, 3.0F) + c1 * std::pow(t - 1.0F, 2.0F);
}
inline float bump(float t) { return std::sin(kPi * clamp01(t)); }

constexpr platform::Color kGreen{0.35F, 1.0F, 0.45F, 0.0F};
constexpr platform::Color kRed{1.0F, 0.25F, 0.2F, 0.0F};
constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 0.0F};

inline platform::Color glow(platform::Color color, float alpha) {
  color.a = clamp01(alpha);
  return color;
}

}  // namespace frontend::looks
