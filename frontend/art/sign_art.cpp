/*
 * Draws the outcome signs and two full-screen shades as canvases filled from distance functions,
 * where a negative distance means inside. The tick and the cross share one badge and differ in
 * face colour and mark. The shades are white with varying alpha, kept at a few pixels and given a
 * logical size of the whole 1080 x 2340 screen.
 */
#include "frontend/art/sign_art.hpp"

#include <algorithm>
#include <cmath>

#include "frontend/art/canvas.hpp"

namespace frontend {
namespace {

constexpr int kBadge = 192;

// A round badge with a white ring, its mark drawn by `mark`.
template <typename Mark>
Picture badge(std::uint32_t face, Mark mark) {
  // Later fills cover earlier ones, so the order is shadow, white disc, face, mark. The face's
  // radius of 78 inside the disc's 88 leaves a ring 10 pixels wide, and the shadow, 4 lower, ends
  // at 188 of 192.
  Canvas canvas(kBadge, kBadge);
  const float c = kBadge * 0.5F;
  canvas.fill([&](float x, float y) { return circle_distance(x, y, c, c + 4.0F, 88.0F); },
              Rgba::hex(0x000000, 0.3F), 0, 0, kBadge, kBadge);
  canvas.fill([&](float x, float y) { return circle_distance(x, y, c, c, 88.0F); }, Rgba::hex(0xFFFFFF), 0, 0,
              kBadge, kBadge);
  canvas.fill([&](float x, float y) { return circle_distance(x, y, c, c, 78.0F); }, Rgba::hex(face), 0, 0,
              kBadge, kBadge);
  mark(canvas);
  return {std::move(canvas), static_cast<float>(kBadge), static_cast<float>(kBadge)};
}

}  // namespace

Picture tick_sign() {
  return badge(0x2FA84F, [](Canvas& canvas) {
    canvas.fill(
        [](float x, float y) {
          // The smaller of two distances joins the shapes, and the strokes meet at (82, 130), so
          // the corner closes.
          return std::min(segment_distance(x, y, 52, 100, 82, 130, 12), segment_distance(x, y, 82, 130, 140, 64, 12));
        },
        Rgba::hex(0xFFFFFF), 0, 0, kBadge, kBadge);
  });
}

Picture cross_sign() {
  return badge(0xD9372C, [](Canvas& canvas) {
    canvas.fill(
        [](float x, float y) {
          return std::min(segment_distance(x, y, 62, 62, 130, 130, 12), segment_distance(x, y, 130, 62, 62, 130, 12));
        },
        Rgba::hex(0xFFFFFF), 0, 0, kBadge, kBadge);
  });
}

Picture edge_vignette() {
  // A small picture stretched over the screen: the fade is smooth at any size.
  constexpr int kW = 90;
  constexpr int kH = 195;
  Canvas canvas(kW, kH);
  canvas.fill([](float, float) { return -1.0F; },
              [](float x, float y) {
                const float dx = std::abs(x - kW * 0.5F) / (kW * 0.5F);
                const float dy = std::abs(y - kH * 0.5F) / (kH * 0.5F);
                // The cube holds the fade nearer the top and bottom than the square does at the
                // sides: it starts at about 0.59 of the way out sideways and 0.70 vertically.
                // Alpha reaches 0.85 at the border.
                const float edge = std::max(dx * dx, dy * dy * dy);
                const float a = std::clamp((edge - 0.35F) / 0.65F, 0.0F, 1.0F);
                return Rgba::hex(0xFFFFFF, a * 0.85F);
              },
              0, 0, kW, kH);
  return {std::move(canvas), 1080.0F, 2340.0F};
}

Picture low_shade() {
  constexpr int kW = 8;
  constexpr int kH = 234;
  Canvas canvas(kW, kH);
  canvas.fill([](float, float) { return -1.0F; },
              [](float, float y) {
                // Clear above the screen's middle, where the judged card's lower edge is; dark from
                // a little below it.
                const float t = std::clamp((y / kH - 0.55F) / 0.12F, 0.0F, 1.0F);
                // The ramp runs from 55% to 67% of the height, logical y 1287 to about 1568,
                // easing in and out up to alpha 0.72. Nothing varies along x, so 8 pixels of width
                // are enough.
                return Rgba::hex(0xFFFFFF, 0.72F * t * t * (3.0F - 2.0F * t));
              },
              0, 0, kW, kH);
  return {std::move(canvas), 1080.0F, 2340.0F};
}

}  // namespace frontend
