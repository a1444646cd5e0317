/*
 * Builds a chain of halved copies of a picture and samples regions from it with bilinear
 * filtering. The constructor fills the chain and works out the opaque and round flags once, and
 * the sampling methods are const and only read them. Both ways of sampling first pick a level by
 * how strongly the region is reduced, then scale the region from full-picture pixels to that
 * level's pixels. The straight copy uses per-axis tables and integer weights, while the turned one
 * computes a position for each output pixel in floating point.
 */
#include "frontend/art/resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace frontend {
namespace {

// Four bytes per pixel, rows packed without padding. The casts come before the multiplication so
// that it is done in size_t rather than int.
std::size_t offset(int x, int y, int width) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4U;
}

// Each pixel the mean of the 2 x 2 below it, colour weighted by alpha so transparent pixels
// do not darken the edges; an odd last row or column repeats.
Canvas halved(const Canvas& source) {
  // Rounding up keeps an odd last column: a width of 5 becomes 3, and output column 2 reads source
  // column 4 twice. A side of 1 stays 1, so a long thin picture can go on halving its other side.
  const int w = (source.width() + 1) / 2;
  const int h = (source.height() + 1) / 2;
  Canvas out(w, h);
  const std::uint8_t* in = source.pixels().data();
  std::uint8_t* px = out.pixels().data();
  for (int y = 0; y < h; ++y) {
    const int y0 = 2 * y;
    const int y1 = std::min(y0 + 1, source.height() - 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = 2 * x;
      const int x1 = std::min(x0 + 1, source.width() - 1);
      const std::uint8_t* taps[4] = {in + offset(x0, y0, source.width()), in + offset(x1, y0, source.width()),
                                     in + offset(x0, y1, source.width()),
                                     in + offset(x1, y1, source.width())};
      unsigned alpha = 0;
      unsigned sum[3] = {0, 0, 0};
      unsigned plain[3] = {0, 0, 0};
      for (const std::uint8_t* tap : taps) {
        alpha += tap[3];
        for (int c = 0; c < 3; ++c) {
          sum[c] += static_cast<unsigned>(tap[c]) * tap[3];
          plain[c] += tap[c];
        }
      }
      std::uint8_t* o = px + offset(x, y, w);
      for (int c = 0; c < 3; ++c) {
        // One opaque red pixel beside three clear black ones gives alpha = 255 and a red sum of
        // 65025, so red stays 255 while the stored alpha falls to 64. With no alpha at all the
        // weighted mean would divide by zero, so the plain mean is used.
        o[c] = static_cast<std::uint8_t>(alpha > 0 ? (sum[c] + alpha / 2) / alpha : (plain[c] + 2) / 4);
      }
      o[3] = static_cast<std::uint8_t>((alpha + 2) / 4);
    }
  }
  return out;
}

// Where each output column (or row) samples: the lower tap and the upper tap's weight of 256.
struct Taps {
  std::vector<int> at;
  std::vector<int> next;
  std::vector<int> weight;
};

// Precomputes one axis, so the pixel loop does no position arithmetic. Pixel centres are lined up:
// 8 source pixels onto 4 outputs gives a step of 2, and output 0 samples at 0.5, halfway between
// pixels 0 and 1 with weight 128. The clamp is to the level's edges and not to the region's, so an
// enlarged region may blend with the picture just around it.
Taps taps(float start, float length, int out, int limit) {
  Taps t;
  t.at.resize(static_cast<std::size_t>(out));
  t.next.resize(static_cast<std::size_t>(out));
  t.weight.resize(static_cast<std::size_t>(out));
  const float step = length / static_cast<float>(out);
  for (int i = 0; i < out; ++i) {
    const float u =
        std::clamp(start + (static_cast<float>(i) + 0.5F) * step - 0.5F, 0.0F, static_cast<float>(limit - 1));
    const int lower = static_cast<int>(u);
    const auto index = static_cast<std::size_t>(i);
    t.at[index] = lower;
    t.next[index] = std::min(lower + 1, limit - 1);
    // Rounding can give the full 256; the blend allows for it, since the other tap's share is then
    // 0.
    t.weight[index] = static_cast<int>(std::lround((u - static_cast<float>(lower)) * 256.0F));
  }
  return t;
}

