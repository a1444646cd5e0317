// Draws every named picture onto one contact sheet PNG, for looking at the art by eye:
// frontend_art_sheet <out.png> [names...]
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/art/fonts.hpp"
#include "frontend/art/picture_book.hpp"
#include "frontend/png_file.hpp"

// Returns 2 for a missing output path and 1 when the PNG cannot be written, so a script can tell
// the two apart.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: frontend_art_sheet <out.png> [picture names...]\n");
    return 2;
  }
  std::vector<std::string> names;
  for (int i = 2; i < argc; ++i) names.emplace_back(argv[i]);
  if (names.empty()) names = frontend::card_picture_names();
  frontend::Fonts fonts;
  // Pictures are fitted into 250 pixels of the 260, which leaves a margin of at least 5 on each
  // side.
  constexpr int kCell = 260;
  const int columns = 8;
  // Rounds up so that a partly filled last row gets its space: 9 names give (9 + 7) / 8 = 2 rows.
  const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
  frontend::Canvas sheet(columns * kCell, rows * kCell);
  sheet.clear(frontend::Rgba::hex(0x2E8B57));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const frontend::Picture picture = frontend::make_picture(fonts, names[i]);
    // Nearest-pixel shrink to fit the cell: enough to judge the look.
    const float factor = std::min(static_cast<float>(kCell - 10) / picture.canvas.width(),
                                  static_cast<float>(kCell - 10) / picture.canvas.height());
    // One factor for both sides keeps the proportions: a 500 x 250 picture gets 0.5 and becomes
    // 250 x 125. A picture smaller than the cell is enlarged.
    const int w = static_cast<int>(picture.canvas.width() * factor);
    const int h = static_cast<int>(picture.canvas.height() * factor);
    const int ox = static_cast<int>(i % columns) * kCell + (kCell - w) / 2;
    const int oy = static_cast<int>(i / columns) * kCell + (kCell - h) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Dividing by the factor maps a sheet pixel back to its source pixel; at 0.5, x = 249
        // reads column 498.
        sheet.blend(ox + x, oy + y,
                    picture.canvas.at(static_cast<int>(x / factor), static_cast<int>(y / factor)), 1.0F);
      }
    }
  }
  std::string error;
  if (!frontend::write_png(argv[1], sheet, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
