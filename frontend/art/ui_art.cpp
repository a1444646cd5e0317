/*
 * Paints the interface pictures in code: panels, buttons, fields, icons, effects, captions, flags
 * and soft overlays. The usual path is to make a canvas, fill it layer by layer from back to
 * front, and return it through sized() with its logical size and, for stretchable pieces, its
 * fixed border. Shapes are distance functions, negative inside, so a constant -1 covers the whole
 * canvas and leaves the look to the colour function. Random detail comes from Dice with fixed
 * seeds, so the number and order of its draws are part of each picture.
 */
#include "frontend/art/ui_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "frontend/art/captions.hpp"
#include "frontend/art/card_art.hpp"

namespace frontend {
namespace {

// A small deterministic generator: the same name always gives the same picture.
class Dice {
 public:
  // The shifts and xors in next() would keep a state of 0 at 0 for good, so a zero seed is
  // replaced.
  explicit Dice(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9U : seed) {}
  float next() {
    state_ ^= state_ << 13U;
    state_ ^= state_ >> 17U;
    state_ ^= state_ << 5U;
    // Takes the low 24 bits, which a float holds exactly, so the result lies in [0, 1) and does
    // not round up to 1.
    return static_cast<float>(state_ & 0xFFFFFFU) / static_cast<float>(0x1000000);
  }

 private:
  std::uint32_t state_;
};

std::uint32_t hash(std::string_view text) {
  std::uint32_t h = 2166136261U;
  for (const char c : text) {
    // The cast keeps bytes above 127 from being sign-extended, so the hash does not depend on
    // whether char is signed. The multiplication wraps in unsigned arithmetic as intended.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619U;
  }
  return h;
}

// Eases from 0 at edge0 to 1 at edge1 with a flat slope at both ends. The edges must differ, or
// the division has a zero divisor.
float smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0F, 1.0F);
  return t * t * (3.0F - 2.0F * t);
}

Picture sized(Canvas canvas, float logical_w, float logical_h, int slice = 0, float slice_logical = 0) {
  return {std::move(canvas), logical_w, logical_h, slice, slice_logical};
}

const std::array<Rgba, 8> kConfetti{Rgba::hex(0xFF5A5F), Rgba::hex(0xFFC857), Rgba::hex(0x4ECDC4),
                                    Rgba::hex(0x5D9CEC), Rgba::hex(0xA66CFF), Rgba::hex(0xFF9F1C),
                                    Rgba::hex(0x7BE495), Rgba::hex(0xFFFFFF)};

// Scatters tilted rounded strips in a ring between `inner` and `outer` around the canvas centre.
// Each piece takes five draws from the dice, in the order angle, radius, turn, size, colour;
// adding or moving one changes the pieces after it.
void confetti(Canvas& canvas, Dice& dice, int count, float inner, float outer, float size) {
  const float cx = canvas.width() * 0.5F;
  const float cy = canvas.height() * 0.5F;
  for (int i = 0; i < count; ++i) {
    const float angle = dice.next() * 2.0F * std::numbers::pi_v<float>;
    const float radius = inner + (outer - inner) * dice.next();
    const float x = cx + std::cos(angle) * radius;
    const float y = cy + std::sin(angle) * radius;
    const float turn = dice.next() * std::numbers::pi_v<float>;
    const float half_w = size * (0.5F + dice.next() * 0.5F);
    const float half_h = half_w * 0.45F;
    const Rgba color = kConfetti[static_cast<std::size_t>(dice.next() * kConfetti.size()) % kConfetti.size()];
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    canvas.fill(
        [&](float px, float py) {
          // Rotates the pixel back into the strip's own axes, so the upright rectangle distance
          // can be used.
          const float lx = (px - x) * c + (py - y) * s;
          const float ly = -(px - x) * s + (py - y) * c;
          return round_rect_distance(lx, ly, 0, 0, half_w, half_h, half_h * 0.6F);
        },
        color, x - size * 1.5F, y - size * 1.5F, x + size * 1.5F, y + size * 1.5F);
  }
}

