/*
 * Composites RGBA pictures in a row-major buffer of four bytes per pixel and supplies the signed
 * distances that fill turns into coverage. Drawing by fill, stamp or draw ends in blend, which
 * clips to the canvas and mixes over what is already there, so later calls land on top. For an
 * outline, dilated makes a grown mask that stamp can tint underneath the original. Edge bleeding
 * belongs after the drawing, because it works from the finished alpha.
 */
#include "frontend/art/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frontend {
namespace {

// Clamping first keeps the cast within 0 to 255. Rounding sends 0.5 (127.5) to 128 and lets a byte
// survive the trip through from_byte unchanged.
std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F));
}

float from_byte(std::uint8_t value) { return static_cast<float>(value) / 255.0F; }

}  // namespace

// Bits above the low 24 are ignored. 0xFF8000 gives r = 1, g = 128/255 (about 0.502) and b = 0.
Rgba Rgba::hex(std::uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16U) & 0xFFU) / 255.0F, static_cast<float>((rgb >> 8U) & 0xFFU) / 255.0F,
          static_cast<float>(rgb & 0xFFU) / 255.0F, alpha};
}

// Alpha is interpolated too. t is not clamped: 0 gives this colour, 1 gives the other, and values
// outside that range extrapolate.
Rgba Rgba::mix(const Rgba& other, float t) const {
  return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
}

// Above 1 the excess is the share of the way to white: 1.25 takes a channel of 0.2 to 0.2 + 0.8 *
// 0.25 = 0.4, and 2 reaches white. Below 1 the channels shrink towards black.
Rgba Rgba::scaled(float factor) const {
  if (factor >= 1.0F) {
    const float t = factor - 1.0F;
    return {r + (1.0F - r) * t, g + (1.0F - g) * t, b + (1.0F - b) * t, a};
  }
  return {r * factor, g * factor, b * factor, a};
}

// Negative sizes become 0. The buffer size is computed from the clamped members, which works
// because they are declared before pixels_; zero bytes make the new canvas transparent black.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4U, 0) {}

// Coordinates outside the canvas read as transparent. In a canvas 10 wide, pixel (3, 2) starts at
// byte (2 * 10 + 3) * 4 = 92.
Rgba Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4U;
  return {from_byte(pixels_[i]), from_byte(pixels_[i + 1]), from_byte(pixels_[i + 2]),
          from_byte(pixels_[i + 3])};
}

std::uint8_t Canvas::alpha_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(x)) *
                     4U +
                 3U];
}

// Overwrites every pixel, alpha included, instead of blending, so a transparent colour erases the
// canvas.
void Canvas::clear(const Rgba& color) {
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = to_byte(color.r);
    pixels_[i + 1] = to_byte(color.g);
    pixels_[i + 2] = to_byte(color.b);
    pixels_[i + 3] = to_byte(color.a);
  }
}

void Canvas::blend(int x, int y, const Rgba& color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float sa = std::clamp(color.a * coverage, 0.0F, 1.0F);
  // Besides saving work, this keeps the divisor oa above zero, since oa is at least sa.
  if (sa <= 0.0F) return;
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4U;
  const float da = from_byte(pixels_[i + 3]);
  const float oa = sa + da * (1.0F - sa);
  // The old colour counts only as far as it was opaque and is still uncovered. Half-opaque white
  // over opaque black has sa = 0.5, keep = 0.5 and oa = 1, giving mid grey; over a transparent
  // pixel keep is 0, so the new colour is stored undiluted.
  const float keep = da * (1.0F - sa);
  pixels_[i] = to_byte((color.r * sa + from_byte(pixels_[i]) * keep) / oa);
  pixels_[i + 1] = to_byte((color.g * sa + from_byte(pixels_[i + 1]) * keep) / oa);
  pixels_[i + 2] = to_byte((color.b * sa + from_byte(pixels_[i + 2]) * keep) / oa);
  pixels_[i + 3] = to_byte(oa);
}

void Canvas::stamp(const Canvas& mask, int x, int y, const Rgba& color, bool turned) {
  for (int my = 0; my < mask.height(); ++my) {
    for (int mx = 0; mx < mask.width(); ++mx) {
      // Half a turn reads the mask from the opposite corner: in a 3 by 2 mask, target (0, 0) takes
      // its alpha from (2, 1). The mask's own colour is never used.
      const std::uint8_t alpha =
          turned ? mask.alpha_at(mask.width() - 1 - mx, mask.height() - 1 - my) : mask.alpha_at(mx, my);
      if (alpha != 0) blend(x + mx, y + my, color, from_byte(alpha));
    }
  }
}

