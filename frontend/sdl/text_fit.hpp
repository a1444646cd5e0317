// The size a line of text is set in so that it fits its box's width: the size asked for when
// it fits, else the largest smaller whole pixel size that does, never a larger one. Text set
// at the size it is shown stays crisp, where a texture shrunk to the box would blur.
#pragma once

#include <functional>

namespace frontend {

// `width_at(size)` is the text's width in pixels set at `size` pixels to the em; `box_width`
// the room it has, in pixels. At least 1.
int fitted_pixel_size(int wanted, int box_width, const std::function<int(int)>& width_at);

}  // namespace frontend