void sparkle(Canvas& canvas, float x, float y, float size, const Rgba& color) {
  // Four long tips alternate with four notches at 0.22 of the size, in order around the centre.
  // The 2 extra pixels in the box below leave room for the soft edge.
  const std::vector<Vertex> star{{x, y - size}, {x + size * 0.22F, y - size * 0.22F},
                                 {x + size, y}, {x + size * 0.22F, y + size * 0.22F},
                                 {x, y + size}, {x - size * 0.22F, y + size * 0.22F},
                                 {x - size, y}, {x - size * 0.22F, y - size * 0.22F}};
  canvas.fill([&](float px, float py) { return polygon_distance(px, py, star); }, color, x - size - 2,
              y - size - 2, x + size + 2, y + size + 2);
}

void rays(Canvas& canvas, int count, float length, const Rgba& inner, const Rgba& outer, float width) {
  const float cx = canvas.width() * 0.5F;
  const float cy = canvas.height() * 0.5F;
  const float period = 2.0F * std::numbers::pi_v<float> / static_cast<float>(count);
  canvas.fill(
      [&](float x, float y) {
        const float dx = x - cx;
        const float dy = y - cy;
        const float radius = std::hypot(dx, dy);
        // Folds the full circle into one ray's sector. Adding a full turn makes the atan2 result
        // positive before fmod, and the next line turns it into the angle to the nearest ray axis,
        // 0 to half a period.
        float angle = std::fmod(std::atan2(dy, dx) + 2.0F * std::numbers::pi_v<float>, period);
        angle = std::min(angle, period - angle);
        // Distance to the wedge edge, approximated by arc length.
        const float wedge = angle * radius - width * period * radius * 0.25F;
        // The larger of two distances keeps only what lies in both shapes, here the wedge and the
        // circle of radius `length`.
        return std::max(wedge, radius - length);
      },
      [&](float x, float y) { return inner.mix(outer, std::hypot(x - cx, y - cy) / length); }, 0, 0,
      static_cast<float>(canvas.width()), static_cast<float>(canvas.height()));
}

}  // namespace

Picture panel_picture() {
  Canvas canvas(320, 320);
  const float c = 160.0F;
  canvas.fill([&](float x, float y) { return round_rect_distance(x, y, c, c, 158, 158, 54); },
              Rgba::hex(0xE9C46A, 0.95F), 0, 0, 320, 320);
  // Six pixels smaller on each side, with the corner radius reduced by the same 6, so the gold
  // border keeps an even width around the corners.
  canvas.fill(
      [&](float x, float y) { return round_rect_distance(x, y, c, c, 152, 152, 48); },
      [](float, float y) { return Rgba::hex(0x1E3A34, 0.96F).mix(Rgba::hex(0x10211D, 0.96F), y / 320.0F); },
      0, 0, 320, 320);
  canvas.fill(
      [&](float x, float y) { return std::abs(round_rect_distance(x, y, c, c, 140, 140, 38)) - 1.0F; },
      Rgba::hex(0xE9C46A, 0.35F), 0, 0, 320, 320);
  // The rounded corners end within 58 pixels of the canvas edge, so a slice of 80 holds them whole
  // and stretching does not distort them.
  return sized(std::move(canvas), 320, 320, 80, 80);
}

Picture button_picture(std::string_view variant) {
  struct Colors {
    std::uint32_t top, bottom, lip;
  };
  // The gold set is the default: an empty or unmatched variant keeps it.
  Colors colors{0xFFD86B, 0xF2A22C, 0xB06710};
  if (variant == "green") colors = {0x8BE05E, 0x3FA22E, 0x25691A};
  if (variant == "red") colors = {0xFF7D6E, 0xD9372C, 0x8C1F17};
  if (variant == "blue") colors = {0x74BCFF, 0x2F72D6, 0x1C4A8F};
  if (variant == "white") colors = {0xFFFFFF, 0xE6E3DC, 0xA7A298};
  if (variant == "grey") colors = {0x9AA0A6, 0x6E757C, 0x454A50};
  constexpr int kW = 320;
  constexpr int kH = 160;
  Canvas canvas(kW, kH);
  const float cx = kW * 0.5F;
  // Shadow under the button, then the darker lip, then the face.
  canvas.fill([&](float x, float y) { return round_rect_distance(x, y, cx, 86, 156, 70, 56) - 3.0F; },
              Rgba::hex(0x000000, 0.25F), 0, 0, kW, kH);
  canvas.fill([&](float x, float y) { return round_rect_distance(x, y, cx, 84, 154, 70, 56); },
              Rgba::hex(colors.lip), 0, 0, kW, kH);
  // The face spans y 6 to 142 and the lip ends at 154, so 12 pixels of lip show below it. The
  // gradient uses the same 6 and 136 to run exactly from top to bottom.
  canvas.fill([&](float x, float y) { return round_rect_distance(x, y, cx, 74, 154, 68, 56); },
              [&](float, float y) {
                return Rgba::hex(colors.top).mix(Rgba::hex(colors.bottom), (y - 6.0F) / 136.0F);
              },
              0, 0, kW, kH);
  // Gloss on the upper half.
  canvas.fill([&](float x, float y) { return round_rect_distance(x, y, cx, 40, 136, 26, 26); },
              [](float, float y) { return Rgba::hex(0xFFFFFF, 0.35F * (1.0F - (y - 14.0F) / 52.0F)); }, 0, 0,
              kW, kH);
  // Two borders of 72 leave 16 of the 160 rows to stretch; the rounded ends fit inside the
  // borders.
  return sized(std::move(canvas), kW, kH, 72, 72);
}

