#include "frontend/looks/clip_looks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace frontend {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float clamp01(float t) { return std::clamp(t, 0.0F, 1.0F); }
// The share of [from, to] that t has passed.
float phase(float t, float from, float to) { return clamp01((t - from) / (to - from)); }
float ease_out(float t) { return 1.0F - (1.0F - t) * (1.0F - t) * (1.0F - t); }
float ease_in(float t) { return t * t * t; }
float ease_in_out(float t) {
  return t < 0.5F ? 4.0F * t * t * t : 1.0F - std::pow(-2.0F * t + 2.0F, 3.0F) * 0.5F;
}
// Overshoots a little before settling, for things that pop in.
float ease_out_back(float t) {
  constexpr float c1 = 1.70158F;
  constexpr float c3 = c1 + 1.0F;
  return 1.0F + c3 * std::pow(t - 1.0F, 3.0F) + c1 * std::pow(t - 1.0F, 2.0F);
}
float bump(float t) { return std::sin(kPi * clamp01(t)); }

constexpr platform::Color kGreen{0.35F, 1.0F, 0.45F, 0.0F};
constexpr platform::Color kRed{1.0F, 0.25F, 0.2F, 0.0F};
constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 0.0F};

platform::Color glow(platform::Color color, float alpha) {
  color.a = clamp01(alpha);
  return color;
}

Look rest(float) { return {}; }

// The card leaves the deck (up and to the left of the table) face down, then turns over.
Look card_deal(float t) {
  Look look;
  const float slide = ease_out(phase(t, 0.0F, 0.55F));
  look.dx = -620.0F * (1.0F - slide);
  look.dy = 420.0F * (1.0F - slide);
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

// Down and right to the newest place of the row of played cards under the deck, shrinking to
// its size on the way, gone on arrival (the row then shows the face).
Look card_to_archive(float t) {
  Look look;
  const float e = ease_in_out(clamp01(t));
  look.dx = 400.0F * e;
  look.dy = -580.0F * e;
  look.scale_x = look.scale_y = 1.0F - 0.68F * e;
  look.alpha = 1.0F - phase(t, 0.85F, 1.0F);
  return look;
}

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

Look jokers_end(float t) {
  Look look;
  look.dy = -1500.0F * ease_in(clamp01(t));
  look.alpha = 1.0F - phase(t, 0.5F, 1.0F);
  return look;
}

Look joker_chosen(float t) {
  Look look;
  const float grow = ease_out_back(phase(t, 0.0F, 0.4F));
  look.scale_x = look.scale_y = 1.0F + 0.25F * grow;
  look.dy = 40.0F * grow;
  look.glow = glow(kGold, 0.95F * std::min(1.0F, t * 4.0F));
  return look;
}

Look joker_not_chosen(float t) {
  Look look;
  const float e = ease_out(clamp01(t));
  look.alpha = 1.0F - e;
  look.scale_x = look.scale_y = 1.0F - 0.12F * e;
  return look;
}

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

constexpr std::array<ClipLook, 17> kLooks{{
    // The dealt card.
    {"Deal", card_deal},
    {"Idle", rest},
    {"Right", card_right},
    {"Wrong", card_wrong},
    {"ToArchive", card_to_archive},
    // The joker panel and its jokers.
    {"DealJokers", jokers_deal},
    {"Waiting", jokers_waiting},
    {"End", jokers_end},
    {"Chosen", joker_chosen},
    {"NotChosen", joker_not_chosen},
    // Celebration effects.
    {"Play", effect_play},
    {"GoOut", effect_go_out},
    // The shield display and the spent-joker sign.
    {"AddShield", shield_add},
    {"SubtractShield", shield_subtract},
    {"-1Joker", joker_minus_one, false},
    // Clips that hold still.
    {"Static", rest},
    {"Hidden", [](float) { return Look{.alpha = 0.0F}; }, false},
}};

}  // namespace

const ClipLook* find_clip_look(std::string_view name) {
  for (const ClipLook& entry : kLooks) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

Look look_for(std::string_view clip, float t) {
  const ClipLook* entry = find_clip_look(clip);
  if (entry == nullptr || !std::isfinite(t)) return {};
  return entry->look(t);
}

Look combine(const Look& outer, const Look& inner) {
  Look out;
  out.dx = outer.dx + inner.dx;
  out.dy = outer.dy + inner.dy;
  out.rotation = outer.rotation + inner.rotation;
  out.scale_x = outer.scale_x * inner.scale_x;
  out.scale_y = outer.scale_y * inner.scale_y;
  out.alpha = outer.alpha * inner.alpha;
  out.turn = std::min(outer.turn, inner.turn);
  out.glow = inner.glow.a >= outer.glow.a ? inner.glow : outer.glow;
  out.spread = outer.spread * inner.spread;
  return out;
}

}  // namespace frontend