// Compares the picture along circles about its centre: each ring must hold one colour.
bool looks_round(const Canvas& picture) {
  // Only a square can look the same at any turn, and below 8 pixels the rings would be too coarse
  // to judge.
  if (picture.width() != picture.height() || picture.width() < 8) return false;
  const float half = static_cast<float>(picture.width()) * 0.5F;
  constexpr int kRings = 48;
  constexpr int kSpokes = 24;
  constexpr int kTolerance = 6;
  for (int ring = 0; ring < kRings; ++ring) {
    // Ring radii stop short of half - 1, so the samples stay inside the picture and the corners
    // are left to the second pass.
    const float radius = (static_cast<float>(ring) + 0.5F) / kRings * (half - 1.0F);
    int low[4] = {255, 255, 255, 255};
    int high[4] = {0, 0, 0, 0};
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
      const float angle = 2.0F * 3.14159265F * static_cast<float>(spoke) / kSpokes;
      const int x = std::clamp(static_cast<int>(half + radius * std::cos(angle)), 0, picture.width() - 1);
      const int y = std::clamp(static_cast<int>(half + radius * std::sin(angle)), 0, picture.height() - 1);
      const std::uint8_t* px = &picture.pixels()[offset(x, y, picture.width())];
      for (int c = 0; c < 4; ++c) {
        low[c] = std::min(low[c], static_cast<int>(px[c]));
        high[c] = std::max(high[c], static_cast<int>(px[c]));
      }
    }
    for (int c = 0; c < 4; ++c) {
      if (high[c] - low[c] > kTolerance) return false;
    }
  }
  // Outside the largest circle the square holds, a turn would show its corners: nothing there.
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const float dx = static_cast<float>(x) + 0.5F - half;
      const float dy = static_cast<float>(y) + 0.5F - half;
      if (dx * dx + dy * dy >= (half - 1.0F) * (half - 1.0F) &&
          picture.pixels()[offset(x, y, picture.width()) + 3] > kTolerance)
        return false;
    }
  }
  return true;
}

}  // namespace

PictureLevels::PictureLevels(Canvas full) {
  // An empty picture leaves the chain empty and both flags false, and empty() reports it.
  if (full.empty()) return;
  opaque_ = true;
  const std::vector<std::uint8_t>& px = full.pixels();
  // Steps through the alpha bytes and stops at the first that is not 255.
  for (std::size_t i = 3; i < px.size() && opaque_; i += 4) opaque_ = px[i] == 255;
  round_ = looks_round(full);
  // The move comes last because the two flags are computed from `full`.
  levels_.push_back(std::move(full));
  while (levels_.back().width() > 1 || levels_.back().height() > 1) levels_.push_back(halved(levels_.back()));
}

std::size_t PictureLevels::level_for(float w, float h, int out_w, int out_h) const {
  if (out_w <= 0 || out_h <= 0) return 0;
  // The smaller of the two ratios decides, so neither axis drops below the wanted size. A
  // 500-pixel card shown 90 wide is reduced about 5.6 times: that passes 2 and 4 but not 8, so
  // level 2, 125 pixels wide, is used.
  const float reduction = std::min(w / static_cast<float>(out_w), h / static_cast<float>(out_h));
  std::size_t level = 0;
  while (level + 1 < levels_.size() && reduction >= static_cast<float>(2U << level)) ++level;
  return level;
}

Canvas PictureLevels::resample(float x, float y, float w, float h, int out_w, int out_h) const {
  if (empty() || out_w <= 0 || out_h <= 0 || w <= 0.0F || h <= 0.0F) return {};
  const Canvas& source = levels_[level_for(w, h, out_w, out_h)];
  // The true ratio of the sizes is used instead of a power of two, because halving rounds up: a
  // 5-pixel picture has a 3-pixel level 1, a factor of 0.6.
  const float fx = static_cast<float>(source.width()) / static_cast<float>(width());
  const float fy = static_cast<float>(source.height()) / static_cast<float>(height());
  const Taps across = taps(x * fx, w * fx, out_w, source.width());
  const Taps down = taps(y * fy, h * fy, out_h, source.height());

  Canvas out(out_w, out_h);
  const std::uint8_t* in = source.pixels().data();
  std::uint8_t* o = out.pixels().data();
  const auto sw = static_cast<std::size_t>(source.width());
  for (int row = 0; row < out_h; ++row) {
    const auto r = static_cast<std::size_t>(row);
    const std::uint8_t* upper = in + static_cast<std::size_t>(down.at[r]) * sw * 4U;
    const std::uint8_t* lower = in + static_cast<std::size_t>(down.next[r]) * sw * 4U;
    const int wy = down.weight[r];
    for (int col = 0; col < out_w; ++col) {
      const auto c = static_cast<std::size_t>(col);
      const std::size_t a = static_cast<std::size_t>(across.at[c]) * 4U;
      const std::size_t b = static_cast<std::size_t>(across.next[c]) * 4U;
      const int wx = across.weight[c];
      for (std::size_t k = 0; k < 4; ++k) {
        // Horizontal and vertical weights each add up to 256, so the result carries a factor of
        // 65536. Adding 32768 before the shift by 16 rounds to nearest, and the largest sum, 255 *
        // 65536, still fits an int.
        const int top = upper[a + k] * (256 - wx) + upper[b + k] * wx;
        const int bottom = lower[a + k] * (256 - wx) + lower[b + k] * wx;
        *o++ = static_cast<std::uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
      }
    }
  }
  return out;
}

