/*
 * Paints playing cards in code: shapes are distance functions filled over a canvas, and letters
 * and symbols are font masks stamped on it in one ink. Each finished picture starts from a copy of
 * one cached blank card. Faces add corner indices and then pips or a court frame; jokers share a
 * coloured base, which already carries its title when the emblem is drawn. Later calls cover
 * earlier ones, so the order of fills and stamps is the stacking order from back to front.
 * card_picture ends every successful path by giving the canvas its logical size.
 */
#include "frontend/art/card_art.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace frontend {
namespace {

// Pixels of the working canvas, in the same 5:7 shape as the 400 by 560 logical card, so the
// picture is not stretched. Many positions below are plain numbers in these pixels, such as the
// pip area and the court frame, so a new size means changing those too.
constexpr int kW = 500;
constexpr int kH = 700;
constexpr float kRadius = 38.0F;

const Rgba kRed = Rgba::hex(0xD0242B);
const Rgba kBlack = Rgba::hex(0x17181C);

bool is_red(char suit) { return suit == 'D' || suit == 'H'; }

// Takes the canvas by value and moves it on, so callers that pass std::move hand over the pixels
// without a copy. The result has 1.25 pixels to a logical unit (500 / 400).
Picture card_picture(Canvas canvas) { return {std::move(canvas), kCardWidth, kCardHeight, 0, 0.0F}; }

Canvas draw_blank_card() {
  Canvas canvas(kW, kH);
  const float cx = kW * 0.5F;
  const float cy = kH * 0.5F;
  // The grey shape goes down first and the white one covers all but its edge. Half widths of 249
  // and 246 leave a 3 pixel rim, and the corner radius shrinks by the same 3 to keep the rim even
  // round the corners.
  canvas.fill([&](float x, float y) { return round_rect_distance(x, y, cx, cy, cx - 1, cy - 1, kRadius); },
              Rgba::hex(0xB9B6AE), 0, 0, kW, kH);
  canvas.fill(
      [&](float x, float y) { return round_rect_distance(x, y, cx, cy, cx - 4, cy - 4, kRadius - 3); },
      [](float, float y) { return Rgba::hex(0xFFFFFF).mix(Rgba::hex(0xF1EEE6), y / kH); }, 0, 0, kW, kH);
  return canvas;
}

// The white card every face and joker is printed on; drawn once, copied for each picture.
Canvas blank_card() {
  // The static is initialised once, even when several threads arrive together. Returning by value
  // gives each caller its own canvas to draw on, and the shared blank stays unmarked.
  static const Canvas blank = draw_blank_card();
  return blank;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

void corner_index(Canvas& canvas, Fonts& fonts, std::string_view rank, char suit, const Rgba& ink) {
  // "10" is the one valid rank with two characters, so it gets the smaller size to fit the corner.
  const Canvas rank_mask = fonts.render_ink(rank, Face::Bold, rank.size() > 1 ? 88 : 100);
  const Canvas suit_mask = fonts.render_ink(suit_symbol(suit), Face::Regular, 80);
  const float cx = 64.0F;
  // Both centres follow from the cropped mask heights: the rank's top edge sits at y = 30 and the
  // suit starts 14 pixels below the rank. With a rank 70 pixels tall, its centre is at 65 and the
  // suit's top at 114.
  const float rank_cy = 30.0F + static_cast<float>(rank_mask.height()) * 0.5F;
  const float suit_cy =
      30.0F + static_cast<float>(rank_mask.height()) + 14.0F + static_cast<float>(suit_mask.height()) * 0.5F;
  canvas.stamp_centered(rank_mask, cx, rank_cy, ink);
  canvas.stamp_centered(suit_mask, cx, suit_cy, ink);
  // The second pair is the first mirrored through the card's centre and stamped upside down, so
  // the card reads the same either way up: x = 64 becomes 436.
  canvas.stamp_centered(rank_mask, kW - cx, kH - rank_cy, ink, true);
  canvas.stamp_centered(suit_mask, kW - cx, kH - suit_cy, ink, true);
}

// Positions are fractions of the pip area, which number_pips turns into pixels; the layouts hold
// no card measurements.
struct Pip {
  float column;  // 0 left, 0.5 middle, 1 right
  float row;     // 0 top to 1 bottom
};

// The classic arrangements; pips in the lower half are printed upside down.
std::vector<Pip> pip_layout(int count) {
  constexpr float third = 1.0F / 3.0F;
  switch (count) {
    case 2:
      return {{0.5F, 0}, {0.5F, 1}};
    case 3:
      return {{0.5F, 0}, {0.5F, 0.5F}, {0.5F, 1}};
    case 4:
      return {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    case 5:
      return {{0, 0}, {1, 0}, {0.5F, 0.5F}, {0, 1}, {1, 1}};
    case 6:
      return {{0, 0}, {1, 0}, {0, 0.5F}, {1, 0.5F}, {0, 1}, {1, 1}};
    case 7:
      // Seven has its extra pip in the upper half only; eight adds the matching one at 0.75.
      return {{0, 0}, {1, 0}, {0.5F, 0.25F}, {0, 0.5F}, {1, 0.5F}, {0, 1}, {1, 1}};
    case 8:
      return {{0, 0}, {1, 0}, {0.5F, 0.25F}, {0, 0.5F}, {1, 0.5F}, {0.5F, 0.75F}, {0, 1}, {1, 1}};
    case 9:
      return {{0, 0},         {1, 0},         {0, third}, {1, third}, {0.5F, 0.5F},
              {0, 2 * third}, {1, 2 * third}, {0, 1},     {1, 1}};
    case 10:
      // The two middle pips sit halfway between the outer rows, at 1/6 and 5/6. On the card that
      // is about y = 217 and y = 483.
      return {{0, 0},         {1, 0},         {0.5F, third * 0.5F},     {0, third}, {1, third},
              {0, 2 * third}, {1, 2 * third}, {0.5F, 1 - third * 0.5F}, {0, 1},     {1, 1}};
    default:
      // No pips for other counts. The ace and the court cards are drawn elsewhere and do not come
      // here.
      return {};
  }
}

void number_pips(Canvas& canvas, Fonts& fonts, int count, char suit, const Rgba& ink) {
  const Canvas pip = fonts.render_ink(suit_symbol(suit), Face::Regular, 112);
  const float left = 160.0F;
  const float right = 340.0F;
  const float top = 150.0F;
  const float bottom = 550.0F;
  for (const Pip& p : pip_layout(count)) {
    // Columns land on x = 160, 250 and 340, and rows run from y = 150 to 550; a row of 0.25 gives
    // 150 + 400 * 0.25 = 250.
    const float x = left + (right - left) * p.column;
    const float y = top + (bottom - top) * p.row;
    // The comparison is strict so that pips on the middle row, at exactly 0.5, stay upright.
    canvas.stamp_centered(pip, x, y, ink, p.row > 0.5F);
  }
}

void ace_pip(Canvas& canvas, Fonts& fonts, char suit, const Rgba& ink) {
  const Canvas pip = fonts.render_ink(suit_symbol(suit), Face::Regular, 330);
  canvas.stamp_centered(pip, kW * 0.5F, kH * 0.5F, ink);
}

// Jack, queen and king: a tinted frame with a chess figure standing in for the portrait.
void court(Canvas& canvas, Fonts& fonts, std::string_view rank, char suit, const Rgba& ink) {
  // Anything other than "K" or "Q" is treated as the jack, here and for the figure below;
  // card_face lets only the three court ranks through.
  const Rgba tint = rank == "K"   ? Rgba::hex(0xF7E3A1)
                    : rank == "Q" ? Rgba::hex(0xF8D3D8)
                                  : Rgba::hex(0xCFE1F7);
  const float cx = kW * 0.5F;
  const float cy = kH * 0.5F;
  // The ink rectangle is 6 pixels larger on each side than the tinted one that covers it, which
  // leaves a 6 pixel frame.
  canvas.fill([&](float x, float y) { return round_rect_distance(x, y, cx, cy, 150, 228, 20); }, ink, 0, 0,
              kW, kH);
  canvas.fill([&](float x, float y) { return round_rect_distance(x, y, cx, cy, 144, 222, 16); },
              [&](float, float y) { return tint.scaled(1.25F).mix(tint, (y - 120.0F) / 460.0F); }, 0, 0, kW,
              kH);
  // Taking the absolute distance to the edge and subtracting 1.5 turns a filled shape into an
  // outline 3 pixels wide, 1.5 on either side. The same trick draws the borders of the jokers and
  // the card back.
  canvas.fill(
      [&](float x, float y) { return std::abs(round_rect_distance(x, y, cx, cy, 130, 208, 10)) - 1.5F; },
      ink.with_alpha(0.55F), 0, 0, kW, kH);
  // King and queen use their own chess pieces; the jack gets the knight.
  const char* figure = rank == "K" ? "\u265A" : rank == "Q" ? "\u265B" : "\u265E";
  const Canvas figure_mask = fonts.render_ink(figure, Face::Regular, 300);
  // The faint black copy, shifted right and down, must be stamped before the figure to lie under
  // it as a shadow.
  canvas.stamp_centered(figure_mask, cx + 6, cy + 8, Rgba::hex(0x000000, 0.18F));
  canvas.stamp_centered(figure_mask, cx, cy, ink);
  const Canvas small = fonts.render_ink(suit_symbol(suit), Face::Regular, 64);
  canvas.stamp_centered(small, cx - 100, cy - 170, ink);
  canvas.stamp_centered(small, cx + 100, cy + 170, ink, true);
}

// Sorts a rank into the drawing it needs: 1 for the ace, 2 to 10 for that many pips, 11 for all
// three court cards and 0 for anything invalid. "1" gives 0 too, as the digits start at '2'.
int rank_count(std::string_view rank) {
  if (rank == "A") return 1;
  if (rank == "J" || rank == "Q" || rank == "K") return 11;
  if (rank.size() == 2 && rank == "10") return 10;
  if (rank.size() == 1 && rank[0] >= '2' && rank[0] <= '9') return rank[0] - '0';
  return 0;
}

// The coloured middle of a joker card, with its title above the emblem.
Canvas joker_base(Fonts& fonts, Rgba top, Rgba bottom, std::string_view title) {
  Canvas canvas = blank_card();
  const float cx = kW * 0.5F;
  const float cy = kH * 0.5F;
  // The panel stops 22 pixels from the card's edge, so the blank card shows as a white border.
  canvas.fill(
      [&](float x, float y) { return round_rect_distance(x, y, cx, cy, cx - 22, cy - 22, kRadius - 16); },
      [&](float, float y) { return top.mix(bottom, y / kH); }, 0, 0, kW, kH);
  // A soft sheen across the upper half.
  canvas.fill([&](float x, float y) { return circle_distance(x, y, cx, -260, 520); },
              Rgba::hex(0xFFFFFF, 0.12F), 0, 0, kW, kH);
  canvas.fill(
      [&](float x, float y) {
        return std::abs(round_rect_distance(x, y, cx, cy, cx - 36, cy - 36, kRadius - 24)) - 2.0F;
      },
      Rgba::hex(0xFFE7A0, 0.85F), 0, 0, kW, kH);
  const Canvas star = fonts.render_ink("\u2605", Face::Regular, 44);
  canvas.stamp_centered(star, 80, 80, Rgba::hex(0xFFE7A0));
  canvas.stamp_centered(star, kW - 80, kH - 80, Rgba::hex(0xFFE7A0));
  Canvas heading = fonts.render_ink("JOKER", Face::Bold, 54);
  canvas.stamp_centered(heading, cx, 96, Rgba::hex(0xFFE7A0));
  // The size is picked by length in bytes: "HIGH / LOW" has 10 and gets 48, "DIAMONDS" has 8 and
  // gets 62. The title stands near the foot of the card at y = 580, with "JOKER" at the top.
  Canvas name = fonts.render_ink(title, Face::Bold, title.size() > 9 ? 48 : 62);
  // A thickened dark copy under the white title keeps it readable on light colours.
  canvas.stamp_centered(name.dilated(5), cx, kH - 120, Rgba::hex(0x000000, 0.45F));
  canvas.stamp_centered(name, cx, kH - 120, Rgba::hex(0xFFFFFF));
  return canvas;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run. card_face relies on
// the empty result to reject an unknown suit.
std::string_view suit_symbol(char suit) {
  switch (suit) {
    case 'C':
      return "\u2663";
    case 'D':
      return "\u2666";
    case 'H':
      return "\u2665";
    case 'S':
      return "\u2660";
    default:
      return {};
  }
}

Picture card_face(Fonts& fonts, std::string_view rank, char suit) {
  const int count = rank_count(rank);
  // Both parts are checked before anything is drawn, so the helpers below see valid ranks and
  // suits only.
  if (count == 0 || suit_symbol(suit).empty()) return {};
  const Rgba ink = is_red(suit) ? kRed : kBlack;
  Canvas canvas = blank_card();
  corner_index(canvas, fonts, rank, suit, ink);
  if (count == 1) {
    ace_pip(canvas, fonts, suit, ink);
  } else if (count == 11) {
    court(canvas, fonts, rank, suit, ink);
  } else {
    number_pips(canvas, fonts, count, suit, ink);
  }
  return card_picture(std::move(canvas));
}

Picture card_back(Fonts& fonts) {
  Canvas canvas = blank_card();
  const float cx = kW * 0.5F;
  const float cy = kH * 0.5F;
  const Rgba deep = Rgba::hex(0x8E1B2C);
  const Rgba light = Rgba::hex(0xB8324A);
  // A diamond lattice: two families of diagonal stripes over a deep red field.
  canvas.fill(
      [&](float x, float y) { return round_rect_distance(x, y, cx, cy, cx - 24, cy - 24, kRadius - 18); },
      [&](float x, float y) {
        // u and v place the pixel within each family of stripes, 48 apart; the smaller distance to
        // a stripe wins. Up to 2 the stripe has full strength, and it fades out by 3. At (100,
        // 94.5) u is 2.5, v is 45.5, line is 2.5 and on is 0.5. The 1000 keeps x - y positive over
        // the whole canvas.
        const float u = std::fmod(std::abs(x + y), 48.0F);
        const float v = std::fmod(std::abs(x - y + 1000.0F), 48.0F);
        const float line = std::min(std::min(u, 48.0F - u), std::min(v, 48.0F - v));
        const float on = std::clamp(3.0F - line, 0.0F, 1.0F);
        return deep.mix(light, on * 0.9F);
      },
      0, 0, kW, kH);
  canvas.fill(
      [&](float x, float y) {
        return std::abs(round_rect_distance(x, y, cx, cy, cx - 40, cy - 40, kRadius - 26)) - 3.0F;
      },
      Rgba::hex(0xF3D27A), 0, 0, kW, kH);
  canvas.fill([&](float x, float y) { return circle_distance(x, y, cx, cy, 110); }, Rgba::hex(0x6E1220), 0, 0,
              kW, kH);
  // The ring covers radii 98 to 110, so its outer edge meets that of the dark disc beneath.
  canvas.fill([&](float x, float y) { return std::abs(circle_distance(x, y, cx, cy, 104)) - 6.0F; },
              Rgba::hex(0xF3D27A), 0, 0, kW, kH);
  const Canvas mark = fonts.render_ink("?", Face::Bold, 150);
  canvas.stamp_centered(mark, cx, cy, Rgba::hex(0xF3D27A));
  return card_picture(std::move(canvas));
}

Picture shield_joker(Fonts& fonts) {
  Canvas canvas = joker_base(fonts, Rgba::hex(0x3A6FD8), Rgba::hex(0x1C2F7A), "SHIELD");
  const float cx = kW * 0.5F;
  const float cy = kH * 0.5F + 5.0F;
  // The shield: a flat top and sides curving to a point.
  const std::vector<Vertex> outline = shield_polygon(cx, cy - 175.0F, 125.0F, 350.0F);
  // One outline serves three layers, painted from largest to smallest: subtracting 10 from the
  // distance grows the shape into a pale border, and adding 26 shrinks it to the gold centre.
  canvas.fill([&](float x, float y) { return polygon_distance(x, y, outline) - 10.0F; }, Rgba::hex(0xF4F6FA),
              0, 0, kW, kH);
  canvas.fill([&](float x, float y) { return polygon_distance(x, y, outline); },
              [&](float x, float) { return x < cx ? Rgba::hex(0x9FB6D9) : Rgba::hex(0x7A93BD); }, 0, 0, kW,
              kH);
  canvas.fill(
      [&](float x, float y) { return polygon_distance(x, y, outline) + 26.0F; },
      [&](float, float y) { return Rgba::hex(0xE8C15A).mix(Rgba::hex(0xB98A22), (y - cy + 175) / 350.0F); },
      0, 0, kW, kH);
  const Canvas plus = fonts.render_ink("+", Face::Bold, 170);
  canvas.stamp_centered(plus, cx, cy - 10, Rgba::hex(0xFFFFFF));
  return card_picture(std::move(canvas));
}

Picture mode_joker(Fonts& fonts, std::string_view mode) {
  // Only the comparison uses the lower-case key; the generic joker at the end takes its title from
  // the mode as given.
  const std::string key = lower(mode);
  const float cx = kW * 0.5F;
  const float cy = kH * 0.5F + 5.0F;
  if (key == "higherlower") {
    Canvas canvas = joker_base(fonts, Rgba::hex(0x34A853), Rgba::hex(0x12602C), "HIGH / LOW");
    // The triangles leave a 60 pixel gap around cy. Their white shapes, grown by 8, become borders
    // once the coloured ones cover them.
    const std::vector<Vertex> up{{cx, cy - 170}, {cx + 110, cy - 30}, {cx - 110, cy - 30}};
    const std::vector<Vertex> down{{cx - 110, cy + 30}, {cx + 110, cy + 30}, {cx, cy + 170}};
    canvas.fill([&](float x, float y) { return polygon_distance(x, y, up) - 8.0F; }, Rgba::hex(0xFFFFFF), 0,
                0, kW, kH);
    canvas.fill([&](float x, float y) { return polygon_distance(x, y, down) - 8.0F; }, Rgba::hex(0xFFFFFF), 0,
                0, kW, kH);
    canvas.fill([&](float x, float y) { return polygon_distance(x, y, up); }, Rgba::hex(0x3BD16F), 0, 0, kW,
                kH);
    canvas.fill([&](float x, float y) { return polygon_distance(x, y, down); }, Rgba::hex(0xE8484F), 0, 0, kW,
                kH);
    return card_picture(std::move(canvas));
  }
  if (key == "redblack") {
    Canvas canvas = joker_base(fonts, Rgba::hex(0xE04848), Rgba::hex(0x2A2A30), "RED / BLACK");
    // The discs overlap by 28 pixels (centres 156 apart, radius 92), so both are filled before
    // either symbol is stamped; otherwise the second disc could cover part of the heart.
    canvas.fill([&](float x, float y) { return circle_distance(x, y, cx - 78, cy, 92); }, Rgba::hex(0xFFFFFF),
                0, 0, kW, kH);
    canvas.fill([&](float x, float y) { return circle_distance(x, y, cx + 78, cy, 92); }, Rgba::hex(0xFFFFFF),
                0, 0, kW, kH);
    canvas.stamp_centered(fonts.render_ink(suit_symbol('H'), Face::Regular, 130), cx - 78, cy, kRed);
    canvas.stamp_centered(fonts.render_ink(suit_symbol('S'), Face::Regular, 130), cx + 78, cy, kBlack);
    return card_picture(std::move(canvas));
  }
  if (key == "prime" || key == "evenodd") {
    const bool prime = key == "prime";
    Canvas canvas = prime ? joker_base(fonts, Rgba::hex(0x9B59D0), Rgba::hex(0x4A1F78), "PRIME")
                          : joker_base(fonts, Rgba::hex(0xF39C2B), Rgba::hex(0xA0480E), "EVEN / ODD");
    // The order matters: the first two digits fill the upper row and the last two the lower. For
    // "evenodd" the upper row is the even one and is inked blue.
    const std::array<const char*, 4> digits = prime ? std::array<const char*, 4>{"2", "3", "5", "7"}
                                                    : std::array<const char*, 4>{"2", "4", "1", "3"};
    for (int i = 0; i < 4; ++i) {
      // Odd i goes right and i of 2 or more goes down, so i = 2 is the lower left tile. Offsets of
      // 72 with half sizes of 62 leave 20 pixels between tiles.
      const float x = cx + (i % 2 == 0 ? -72.0F : 72.0F);
      const float y = cy + (i < 2 ? -72.0F : 72.0F);
      canvas.fill([&](float px, float py) { return round_rect_distance(px, py, x, y, 62, 62, 18); },
                  Rgba::hex(0xFFFFFF, 0.95F), 0, 0, kW, kH);
      const Rgba ink = prime ? Rgba::hex(0x4A1F78) : (i < 2 ? Rgba::hex(0x1F6FD0) : Rgba::hex(0xC2410C));
      canvas.stamp_centered(fonts.render_ink(digits[static_cast<std::size_t>(i)], Face::Bold, 96), x, y, ink);
    }
    return card_picture(std::move(canvas));
  }
  for (const auto& [name, letter] : std::array<std::pair<const char*, char>, 4>{
           {{"clubs", 'C'}, {"diamonds", 'D'}, {"hearts", 'H'}, {"spades", 'S'}}}) {
    if (key != name) continue;
    const bool red = is_red(letter);
    std::string title(name);
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    Canvas canvas = red ? joker_base(fonts, Rgba::hex(0xF06A8A), Rgba::hex(0x9E1838), title)
                        : joker_base(fonts, Rgba::hex(0x5D6B82), Rgba::hex(0x1F2533), title);
    canvas.fill([&](float x, float y) { return circle_distance(x, y, cx, cy, 150); }, Rgba::hex(0xFFFFFF), 0,
                0, kW, kH);
    canvas.stamp_centered(fonts.render_ink(suit_symbol(letter), Face::Regular, 220), cx, cy,
                          red ? kRed : kBlack);
    return card_picture(std::move(canvas));
  }
  std::string title(mode);
  std::transform(title.begin(), title.end(), title.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // An empty mode still gets a title. The chosen string lives until joker_base returns, which is
  // long enough for the view passed to it.
  Canvas canvas = joker_base(fonts, Rgba::hex(0x1AA39A), Rgba::hex(0x0B5954), title.empty() ? "MODE" : title);
  canvas.fill([&](float x, float y) { return circle_distance(x, y, cx, cy, 130); },
              Rgba::hex(0xFFFFFF, 0.95F), 0, 0, kW, kH);
  canvas.stamp_centered(fonts.render_ink("?", Face::Bold, 170), cx, cy, Rgba::hex(0x0B5954));
  return card_picture(std::move(canvas));
}

}  // namespace frontend
