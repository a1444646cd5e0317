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

// The score's number swells as the flying point reaches it.
Look score_pop(float t) {
  Look look;
  const float s = 0.35F * bump(phase(t, 0.55F, 1.0F));
  look.scale_x = look.scale_y = 1.0F + s;
  look.glow = glow(kGold, 0.8F * bump(phase(t, 0.55F, 1.0F)));
  return look;
}

// "+1" rises from the card to the score, shrinking into it.
Look point_fly(float t) {
  Look look;
  const float pop = ease_out_back(phase(t, 0.0F, 0.25F));
  const float fly = ease_in_out(phase(t, 0.2F, 0.8F));
  look.dy = 450.0F * fly;
  look.scale_x = look.scale_y = pop * (1.0F - 0.45F * fly);
  look.alpha = 1.0F - phase(t, 0.78F, 0.9F);
  return look;
}

// A badge pops onto the card's corner, holds, and fades.
Look badge_pop(float t) {
  Look look;
  look.scale_x = look.scale_y = ease_out_back(phase(t, 0.0F, 0.3F));
  look.alpha = 1.0F - phase(t, 0.75F, 1.0F);
  return look;
}

// The red edge flashes twice.
Look wrong_flash(float t) {
  Look look;
  look.alpha = 0.9F * std::abs(std::sin(2.0F * kPi * clamp01(t))) * (1.0F - 0.4F * clamp01(t));
  return look;
}

// The spent shield leaves the score's display for the card below, turning and growing, and
// breaks up there.
Look shield_spent(float t) {
  Look look;
  const float fly = ease_in_out(phase(t, 0.0F, 0.6F));
  look.dx = -455.0F * fly;
  look.dy = -560.0F * fly;
  look.rotation = 30.0F * fly;
  look.scale_x = look.scale_y = 1.0F + 1.2F * fly + 0.6F * phase(t, 0.6F, 1.0F);
  look.alpha = 1.0F - phase(t, 0.6F, 1.0F);
  look.glow = glow(kGold, 0.9F * bump(t));
  return look;
}

// "Saved!" over the card once the shield has reached it.
Look saved_sign(float t) {
  Look look;
  const float in = ease_out_back(phase(t, 0.35F, 0.55F));
  look.scale_x = look.scale_y = in;
  look.alpha = phase(t, 0.35F, 0.45F) * (1.0F - phase(t, 0.85F, 1.0F));
  return look;
}

// The mode's banner drops in over the card's top, holds, and rises away.
Look mode_banner(float t) {
  Look look;
  const float in = ease_out_back(phase(t, 0.0F, 0.18F));
  const float out = ease_in(phase(t, 0.85F, 1.0F));
  look.dy = 80.0F * (1.0F - in) + 120.0F * out;
  look.scale_x = look.scale_y = 0.8F + 0.2F * in;
  look.alpha = phase(t, 0.0F, 0.1F) * (1.0F - out);
  return look;
}

// The defeat panel waits while the losing card is looked at, then rises in.
Look defeat_in(float t) {
  Look look;
  const float in = ease_out(phase(t, 0.55F, 0.85F));
  look.dy = -160.0F * (1.0F - in);
  look.alpha = in;
  return look;
}

// "New best!" pops in after the panel has come, with a golden halo.
Look new_best(float t) {
  Look look;
  const float in = ease_out_back(phase(t, 0.0F, 0.35F));
  look.scale_x = look.scale_y = in * (1.0F + 0.08F * bump(phase(t, 0.35F, 1.0F)));
  look.glow = glow(kGold, 0.7F * bump(phase(t, 0.2F, 1.0F)));
  return look;
}

constexpr std::array kLooks{
    ClipLook{"AddShield", shield_add},
    ClipLook{"SubtractShield", shield_subtract},
    // A passing sign: not drawn once its clip is over. It has no picture of its own.
    ClipLook{"-1Joker", joker_minus_one, false, {"-1", {1.0F, 0.3F, 0.25F, 1.0F}}},
    ClipLook{"ScorePop", score_pop},
    // The signs of an outcome.
    ClipLook{"PointFly", point_fly, false},
    ClipLook{"BadgePop", badge_pop, false},
    ClipLook{"Flash", wrong_flash, false},
    ClipLook{"ShieldSpent", shield_spent, false},
    ClipLook{"Saved", saved_sign, false},
    ClipLook{"Banner", mode_banner, false},
    // The defeat panel's entrance and its new best.
    ClipLook{"DefeatIn", defeat_in},
    ClipLook{"NewBest", new_best},
};

}  // namespace

std::span<const ClipLook> score_looks() { return kLooks; }

}  // namespace frontend::looks
