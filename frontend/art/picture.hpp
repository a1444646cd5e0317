// A made picture: its pixels, the size it is drawn at in logical units when the scene gives no
// size, and, for stretchable panels and buttons, the border kept unscaled (nine-slice).
#pragma once

#include "frontend/art/canvas.hpp"

namespace frontend {

struct Picture {
  Canvas canvas;
  float logical_width = 0.0F;
  float logical_height = 0.0F;
  // Pixels of each edge that are drawn at their own size when the picture is stretched;
  // 0 stretches the whole picture.
  int slice = 0;
  // Logical size of that edge.
  float slice_logical = 0.0F;
};

}  // namespace frontend
