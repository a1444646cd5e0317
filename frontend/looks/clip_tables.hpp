// The clip looks by what they animate; clip_looks.cpp looks a name up in all of them.
#pragma once

#include <span>

#include "frontend/looks/clip_looks.hpp"

namespace frontend::looks {

// The dealt card and the row of played cards.
std::span<const ClipLook> card_looks();
// The joker panel and its jokers.
std::span<const ClipLook> joker_looks();
// Celebrations, the shield display and the score's signs.
std::span<const ClipLook> score_looks();

}  // namespace frontend::looks
