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

// A celebration's caption pops in and stands still: it must stay inside its band, clear of the
// score header above and a joker offer below.
Look effect_text_show(float t) {
  Look look;
  look.scale_x = look.scale_y = ease_out_back(phase(t, 0.0F, 0.3F));
  look.alpha = phase(t, 0.0F, 0.12F);
  return look;
}

// Held before it fades, so a celebration a joker deal sends out early is still read. The
// effect's own scheduled exit starts "GoOut" again up to 0.7 s after such an early one
// (kEffectStay less the deal's kCallCards): held that long, the restart does not show. It swells
// by a tenth at most while it fades, keeping the caption inside its band.
Look effect_go_out(float t) {
  Look look;
  const float fade = ease_in_out(phase(t, 0.6F, 1.0F));
  look.scale_x = look.scale_y = 1.0F + 0.1F * fade;
  look.alpha = 1.0F - fade;
  return look;
}

constexpr std::array kLooks{
    ClipLook{"Play", effect_play},
    ClipLook{"TextShow", effect_text_show},
    ClipLook{"GoOut", effect_go_out},
};

}  // namespace

std::span<const ClipLook> effect_looks() { return kLooks; }

}  // namespace frontend::looks
