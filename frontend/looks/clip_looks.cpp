/*
 * Finds a clip's look by searching the still clips and then the card, joker, effect and score
 * tables, and merges looks of nested objects. The first match wins, so a name repeated in a later
 * table is never reached.
 */
#include "frontend/looks/clip_looks.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "frontend/looks/clip_tables.hpp"

namespace frontend {
namespace {

Look rest(float) { return {}; }

// Clips that hold still, and "Idle", which every animated thing rests in.
constexpr std::array<ClipLook, 3> kStill{{
    {"Idle", rest},
    {"Static", rest},
    {"Hidden", [](float) { return Look{.alpha = 0.0F}; }, false},
}};

}  // namespace

const ClipLook* find_clip_look(std::string_view name) {
  for (const std::span<const ClipLook> table :
       {std::span<const ClipLook>(kStill), looks::card_looks(), looks::joker_looks(), looks::effect_looks(),
        looks::score_looks()}) {
    for (const ClipLook& entry : table) {
      if (entry.name == name) return &entry;
    }
  }
  return nullptr;
}
Look look_for(std::string_view clip, float t) {
  const ClipLook* entry = find_clip_look(clip);
  // A NaN or infinite time would spread through the look's arithmetic into positions, so it gives
  // the resting look.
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
  // The lower turn wins, so a face-down parent keeps its cards face down. Glows do not mix: the
  // stronger alpha wins, and a tie goes to inner.
  out.turn = std::min(outer.turn, inner.turn);
  out.glow = inner.glow.a >= outer.glow.a ? inner.glow : outer.glow;
  out.spread = outer.spread * inner.spread;
  return out;
}

}  // namespace frontend