Picture field_picture() {
  Canvas canvas(240, 140);
  canvas.fill([](float x, float y) { return round_rect_distance(x, y, 120, 70, 118, 68, 30); },
              Rgba::hex(0x9AA39F), 0, 0, 240, 140);
  // Four pixels smaller on each side than the grey shape beneath, which leaves a grey border of
  // that width.
  canvas.fill([](float x, float y) { return round_rect_distance(x, y, 120, 70, 114, 64, 27); },
              [](float, float y) { return Rgba::hex(0xF2F2EE).mix(Rgba::hex(0xFFFFFF), y / 140.0F); }, 0, 0,
              240, 140);
  return sized(std::move(canvas), 240, 140, 44, 44);
}

Picture shield_icon() {
  Canvas canvas(240, 280);
  const std::vector<Vertex> outline = shield_polygon(120, 14, 100, 252);
  // Subtracting 8 grows the outline by 8 pixels, so a white rim remains once the blue is painted
  // on top.
  canvas.fill([&](float x, float y) { return polygon_distance(x, y, outline) - 8.0F; }, Rgba::hex(0xFFFFFF),
              0, 0, 240, 280);
  canvas.fill([&](float x, float y) { return polygon_distance(x, y, outline); },
              [](float x, float) { return x < 120 ? Rgba::hex(0x4A8CF0) : Rgba::hex(0x2C62C2); }, 0, 0, 240,
              280);
  // A gold band 10 pixels wide, running from 15 to 25 pixels inside the outline.
  canvas.fill([&](float x, float y) { return std::abs(polygon_distance(x, y, outline) + 20.0F) - 5.0F; },
              Rgba::hex(0xF3D27A), 0, 0, 240, 280);
  canvas.fill([](float x, float y) { return segment_distance(x, y, 120, 80, 120, 190, 13); },
              Rgba::hex(0xFFFFFF), 0, 0, 240, 280);
  canvas.fill([](float x, float y) { return segment_distance(x, y, 68, 130, 172, 130, 13); },
              Rgba::hex(0xFFFFFF), 0, 0, 240, 280);
  return sized(std::move(canvas), 120, 140);
}

// Level 0 has confetti alone, level 1 adds rays beneath it, and level 2 has more rays plus a
// central glow and sparkles. The level goes into the seed, so each has its own fixed scatter.
Picture effect_picture(int level) {
  constexpr int kSize = 900;
  Canvas canvas(kSize, kSize);
  Dice dice(0xC0FFEEU + static_cast<std::uint32_t>(level) * 7919U);
  if (level >= 1) {
    const Rgba inner = level == 1 ? Rgba::hex(0x9BE7FF, 0.55F) : Rgba::hex(0xFFE27A, 0.75F);
    rays(canvas, level == 1 ? 12 : 18, 430.0F, inner, inner.with_alpha(0.0F), level == 1 ? 0.9F : 1.1F);
  }
  if (level >= 2) {
    canvas.fill([](float x, float y) { return circle_distance(x, y, 450, 450, 200); },
                [](float x, float y) {
                  const float r = std::hypot(x - 450, y - 450) / 200.0F;
                  // Fades to nothing exactly at the disc's radius of 200, so no rim is visible.
                  return Rgba::hex(0xFFF4C2, 0.65F * (1.0F - r * r));
                },
                0, 0, kSize, kSize);
    for (int i = 0; i < 14; ++i) {
      const float angle = dice.next() * 6.2831853F;
      const float radius = 180.0F + dice.next() * 240.0F;
      // Angle and radius are drawn beforehand and the call holds a single dice draw, so the
      // unspecified order of evaluating arguments cannot change the picture.
      sparkle(canvas, 450 + std::cos(angle) * radius, 450 + std::sin(angle) * radius,
              14.0F + dice.next() * 22.0F, Rgba::hex(0xFFFFFF, 0.95F));
    }
  }
  confetti(canvas, dice, level == 0 ? 46 : level == 1 ? 70 : 96, 150.0F, 430.0F, level == 2 ? 20.0F : 17.0F);
  return sized(std::move(canvas), 900, 900);
}

