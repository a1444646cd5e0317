/*
 * Fits the fixed logical screen into a drawable at one uniform scale, centres it, and converts
 * points both ways, flipping y between up and down.
 */
#include "frontend/layout.hpp"

#include <algorithm>

namespace frontend {

Layout::Layout(int pixel_width, int pixel_height) {
  // At least one pixel, so scale_ stays above zero and to_logical can divide by it. A 1080 x 2400
  // drawable gives scale 1 and bars of 30 pixels above and below.
  const float w = static_cast<float>(std::max(pixel_width, 1));
  const float h = static_cast<float>(std::max(pixel_height, 1));
  scale_ = std::min(w / kLogicalWidth, h / kLogicalHeight);
  viewport_.w = kLogicalWidth * scale_;
  viewport_.h = kLogicalHeight * scale_;
  viewport_.x = (w - viewport_.w) * 0.5F;
  viewport_.y = (h - viewport_.h) * 0.5F;
  drawable_ = {0.0F, 0.0F, w, h};
}

Point Layout::to_pixels(Point logical) const {
  return {viewport_.x + (logical.x + kLogicalWidth * 0.5F) * scale_,
          viewport_.y + (kLogicalHeight * 0.5F - logical.y) * scale_};
}

Point Layout::to_logical(Point pixel) const {
  return {(pixel.x - viewport_.x) / scale_ - kLogicalWidth * 0.5F,
          kLogicalHeight * 0.5F - (pixel.y - viewport_.y) / scale_};
}

bool Layout::on_screen(Point pixel) const {
  return pixel.x >= viewport_.x && pixel.x < viewport_.x + viewport_.w && pixel.y >= viewport_.y &&
         pixel.y < viewport_.y + viewport_.h;
}

}  // namespace frontend
