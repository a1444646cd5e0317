// A picture kept for drawing at the size it is shown: the full picture and a chain of halvings
// of it, from which any region is resampled to an exact pixel size. Sampling bilinearly from
// the level just above the wanted size keeps a strong reduction (a 500-pixel card shown 90
// pixels wide) smooth, where sampling the full picture would skip most of its pixels.
#pragma once

#include <cstddef>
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

  // The levels: 0 is the full picture, each next one half the size of the one before.
  std::size_t level_count() const { return levels_.size(); }
  const Canvas& level(std::size_t index) const { return levels_[index]; }
  // The smallest level at which a region w x h of the full picture is still at least
  // out_w x out_h pixels.
  std::size_t level_for(float w, float h, int out_w, int out_h) const;

  // The region [x, x + w) x [y, y + h) of the full picture, in its pixels, as a picture of
  // out_w x out_h pixels.
  Canvas resample(float x, float y, float w, float h, int out_w, int out_h) const;
  // The same region turned and scaled: output pixel centre (px, py) shows the picture's point
  // (x + w * s, y + h * t) where (s, t) = (inverse[0] px + inverse[1] py + inverse[2],
  // inverse[3] px + inverse[4] py + inverse[5]), transparent where (s, t) leaves [0, 1]^2.
  // `reduction` is full-picture pixels per output pixel, which picks the level.
  Canvas transformed(float x, float y, float w, float h, const float (&inverse)[6], float reduction,
                     int out_w, int out_h) const;

 private:
  std::vector<Canvas> levels_;
  bool opaque_ = false;
  bool round_ = false;
};

}  // namespace frontend