Picture caption_picture(Fonts& fonts, int index) {
  // The empty picture tells make_picture to show a placeholder.
  if (index < 0 || index >= static_cast<int>(kCaptions.size())) return {};
  const std::string_view text = kCaptions[static_cast<std::size_t>(index)];
  const bool small = is_small_caption(index);
  constexpr int kW = 1000;
  constexpr int kH = 240;
  Canvas canvas(kW, kH);
  int size = small ? 64 : 150;
  Canvas mask = fonts.render_ink(text, Face::Bold, size);
  // Long lines shrink until they fit with room for the outline.
  while (mask.width() > kW - 60 && size > 20) {
    size = size * 9 / 10;
    mask = fonts.render_ink(text, Face::Bold, size);
  }
  const int outline = small ? 7 : 12;
  const Canvas thick = mask.dilated(outline);
  const float cx = kW * 0.5F;
  const float cy = kH * 0.5F;
  canvas.stamp_centered(thick, cx + 4, cy + 8, Rgba::hex(0x000000, 0.35F));
  canvas.stamp_centered(thick, cx, cy, small ? Rgba::hex(0x17357A) : Rgba::hex(0x6B2A06));
  // Fill: a warm gradient for praise, white for the small line.
  Canvas fill(mask.width(), mask.height());
  fill.fill([](float, float) { return -1.0F; },
            [&](float, float y) {
              const float t = y / static_cast<float>(std::max(mask.height(), 1));
              return small ? Rgba::hex(0xFFFFFF).mix(Rgba::hex(0xD7E8FF), t)
                           : Rgba::hex(0xFFF27A).mix(Rgba::hex(0xFF8C1A), t);
            },
            0, 0, static_cast<float>(mask.width()), static_cast<float>(mask.height()));
  // Whole pixels, because the fill is blended one to one with the mask below.
  const int left = static_cast<int>(std::lround(cx - mask.width() * 0.5F));
  const int top = static_cast<int>(std::lround(cy - mask.height() * 0.5F));
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) {
      const std::uint8_t alpha = mask.alpha_at(x, y);
      // The mask's alpha serves as coverage, which keeps the letters' soft edges over the outline.
      if (alpha != 0) canvas.blend(left + x, top + y, fill.at(x, y), static_cast<float>(alpha) / 255.0F);
    }
  }
  // Both sides shrink by the same 0.9, so the letters keep their proportions.
  return sized(std::move(canvas), 900, 216);
}

Picture flag_picture(Fonts& fonts, std::string_view code) {
  static const std::array<std::uint32_t, 10> kBands{0xC8102E, 0x003DA5, 0x009A44, 0xFFCD00, 0xFFFFFF,
                                                    0x1A1A1A, 0xFF8200, 0x0072CE, 0x6CACE4, 0x8A1538};
  const std::uint32_t h = hash(code);
  const std::uint32_t first = kBands[h % kBands.size()];
  std::uint32_t second = kBands[(h / 11U) % kBands.size()];
  // Moving three places on in a table of ten different colours cannot land on the same one, so the
  // bands differ.
  if (second == first) second = kBands[(h % kBands.size() + 3U) % kBands.size()];
  constexpr int kW = 300;
  constexpr int kH = 200;
  Canvas canvas(kW, kH);
  canvas.fill([](float x, float y) { return round_rect_distance(x, y, 150, 100, 148, 98, 18); },
              [&](float, float y) { return y < 100.0F ? Rgba::hex(first) : Rgba::hex(second); }, 0, 0, kW,
              kH);
  canvas.fill(
      [](float x, float y) { return std::abs(round_rect_distance(x, y, 150, 100, 147, 97, 17)) - 1.5F; },
      Rgba::hex(0x000000, 0.25F), 0, 0, kW, kH);
  if (!code.empty()) {
    const Canvas mask = fonts.render_ink(code, Face::Bold, 96);
    // A darkened, thickened copy behind the white letters keeps them readable on a white or yellow
    // band.
    canvas.stamp_centered(mask.dilated(6), 150, 100, Rgba::hex(0x000000, 0.6F));
    canvas.stamp_centered(mask, 150, 100, Rgba::hex(0xFFFFFF));
  }
  return sized(std::move(canvas), 150, 100);
}

