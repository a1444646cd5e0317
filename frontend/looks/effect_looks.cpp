#include <array>

#include "frontend/looks/clip_tables.hpp"
#include "frontend/looks/easing.hpp"

namespace frontend::looks {
namespace {

Look effect_play(float t) {
  Look look;
  const float pop = ease_out_back(phase(t, 0.0F, 0.3F));
  look.scale_x = look.scale_y = pop * (1.0F + 0.03F * std::sin(4.0F * kPi * t));
  look.rotation = -14.0F * t;
  look.alpha = phase(t, 0.0F, 0.12F);
  return look;
}

Look effect_go_out(float t) {
  Look look;
  const float e = ease_out(clamp01(t));
  look.scale_x = look.scale_y = 1.0F + 0.35F * e;
  look.alpha = 1.0F - e;
  return look;
}

constexpr std::array kLooks{
    ClipLook{"Play", effect_play},
    ClipLook{"GoOut", effect_go_out},
};

}  // namespace

std::span<const ClipLook> effect_looks() { return kLooks; }

}  // namespace frontend::looks
