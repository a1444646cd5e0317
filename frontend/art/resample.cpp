#include "frontend/art/resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace frontend {
namespace {

std::size_t offset(int x, int y, int width) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4U;
}

// Each pixel the mean of the 2 x 2 below it, colour weighted by alpha so transparent pixels
// do not darken the edges; an odd last row or column repeats.
Canvas halved(const Canvas& source) {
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
    t.weight[index] = static_cast<int>(std::lround((u - static_cast<float>(lower)) * 256.0F));
  }
  return t;
}

// Compares the picture along circles about its centre: each ring must hold one colour.
bool looks_round(const Canvas& picture) {
  if (picture.width() != picture.height() || picture.width() < 8) return false;
  const float half = static_cast<float>(picture.width()) * 0.5F;
  constexpr int kRings = 48;
  constexpr int kSpokes = 24;
  constexpr int kTolerance = 6;
  for (int ring = 0; ring < kRings; ++ring) {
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
  if (full.empty()) return;
  opaque_ = true;
  const std::vector<std::uint8_t>& px = full.pixels();
  for (std::size_t i = 3; i < px.size() && opaque_; i += 4) opaque_ = px[i] == 255;
  round_ = looks_round(full);
  levels_.push_back(std::move(full));
  while (levels_.back().width() > 1 || levels_.back().height() > 1) levels_.push_back(halved(levels_.back()));
}

Canvas PictureLevels::resample(float x, float y, float w, float h, int out_w, int out_h) const {
  if (empty() || out_w <= 0 || out_h <= 0 || w <= 0.0F || h <= 0.0F) return {};
  // The smallest level still at least as large as the output along both axes.
  const float reduction = std::min(w / static_cast<float>(out_w), h / static_cast<float>(out_h));
  std::size_t level = 0;
  while (level + 1 < levels_.size() && reduction >= static_cast<float>(2U << level)) ++level;
  const Canvas& source = levels_[level];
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
        const int top = upper[a + k] * (256 - wx) + upper[b + k] * wx;
        const int bottom = lower[a + k] * (256 - wx) + lower[b + k] * wx;
        *o++ = static_cast<std::uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
      }
    }
  }
  return out;
}

}  // namespace frontend