// The corner is rounded to a whole pixel, so an odd size can sit half a pixel off: a mask 5 wide
// centred on 10 starts at 7.5, rounded to 8.
void Canvas::stamp_centered(const Canvas& mask, float cx, float cy, const Rgba& color, bool turned) {
  stamp(mask, static_cast<int>(std::lround(cx - static_cast<float>(mask.width()) * 0.5F)),
        static_cast<int>(std::lround(cy - static_cast<float>(mask.height()) * 0.5F)), color, turned);
}

void Canvas::draw(const Canvas& picture, int x, int y) {
  for (int py = 0; py < picture.height(); ++py) {
    for (int px = 0; px < picture.width(); ++px) {
      const Rgba color = picture.at(px, py);
      if (color.a > 0.0F) blend(x + px, y + py, color, 1.0F);
    }
  }
}

InkBox Canvas::ink() const {
  // The bounds start inside out so that the first inked pixel sets all four; x1 still at -1
  // afterwards means none was found.
  int x0 = width_;
  int y0 = height_;
  int x1 = -1;
  int y1 = -1;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (alpha_at(x, y) == 0) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  // The maxima are inclusive, hence the + 1: ink in columns 2 to 4 is 3 wide.
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Canvas Canvas::crop(const InkBox& box) const {
  Canvas out(box.w, box.h);
  for (int y = 0; y < box.h; ++y) {
    for (int x = 0; x < box.w; ++x) {
      const int sx = box.x + x;
      const int sy = box.y + y;
      // The box may reach past the canvas; those pixels stay transparent in the copy.
      if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
      const std::size_t from =
          (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(sx)) *
          4U;
      const std::size_t to =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(box.w) + static_cast<std::size_t>(x)) * 4U;
      // Bytes are copied directly, not blended, so colour stored under zero alpha is kept too.
      std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(from), 4,
                  out.pixels_.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return out;
}

// The result is `radius` larger on each side, so the source pixel (x, y) sits at (x + radius, y +
// radius) and a caller must shift the stamp back by `radius` to line up. With a radius of 0 or
// more, no offset exceeds that margin, which is why the writes need no bounds check.
Canvas Canvas::dilated(int radius) const {
  // The union of the mask shifted around two rings: round enough for text outlines, and far
  // cheaper than a disc-shaped maximum filter.
  Canvas out(width_ + 2 * radius, height_ + 2 * radius);
  std::vector<std::pair<int, int>> offsets{{0, 0}};
  // The inner ring fills the gap between the centre and the outer ring: radius 4 gives rings at 4
  // and 2. Offsets that round to the same pixel only repeat work.
  for (const float ring : {1.0F, 0.5F}) {
    for (int step = 0; step < 24; ++step) {
      const double angle = 2.0 * std::numbers::pi * step / 24.0;
      offsets.emplace_back(static_cast<int>(std::lround(std::cos(angle) * radius * ring)),
                           static_cast<int>(std::lround(std::sin(angle) * radius * ring)));
    }
  }
  for (const auto& [dx, dy] : offsets) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::uint8_t alpha = alpha_at(x, y);
        if (alpha == 0) continue;
        const std::size_t i =
            (static_cast<std::size_t>(y + radius + dy) * static_cast<std::size_t>(out.width_) +
             static_cast<std::size_t>(x + radius + dx)) *
            4U;
        out.pixels_[i] = out.pixels_[i + 1] = out.pixels_[i + 2] = 255;
        // Taking the maximum keeps overlapping copies from adding up, so soft edges stay soft.
        out.pixels_[i + 3] = std::max(out.pixels_[i + 3], alpha);
      }
    }
  }
  return out;
}

void Canvas::bleed_edges() {
  // Neighbours are read from this untouched copy; otherwise colour written earlier in the scan
  // could change later results. Alpha stays 0, so the visible shape is the same.
  const std::vector<std::uint8_t> source = pixels_;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4U;
      if (source[i + 3] != 0) continue;
      float r = 0;
      float g = 0;
      float b = 0;
      float weight = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
          const std::size_t n = (static_cast<std::size_t>(ny) * static_cast<std::size_t>(width_) +
                                 static_cast<std::size_t>(nx)) *
                                4U;
          // Weighting by alpha lets transparent neighbours add nothing. Reds of 200 at alpha 255
          // and 100 at alpha 85 average to 59500 / 340 = 175.
          const float a = source[n + 3];
          r += source[n] * a;
          g += source[n + 1] * a;
          b += source[n + 2] * a;
          weight += a;
        }
      }
      if (weight <= 0.0F) continue;
      pixels_[i] = static_cast<std::uint8_t>(r / weight);
      pixels_[i + 1] = static_cast<std::uint8_t>(g / weight);
      pixels_[i + 2] = static_cast<std::uint8_t>(b / weight);
    }
  }
}

