/*
 * Finds a folder with both DejaVu files, opens fonts on demand and turns text into white masks
 * whose alpha is the coverage. Opened fonts are kept by face and size until the object is
 * destroyed. render does the drawing, and render_ink crops its result.
 */
#include "frontend/art/fonts.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace frontend {
namespace {

constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";

std::vector<std::filesystem::path> candidate_dirs() {
  std::vector<std::filesystem::path> dirs;
  if (const char* own = std::getenv("NEXTCARD_FONT_DIR"); own != nullptr && *own != '\0') {
    dirs.emplace_back(own);
  }
  dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
  dirs.emplace_back("/usr/share/fonts/dejavu");
  dirs.emplace_back("/usr/share/fonts/TTF");
  dirs.emplace_back("/usr/local/share/fonts/dejavu");
  // A packaged game carries its fonts beside the program.
  if (char* base = SDL_GetBasePath(); base != nullptr) {
    dirs.emplace_back(std::filesystem::path(base) / "fonts");
    SDL_free(base);
  }
  return dirs;
}

}  // namespace

// Owns the open font handles; the Fonts destructor closes them.
struct Fonts::Impl {
  std::filesystem::path dir;
  std::map<std::pair<Face, int>, TTF_Font*> open;

  TTF_Font* font(Face face, int size) {
    // Clamped before the key is built, so sizes 2 and 4 share one entry.
    size = std::clamp(size, 4, 1000);
    const auto key = std::make_pair(face, size);
    if (const auto found = open.find(key); found != open.end()) return found->second;
    const std::filesystem::path file = dir / (face == Face::Bold ? kBoldFile : kRegularFile);
    TTF_Font* made = TTF_OpenFont(file.c_str(), size);
    if (made == nullptr) {
      throw FontMissing("cannot open font " + file.string() + ": " + TTF_GetError());
    }
    open.emplace(key, made);
    return made;
  }
};

std::filesystem::path Fonts::font_dir() {
  std::string looked;
  for (const std::filesystem::path& dir : candidate_dirs()) {
    std::error_code ec;
    // Both files must be in the same folder, because Impl keeps a single one. The error_code
    // overload makes an unreadable folder count as a miss instead of throwing.
    if (std::filesystem::is_regular_file(dir / kRegularFile, ec) &&
        std::filesystem::is_regular_file(dir / kBoldFile, ec)) {
      return dir;
    }
    looked += (looked.empty() ? "" : ", ") + dir.string();
  }
  throw FontMissing(std::string("DejaVu fonts not found (") + kRegularFile + " and " + kBoldFile + " in " +
                    looked + "); install the package fonts-dejavu-core or set NEXTCARD_FONT_DIR");
}

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {
  // Looked up before TTF_Init, so a missing font throws with no library start left to undo.
  impl_->dir = font_dir();
  if (TTF_Init() != 0) throw std::runtime_error(std::string("font library: ") + TTF_GetError());
}

Fonts::~Fonts() {
  // Fonts have to be closed while the library is still running, hence before TTF_Quit.
  for (auto& [key, font] : impl_->open) TTF_CloseFont(font);
  TTF_Quit();
}

Canvas Fonts::render(std::string_view text, Face face, int pixel_size, int wrap_width) {
  if (text.empty()) return {};
  TTF_Font* font = impl_->font(face, pixel_size);
  // SDL_ttf needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  if (wrap_width > 0) {
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    surface = TTF_RenderUTF8_Blended_Wrapped(font, copy.c_str(), white, static_cast<Uint32>(wrap_width));
  } else {
    surface = TTF_RenderUTF8_Blended(font, copy.c_str(), white);
  }
  if (surface == nullptr) return {};
  // Fixes the byte order as red, green, blue, alpha on every platform, matching the copy below.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (rgba == nullptr) return {};
  Canvas out(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are found by pitch, which may be wider than width * 4, while the canvas packs its rows
    // without gaps.
    const auto* row =
        static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    std::copy_n(row, static_cast<std::size_t>(rgba->w) * 4U,
                out.pixels().begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  // The renderer leaves colour in transparent pixels; a mask is white throughout.
  for (std::size_t i = 0; i < out.pixels().size(); i += 4) {
    out.pixels()[i] = out.pixels()[i + 1] = out.pixels()[i + 2] = 255;
  }
  return out;
}

Canvas Fonts::render_ink(std::string_view text, Face face, int pixel_size) {
  Canvas full = render(text, face, pixel_size);
  // Text with no visible pixels, such as a space, ends as an empty canvas.
  const InkBox box = full.ink();
  if (box.empty()) return {};
  return full.crop(box);
}

bool Fonts::has_glyph(char32_t code_point, Face face) {
  // The answer does not depend on the size; 32 just picks a font to open, which then stays in the
  // map.
  return TTF_GlyphIsProvided32(impl_->font(face, 32), static_cast<Uint32>(code_point)) != 0;
}

}  // namespace frontend
