// The clip looks by what they animate; clip_looks.cpp looks a name up in all of them.
#pragma once

#include <span>

#include "frontend/looks/clip_looks.hpp"

namespace frontend::looks {

// The dealt card and the row of played cards.
std::span<const ClipLook> card_looks();
// The joker panel and its jokers.
std::span<const ClipLook> joker_looks();
// The celebration effects.
std::span<const ClipLook> effect_looks();
// The score, the shield display and their signs.
std::span<const ClipLook> score_looks();

}  // namespace frontend::looks