Canvas PictureLevels::transformed(float x, float y, float w, float h, const float (&inverse)[6],
                                  float reduction, int out_w, int out_h) const {
  if (empty() || out_w <= 0 || out_h <= 0 || w <= 0.0F || h <= 0.0F) return {};
  // Same thresholds as level_for, but with the caller's reduction, since the output size of a
  // turned picture does not tell its scale.
  std::size_t index = 0;
  while (index + 1 < levels_.size() && reduction >= static_cast<float>(2U << index)) ++index;
  const Canvas& source = levels_[index];
  const float fx = static_cast<float>(source.width()) / static_cast<float>(width());
  const float fy = static_cast<float>(source.height()) / static_cast<float>(height());
  // The region in the level's pixels; taps outside it are transparent, which smooths the edges.
  const float left = x * fx;
  const float top = y * fy;
  const float span_x = w * fx;
  const float span_y = h * fy;
  const int x_begin = static_cast<int>(std::floor(left));
  const int y_begin = static_cast<int>(std::floor(top));
  const int x_end = std::min(source.width(), static_cast<int>(std::ceil(left + span_x)));
  const int y_end = std::min(source.height(), static_cast<int>(std::ceil(top + span_y)));
  const std::uint8_t* in = source.pixels().data();
  const auto texel = [&](int tx, int ty) -> const std::uint8_t* {
    static constexpr std::uint8_t kClear[4] = {0, 0, 0, 0};
    if (tx < x_begin || ty < y_begin || tx >= x_end || ty >= y_end) return kClear;
    return in + offset(tx, ty, source.width());
  };
  Canvas out(out_w, out_h);
  std::uint8_t* o = out.pixels().data();
  for (int row = 0; row < out_h; ++row) {
    const float py = static_cast<float>(row) + 0.5F;
    for (int col = 0; col < out_w; ++col, o += 4) {
      const float px = static_cast<float>(col) + 0.5F;
      const float s = inverse[0] * px + inverse[1] * py + inverse[2];
      const float t = inverse[3] * px + inverse[4] * py + inverse[5];
      // Turns the 0..1 position into level pixels, with whole numbers on pixel centres: over a
      // span of 100 from 0, s = 0.5 gives 49.5, evenly between pixels 49 and 50.
      const float u = left + s * span_x - 0.5F;
      const float v = top + t * span_y - 0.5F;
      // This far out the four taps would be clear, so the pixel is skipped and keeps the empty
      // value the new canvas gave it.
      if (u < -1.0F || v < -1.0F || u > static_cast<float>(x_end) || v > static_cast<float>(y_end)) continue;
      // floor and not a plain cast, because u may lie between -1 and 0: a cast would turn -0.3
      // into 0, where the left tap has to be the clear pixel at -1.
      const int ux = static_cast<int>(std::floor(u));
      const int vy = static_cast<int>(std::floor(v));
      const float ax = u - static_cast<float>(ux);
      const float ay = v - static_cast<float>(vy);
      const std::uint8_t* taps[4] = {texel(ux, vy), texel(ux + 1, vy), texel(ux, vy + 1),
                                     texel(ux + 1, vy + 1)};
      const float weights[4] = {(1.0F - ax) * (1.0F - ay), ax * (1.0F - ay), (1.0F - ax) * ay, ax * ay};
      // Colour weighted by alpha, so the transparent border does not darken the edge.
      float alpha = 0.0F;
      float colour[3] = {0.0F, 0.0F, 0.0F};
      for (int k = 0; k < 4; ++k) {
        const float a = weights[k] * static_cast<float>(taps[k][3]);
        alpha += a;
        for (int c = 0; c < 3; ++c) colour[c] += a * static_cast<float>(taps[k][c]);
      }
      // Nothing visible under the pixel; going on would divide by zero.
      if (alpha <= 0.0F) continue;
      // Dividing by the summed alpha restores the full colour: at an edge where half the weight
      // falls on opaque pixels of red 200, red stays 200 and alpha becomes 128.
      for (int c = 0; c < 3; ++c)
        o[c] = static_cast<std::uint8_t>(std::min(255.0F, colour[c] / alpha + 0.5F));
      o[3] = static_cast<std::uint8_t>(std::min(255.0F, alpha + 0.5F));
    }
  }
  return out;
}

}  // namespace frontend