Picture placeholder_picture(Fonts& fonts, std::string_view name) {
  constexpr int kSize = 256;
  Canvas canvas(kSize, kSize);
  canvas.fill([](float x, float y) { return round_rect_distance(x, y, 128, 128, 126, 126, 24); },
              Rgba::hex(0x8D99A6, 0.9F), 0, 0, kSize, kSize);
  canvas.fill(
      [](float x, float y) { return std::abs(round_rect_distance(x, y, 128, 128, 116, 116, 18)) - 2.0F; },
      Rgba::hex(0xFFFFFF, 0.6F), 0, 0, kSize, kSize);
  const Canvas text = fonts.render(name, Face::Regular, 26, 220);
  canvas.stamp_centered(text, 128, 128, Rgba::hex(0xFFFFFF));
  return sized(std::move(canvas), 200, 200);
}

Picture felt_picture() {
  // Half the logical resolution is plenty for a soft surface; the painter stretches it.
  constexpr int kW = 540;
  constexpr int kH = 1170;
  Canvas canvas(kW, kH);
  Dice dice(0xFE17U);
  const Rgba centre = Rgba::hex(0x2E8B57);
  const Rgba edge = Rgba::hex(0x0F4A2C);
  canvas.fill([](float, float) { return -1.0F; },
              [&](float x, float y) {
                // The bright spot sits at 45% of the height, a little above the middle. At
                // mid-width the distance is 0.75 at the top and about 0.92 at the bottom, so the
                // lower edge comes out darker.
                const float dx = (x - kW * 0.5F) / (kW * 0.75F);
                const float dy = (y - kH * 0.45F) / (kH * 0.6F);
                const float t = smooth(0.0F, 1.0F, std::sqrt(dx * dx + dy * dy));
                // Varies the brightness by up to 2.5% either way. One draw is taken per call, so
                // the pattern also depends on the order in which fill visits the pixels.
                const float grain = (dice.next() - 0.5F) * 0.05F;
                return centre.mix(edge, t).scaled(1.0F + grain);
              },
              0, 0, kW, kH);
  return sized(std::move(canvas), 1080, 2340);
}

Picture glow_picture() {
  constexpr int kSize = 256;
  Canvas canvas(kSize, kSize);
  canvas.fill([](float, float) { return -1.0F; },
              [](float x, float y) {
                const float r = std::hypot(x - 128.0F, y - 128.0F) / 128.0F;
                // Reaches 0 at the circle that touches the canvas sides, so the corners are clear.
                // Squaring makes the fall steep near the centre: halfway out, alpha is 0.25.
                const float a = std::clamp(1.0F - r, 0.0F, 1.0F);
                return Rgba::hex(0xFFFFFF, a * a);
              },
              0, 0, kSize, kSize);
  return sized(std::move(canvas), 256, 256);
}

Picture card_shadow_picture() {
  // The card's outline with a soft edge; drawn a little larger than the card it lies under.
  constexpr int kW = 300;
  constexpr int kH = 400;
  Canvas canvas(kW, kH);
  canvas.fill([](float, float) { return -1.0F; },
              [](float x, float y) {
                const float d = round_rect_distance(x, y, 150, 200, 120, 170, 24);
                // Full black from 20 pixels inside the outline, about 0.62 on it and clear from 28
                // outside. The shape stands 30 pixels from the canvas edge, so the fade ends
                // before it would be cut off.
                return Rgba::hex(0x000000, 1.0F - smooth(-20.0F, 28.0F, d));
              },
              0, 0, kW, kH);
  // The shape is 240 x 340 of the 300 x 400 pixels. Scaling by these ratios makes it exactly the
  // size of a card, with the fade lying outside.
  return sized(std::move(canvas), kCardWidth * 300.0F / 240.0F, kCardHeight * 400.0F / 340.0F);
}

}  // namespace frontend
