#include <array>

#include "frontend/looks/clip_tables.hpp"
#include "frontend/looks/easing.hpp"

namespace frontend::looks {
namespace {

Look shield_add(float t) {
  Look look;
  look.scale_x = look.scale_y = 1.0F + 0.45F * bump(t);
  look.glow = glow(kGold, 0.9F * bump(t));
  return look;
}

Look shield_subtract(float t) {
  Look look;
  look.dx = 22.0F * std::sin(t * 2.0F * kPi * 4.0F) * (1.0F - t);
  look.scale_x = look.scale_y = 1.0F - 0.2F * bump(t);
  look.glow = glow(kRed, 0.85F * bump(t));
  return look;
}

// The "-1" over the shield count floats up and fades.
Look joker_minus_one(float t) {
  Look look;
  look.dy = 170.0F * ease_out(clamp01(t));
  look.scale_x = look.scale_y = 1.0F + 0.3F * (1.0F - clamp01(t));
  look.alpha = 1.0F - phase(t, 0.45F, 1.0F);
  return look;
}

constexpr std::array kLooks{
    ClipLook{"AddShield", shield_add},
    ClipLook{"SubtractShield", shield_subtract},
    // A passing sign: not drawn once its clip is over.
    ClipLook{"-1Joker", joker_minus_one, false},
};

}  // namespace

std::span<const ClipLook> score_looks() { return kLooks; }

}  // namespace frontend::looks
