// A picture kept for drawing at the size it is shown: the full picture and a chain of halvings
// of it, from which any region is resampled to an exact pixel size. Sampling bilinearly from
// the level just above the wanted size keeps a strong reduction (a 500-pixel card shown 90
// pixels wide) smooth, where sampling the full picture would skip most of its pixels.
#pragma once

#include <vector>

#include "frontend/art/canvas.hpp"

namespace frontend {

class PictureLevels {
 public:
  PictureLevels() = default;
  explicit PictureLevels(Canvas full);

  bool empty() const { return levels_.empty() || levels_.front().empty(); }
  int width() const { return empty() ? 0 : levels_.front().width(); }
  int height() const { return empty() ? 0 : levels_.front().height(); }
  const Canvas& full() const { return levels_.front(); }
  // Whether every pixel is fully opaque (drawn without blending).
  bool opaque() const { return opaque_; }
  // Whether the picture is a square that looks the same at any turn (a round glow), within
  // a step of the eight-bit channels.
  bool round() const { return round_; }

  // The region [x, x + w) x [y, y + h) of the full picture, in its pixels, as a picture of
  // out_w x out_h pixels.
  Canvas resample(float x, float y, float w, float h, int out_w, int out_h) const;

 private:
  std::vector<Canvas> levels_;
  bool opaque_ = false;
  bool round_ = false;
};

}  // namespace frontend
