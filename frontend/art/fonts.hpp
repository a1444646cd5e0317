// The DejaVu fonts, found at run time, and text turned into alpha masks. The procedural art
// draws its corner ranks and captions with them; the painter draws labels with them.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "frontend/art/canvas.hpp"

namespace frontend {

class FontMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Face { Regular, Bold };

class Fonts {
 public:
  // Throws FontMissing, naming where it looked and the package to install, when the fonts are
  // not there; throws std::runtime_error when the font library cannot start.
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The folder holding DejaVuSans.ttf: $NEXTCARD_FONT_DIR, then the usual system folders, then
  // a "fonts" folder beside the program. Throws FontMissing.
  static std::filesystem::path font_dir();

  // The text in white with its coverage as alpha, `pixel_size` pixels to the em. With a
  // `wrap_width` (pixels) it breaks into centred lines no wider than that. Empty text gives an
  // empty canvas.
  Canvas render(std::string_view text, Face face, int pixel_size, int wrap_width = 0);
  // As render, cropped to the pixels the glyphs cover (for centring symbols by their ink).
  Canvas render_ink(std::string_view text, Face face, int pixel_size);
  // Whether the font has a glyph for the code point (the suit symbols, say).
  bool has_glyph(char32_t code_point, Face face = Face::Regular);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
