#include "frontend/sdl/text_fit.hpp"

#include <algorithm>

namespace frontend {

int fitted_pixel_size(int wanted, int box_width, const std::function<int(int)>& width_at) {
  wanted = std::max(wanted, 1);
  const int full = width_at(wanted);
  if (full <= box_width || box_width <= 0 || full <= 0) return wanted;
  // Text widths grow nearly in proportion to the size; hinting and rounding leave a pixel or
  // two over now and then, taken off one size at a time.
  int size = std::clamp(static_cast<int>(static_cast<long long>(wanted) * box_width / full), 1, wanted - 1);
  while (size > 1 && width_at(size) > box_width) --size;
  return size;
}

}  // namespace frontend
