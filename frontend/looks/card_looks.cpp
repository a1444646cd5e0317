#include <array>

#include "frontend/looks/clip_tables.hpp"
#include "frontend/looks/easing.hpp"

namespace frontend::looks {
namespace {

// The card slides in face down from the left, then turns over.
Look card_deal(float t) {
  Look look;
  const float slide = ease_out(phase(t, 0.0F, 0.55F));
  // From beyond the left edge at the card's own height, so it never crosses the score above.
  look.dx = -860.0F * (1.0F - slide);
  look.dy = 90.0F * (1.0F - slide);
  look.rotation = 24.0F * (1.0F - slide);
  look.turn = ease_in_out(phase(t, 0.55F, 1.0F));
  look.scale_x = look.scale_y = 1.0F + 0.08F * bump(phase(t, 0.55F, 1.0F));
  return look;
}

Look card_right(float t) {
  Look look;
  look.dy = 70.0F * bump(t / 0.5F);
  look.scale_x = look.scale_y = 1.0F + 0.05F * bump(t);
  look.glow = glow(kGreen, 0.9F * bump(t));
  return look;
}

Look card_wrong(float t) {
  Look look;
  const float wobble = std::sin(t * 2.0F * kPi * 5.0F) * (1.0F - t);
  look.dx = 30.0F * wobble;
  look.rotation = 4.0F * wobble;
  look.glow = glow(kRed, 0.9F * bump(t));
  return look;
}

// The judged card settles where it lies, in the middle of the table, and stays: at the end the
// large face under it shows the same card, so nothing moves when the card object goes.
Look card_to_archive(float) { return {}; }

constexpr std::array kLooks{
    ClipLook{"Deal", card_deal},
    ClipLook{"Right", card_right},
    ClipLook{"Wrong", card_wrong},
    ClipLook{"ToArchive", card_to_archive},
};

}  // namespace

std::span<const ClipLook> card_looks() { return kLooks; }

}  // namespace frontend::looks
