// The quiet picture on the table beside the portrait screen when the window is wider than it:
// a faint fan of five card backs over a row of the four suit pips, in cream on the felt's
// green, transparent elsewhere. Symmetric, so one picture serves both sides.
#pragma once

#include "frontend/art/fonts.hpp"
#include "frontend/art/picture.hpp"

namespace frontend {

// Its size in logical units of the reference screen, as drawn beside it.
inline constexpr float kMarginArtWidth = 760.0F;
inline constexpr float kMarginArtHeight = 1040.0F;

Picture margin_picture(Fonts& fonts);

}  // namespace frontend
