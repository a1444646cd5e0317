// The signs that answer an outcome on the table: the tick of a right answer, the cross of a
// wrong one, and the red edge a wrong answer flashes around the screen. Made by the picture book.
#pragma once

#include "frontend/art/picture.hpp"

namespace frontend {

Picture tick_sign();
Picture cross_sign();
// White at the screen's edges, fading to nothing inside; tinted by the image that shows it.
Picture edge_vignette();
// White from a little below the screen's middle down, clear above: tinted black, it darkens the
// lower table and leaves the card in the middle bright.
Picture low_shade();

}  // namespace frontend
