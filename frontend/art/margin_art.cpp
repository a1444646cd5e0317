#include "frontend/art/margin_art.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frontend/art/card_art.hpp"

namespace frontend {
namespace {

// Half the logical size: the picture is faint and soft, drawn small.
constexpr int kW = 380;
constexpr int kH = 520;
constexpr int kCards = 5;
constexpr float kFanDegrees = 64.0F;  // from the first card to the last

const Rgba kCream = Rgba::hex(0xF3E9C6);
const Rgba kShadowGreen = Rgba::hex(0x06301B);

// A card of the fan: centre, half size and turn (radians, clockwise on the canvas).
struct FanCard {
  float cx, cy, half_w, half_h, turn;
  // A canvas point in the card's own frame.
  void local(float x, float y, float& lx, float& ly) const {
    const float dx = x - cx;
    const float dy = y - cy;
    lx = dx * std::cos(turn) + dy * std::sin(turn);
    ly = -dx * std::sin(turn) + dy * std::cos(turn);
  }
};

void draw_card(Canvas& canvas, const FanCard& card) {
  const float reach = std::hypot(card.half_w, card.half_h) + 2.0F;
  const float x0 = card.cx - reach, x1 = card.cx + reach, y0 = card.cy - reach, y1 = card.cy + reach;
  const float radius = card.half_w * 0.14F;
  const auto body = [&](float x, float y) {
    float lx = 0.0F, ly = 0.0F;
    card.local(x, y, lx, ly);
    return round_rect_distance(lx, ly, 0.0F, 0.0F, card.half_w, card.half_h, radius);
  };
  // The body a little darker than the felt, so the cards read over one another.
  canvas.fill(body, kShadowGreen.with_alpha(0.26F), x0, y0, x1, y1);
  const auto rim = [&](float x, float y) { return std::abs(body(x, y)) - 1.2F; };
  canvas.fill(rim, kCream.with_alpha(0.20F), x0, y0, x1, y1);
  const float inset = card.half_w * 0.14F;
  const auto inner = [&](float x, float y) {
    float lx = 0.0F, ly = 0.0F;
    card.local(x, y, lx, ly);
    return std::abs(round_rect_distance(lx, ly, 0.0F, 0.0F, card.half_w - inset, card.half_h - inset,
                                        radius * 0.6F)) -
           0.7F;
  };
  canvas.fill(inner, kCream.with_alpha(0.12F), x0, y0, x1, y1);
  // A diamond in the middle of the back, turned with the card.
  const auto diamond = [&](float x, float y) {
    float lx = 0.0F, ly = 0.0F;
    card.local(x, y, lx, ly);
    const float a = card.half_w * 0.34F;
    const float b = card.half_h * 0.30F;
    return (std::abs(lx) / a + std::abs(ly) / b - 1.0F) * std::min(a, b) * 0.7F;
  };
  canvas.fill(diamond, kCream.with_alpha(0.13F), x0, y0, x1, y1);
}

}  // namespace

Picture margin_picture(Fonts& fonts) {
  Canvas canvas(kW, kH);
  const float pivot_x = kW * 0.5F;
  const float pivot_y = kH * 0.78F;
  const float half_w = kW * 0.15F;
  const float half_h = half_w * 1.4F;
  const float arm = half_h * 1.6F;
  for (int i = 0; i < kCards; ++i) {
    const float degrees = -kFanDegrees * 0.5F + kFanDegrees * static_cast<float>(i) / (kCards - 1);
    const float turn = degrees * std::numbers::pi_v<float> / 180.0F;
    draw_card(canvas, {pivot_x + arm * std::sin(turn), pivot_y - arm * std::cos(turn), half_w, half_h, turn});
  }
  // The four suits in a row under the fan.
  const int pip_size = static_cast<int>(kW * 0.11F);
  const char suits[] = {'S', 'H', 'D', 'C'};
  for (int i = 0; i < 4; ++i) {
    const Canvas pip = fonts.render_ink(suit_symbol(suits[i]), Face::Regular, pip_size);
    if (pip.empty()) continue;
    const float x = kW * (0.5F + (static_cast<float>(i) - 1.5F) * 0.16F);
    canvas.stamp_centered(pip, x, kH * 0.90F, kCream.with_alpha(0.16F));
  }
  return {std::move(canvas), kMarginArtWidth, kMarginArtHeight, 0, 0.0F};
}

}  // namespace frontend
