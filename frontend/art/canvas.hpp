// A small RGBA picture in memory with anti-aliased shape filling by signed distance, used by
// the procedural art to draw every picture of the game and by the tests to inspect them.
// Pixels are 8-bit R, G, B, A in that byte order, straight (not premultiplied) alpha.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace frontend {

struct Rgba {
  float r = 1.0F;
  float g = 1.0F;
  float b = 1.0F;
  float a = 1.0F;

  // 0xRRGGBB with a separate alpha.
  static Rgba hex(std::uint32_t rgb, float alpha = 1.0F);
  Rgba with_alpha(float alpha) const { return {r, g, b, alpha}; }
  Rgba mix(const Rgba& other, float t) const;
  Rgba scaled(float factor) const;  // lighter (>1) or darker (<1), alpha kept
};

struct InkBox {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }
  Rgba at(int x, int y) const;
  std::uint8_t alpha_at(int x, int y) const;

  void clear(const Rgba& color);
  // Blends `color` over one pixel with the given coverage (0 to 1).
  void blend(int x, int y, const Rgba& color, float coverage);

  // Fills a shape over the box [x0, x1) x [y0, y1) (clipped to the canvas), anti-aliased over
  // one pixel at its edge. `shape(x, y)` is the distance to its edge, negative inside, in
  // pixels; `paint` is an Rgba or a function (x, y) -> Rgba for gradients and patterns.
  template <class Shape, class Paint>
  void fill(const Shape& shape, const Paint& paint, float x0, float y0, float x1, float y1);

  // Draws `mask` (its alpha) in `color` with its top-left corner at (x, y); `turned` draws it
  // upside down (rotated half a turn), as the lower corners of a card are.
  void stamp(const Canvas& mask, int x, int y, const Rgba& color, bool turned = false);
  // As stamp, with the mask's centre at (cx, cy).
  void stamp_centered(const Canvas& mask, float cx, float cy, const Rgba& color, bool turned = false);
  // Draws another picture over this one, its top-left corner at (x, y).
  void draw(const Canvas& picture, int x, int y);

  // The box of pixels with any alpha; empty when the canvas is transparent.
  InkBox ink() const;
  // A copy of the box.
  Canvas crop(const InkBox& box) const;
  // The alpha grown by `radius` pixels in every direction (for outlines), as a new mask.
  Canvas dilated(int radius) const;
  // Spreads colour into fully transparent pixels next to drawn ones, so that filtering while
  // scaling does not pull dark fringes in from the transparent black around a shape.
  void bleed_edges();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

template <class Shape, class Paint>
void Canvas::fill(const Shape& shape, const Paint& paint, float x0, float y0, float x1, float y1) {
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int ix1 = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
  const int iy1 = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y < iy1; ++y) {
    const float py = static_cast<float>(y) + 0.5F;
    for (int x = ix0; x < ix1; ++x) {
      const float px = static_cast<float>(x) + 0.5F;
      const float coverage = std::clamp(0.5F - shape(px, py), 0.0F, 1.0F);
      if (coverage <= 0.0F) continue;
      if constexpr (std::is_same_v<Paint, Rgba>) {
        blend(x, y, paint, coverage);
      } else {
        blend(x, y, paint(px, py), coverage);
      }
    }
  }
}

// Signed distances of the shapes the art is made of.
float round_rect_distance(float x, float y, float cx, float cy, float half_w, float half_h, float radius);
float circle_distance(float x, float y, float cx, float cy, float radius);
float segment_distance(float x, float y, float ax, float ay, float bx, float by, float half_width);

struct Vertex {
  float x = 0.0F;
  float y = 0.0F;
};
float polygon_distance(float x, float y, const std::vector<Vertex>& polygon);
// The outline of a heraldic shield, `height` tall from `top`, pointed at the bottom.
std::vector<Vertex> shield_polygon(float cx, float top, float half_width, float height);

}  // namespace frontend