// Measures to the rectangle shrunk by the radius, then subtracts the radius to round the corners.
// For half sizes 10 and 6 with radius 2 at the origin, the point (13, 0) has qx = 5 and qy = -4,
// giving 5 - 2 = 3; the centre gives -4 - 2 = -6.
float round_rect_distance(float x, float y, float cx, float cy, float half_w, float half_h, float radius) {
  const float qx = std::abs(x - cx) - (half_w - radius);
  const float qy = std::abs(y - cy) - (half_h - radius);
  const float outside = std::hypot(std::max(qx, 0.0F), std::max(qy, 0.0F));
  return outside + std::min(std::max(qx, qy), 0.0F) - radius;
}

float circle_distance(float x, float y, float cx, float cy, float radius) {
  return std::hypot(x - cx, y - cy) - radius;
}

float segment_distance(float x, float y, float ax, float ay, float bx, float by, float half_width) {
  const float px = x - ax;
  const float py = y - ay;
  const float ex = bx - ax;
  const float ey = by - ay;
  const float length2 = ex * ex + ey * ey;
  // Clamping the projection to the ends gives round caps. A segment of no length uses t = 0 and
  // becomes a circle instead of dividing by zero.
  const float t = length2 > 0.0F ? std::clamp((px * ex + py * ey) / length2, 0.0F, 1.0F) : 0.0F;
  return std::hypot(px - ex * t, py - ey * t) - half_width;
}

float polygon_distance(float x, float y, const std::vector<Vertex>& polygon) {
  // Too few points enclose nothing; the huge distance makes fill's coverage 0 everywhere.
  if (polygon.size() < 3) return 1e9F;
  float best = (x - polygon[0].x) * (x - polygon[0].x) + (y - polygon[0].y) * (y - polygon[0].y);
  float sign = 1.0F;
  // j trails i by one and starts at the last vertex, so the closing edge is included. Distances
  // stay squared until the single root at the end.
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const float ex = polygon[j].x - polygon[i].x;
    const float ey = polygon[j].y - polygon[i].y;
    const float wx = x - polygon[i].x;
    const float wy = y - polygon[i].y;
    const float length2 = ex * ex + ey * ey;
    if (length2 <= 0.0F) continue;
    const float t = std::clamp((wx * ex + wy * ey) / length2, 0.0F, 1.0F);
    const float bx = wx - ex * t;
    const float by = wy - ey * t;
    best = std::min(best, bx * bx + by * by);
    const bool c1 = y >= polygon[i].y;
    const bool c2 = y < polygon[j].y;
    const bool c3 = ex * wy > ey * wx;
    // Each edge crossed by a horizontal ray from the point towards larger x flips the sign, so an
    // odd count ends negative, meaning inside, whichever way the outline winds. The mixed >= and <
    // tests count a vertex shared by two edges only once.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(best);
}

std::vector<Vertex> shield_polygon(float cx, float top, float half_width, float height) {
  // A flat, slightly peaked top and sides that curve in to a point at the bottom.
  const float shoulder = top + height * 0.08F;
  std::vector<Vertex> outline{{cx - half_width, shoulder}, {cx, top}, {cx + half_width, shoulder}};
  constexpr int kSteps = 20;
  // Starts at 1 because step 0 would repeat the right shoulder; the last step lands on the tip at
  // (cx, top + height).
  for (int i = 1; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps * 1.5707964F;
    outline.push_back({cx + half_width * std::cos(t), shoulder + (top + height - shoulder) * std::sin(t)});
  }
  // Mirrors the right side upwards without repeating the tip. Step 0 lands on the first vertex
  // again, and polygon_distance skips the zero-length closing edge that results.
  for (int i = kSteps - 1; i >= 0; --i) {
    const float t = static_cast<float>(i) / kSteps * 1.5707964F;
    outline.push_back({cx - half_width * std::cos(t), shoulder + (top + height - shoulder) * std::sin(t)});
  }
  return outline;
}

}  // namespace frontend
