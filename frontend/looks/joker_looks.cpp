#include <array>

#include "frontend/looks/clip_tables.hpp"
#include "frontend/looks/easing.hpp"

namespace frontend::looks {
namespace {

// The panel rises in with its jokers stacked face down, spreads them to their places and
// turns them over.
Look jokers_deal(float t) {
  Look look;
  const float rise = ease_out(phase(t, 0.0F, 0.3F));
  look.dy = -500.0F * (1.0F - rise);
  look.alpha = phase(t, 0.0F, 0.15F);
  look.spread = ease_out(phase(t, 0.25F, 0.7F));
  look.turn = ease_in_out(phase(t, 0.7F, 1.0F));
  return look;
}

Look jokers_waiting(float t) {
  Look look;
  look.dy = 8.0F * std::sin(2.0F * kPi * t);
  return look;
}

// The panel drops away and is faded out by the time its jokers are called off (halfway).
Look jokers_end(float t) {
  Look look;
  look.dy = -1500.0F * ease_in(clamp01(t));
  look.alpha = 1.0F - ease_out(phase(t, 0.0F, 0.5F));
  return look;
}

// The pressed joker lifts and glows. It grows by no more than keeps it clear of its
// neighbours' places (spacing 340, width 300: at most x 1.26) while they leave.
Look joker_chosen(float t) {
  Look look;
  const float grow = ease_out_back(phase(t, 0.0F, 0.4F));
  look.scale_x = look.scale_y = 1.0F + 0.12F * grow;
  look.dy = 50.0F * grow;
  look.glow = glow(kGold, 0.95F * std::min(1.0F, t * 4.0F));
  return look;
}

// The jokers not pressed sink, shrink and fade.
Look joker_not_chosen(float t) {
  Look look;
  const float e = ease_out(clamp01(t));
  look.alpha = 1.0F - phase(t, 0.0F, 0.6F);
  look.scale_x = look.scale_y = 1.0F - 0.2F * e;
  look.dy = -260.0F * e;
  return look;
}

// The offer's dim comes in behind the rising panel.
Look dim_in(float t) {
  Look look;
  look.alpha = ease_in_out(clamp01(t));
  return look;
}

constexpr std::array kLooks{
    ClipLook{"DealJokers", jokers_deal},
    ClipLook{"Waiting", jokers_waiting},
    ClipLook{"End", jokers_end},
    ClipLook{"Chosen", joker_chosen},
    ClipLook{"NotChosen", joker_not_chosen},
    ClipLook{"DimIn", dim_in},
};

}  // namespace

std::span<const ClipLook> joker_looks() { return kLooks; }

}  // namespace frontend::looks
