/*
 * Makes textures on a miss and hands out the kept ones otherwise: picture() and text() look in
 * their map first, then draw the pixels and pass them to keep(), which uploads them. Texts and
 * fitted sizes are stamped with frame_ at each use, and sweep_texts() drops them by that stamp; it
 * leaves pictures alone.
 */
#include "frontend/sdl/painter.hpp"

// The painter's texture cache: pictures by name, texts by their setting, the sizes texts are
// fitted at, and the sweep that lets go of texts no longer drawn.

#include <memory>
#include <tuple>
#include <vector>

#include "frontend/art/picture_book.hpp"
#include "frontend/sdl/painter_internals.hpp"
#include "frontend/sdl/text_fit.hpp"

namespace frontend {
namespace {

// Textures of text not drawn for this many frames are let go (scores change every run).
constexpr std::uint64_t kTextKeepFrames = 180;

}  // namespace

// Returns nullptr for an empty canvas or when SDL cannot make the texture; otherwise the caller
// owns the result.
SDL_Texture* upload(SDL_Renderer* renderer, const Canvas& canvas, bool opaque) {
  if (canvas.empty()) return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                        SDL_TEXTUREACCESS_STATIC, canvas.width(), canvas.height());
  if (texture == nullptr) return nullptr;
  const std::vector<std::uint8_t>& rgba = canvas.pixels();
  std::vector<Uint32> packed(rgba.size() / 4);
  for (std::size_t i = 0; i < packed.size(); ++i) {
    const std::uint8_t* px = &rgba[i * 4];
    // 0xAARRGGBB serves both formats: RGB888 has the same layout and ignores the top byte.
    packed[i] = (Uint32{px[3]} << 24U) | (Uint32{px[0]} << 16U) | (Uint32{px[1]} << 8U) | Uint32{px[2]};
  }
  SDL_UpdateTexture(texture, nullptr, packed.data(), canvas.width() * 4);
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return texture;
}

// Entries sit behind a unique_ptr, so the returned reference survives later insertions into the
// map.
Painter::Texture& Painter::picture(std::string_view name) {
  if (const auto found = pictures_.find(name); found != pictures_.end()) return *found->second;
  auto made = std::make_unique<Texture>();
  made->meta = make_picture(fonts_, name);
  Canvas& canvas = made->meta.canvas;
  canvas.bleed_edges();
  keep(*made, std::move(canvas));
  made->meta.canvas = Canvas();
  return *pictures_.emplace(std::string(name), std::move(made)).first->second;
}

// An entry that got no texture is kept too, so asking again costs a lookup, not another render.
// The pointer holds until sweep_texts() drops the entry.
Painter::Texture* Painter::text(const std::string& text, Face face, int pixel_size, int wrap_width) {
  if (text.empty() || pixel_size <= 0) return nullptr;
  const auto key = std::make_tuple(text, static_cast<int>(face), pixel_size, wrap_width);
  auto found = texts_.find(key);
  if (found == texts_.end()) {
    auto made = std::make_unique<Texture>();
    // Wrapped text comes as wide as its box; only the inked part is kept, and its place.
    Canvas mask = fonts_.render(text, face, pixel_size, wrap_width);
    // Taken before the crop: draw_text() lays the line out by its full size and places the ink
    // within it.
    made->text_width = mask.width();
    made->text_height = mask.height();
    made->ink = {0, 0, mask.width(), mask.height()};
    if (const InkBox ink = mask.ink(); !ink.empty() && (ink.w < mask.width() || ink.h < mask.height())) {
      made->ink = ink;
      mask = mask.crop(ink);
    }
    keep(*made, std::move(mask));
    found = texts_.emplace(key, std::move(made)).first;
  }
  found->second->last_used = frame_;
  return found->second->texture == nullptr ? nullptr : found->second.get();
}

void Painter::keep(Texture& texture, Canvas pixels) {
  texture.width = pixels.width();
  texture.height = pixels.height();
  PictureLevels levels(std::move(pixels));
  texture.opaque = levels.opaque();
  texture.round = levels.round();
  if (!levels.empty()) texture.texture = upload(renderer_, levels.full(), texture.opaque);
  // Moved last, as the lines above still read it. Only with kept levels does quad() try sized or
  // turned copies.
  if (sized_copies_) texture.levels = std::move(levels);
}

void Painter::sweep_texts() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    // A text last used in frame 100 stays through frame 280 and goes in frame 281.
    it = frame_ - it->second->last_used > kTextKeepFrames ? texts_.erase(it) : std::next(it);
  }
  for (auto it = fits_.begin(); it != fits_.end();) {
    it = frame_ - it->second.last_used > kTextKeepFrames ? fits_.erase(it) : std::next(it);
  }
}

// Measuring renders the line at each size tried, so the answer is remembered under all its inputs.
int Painter::fitted_size(const std::string& line, int wanted, int box, int wrap) {
  const auto key = std::make_tuple(line, wanted, box, wrap);
  if (const auto found = fits_.find(key); found != fits_.end()) {
    found->second.last_used = frame_;
    return found->second.size;
  }
  const int size = fitted_pixel_size(
      wanted, box, [&](int at) { return fonts_.render(line, Face::Bold, at, wrap).width(); });
  fits_.emplace(key, Fit{size, frame_});
  return size;
}

}  // namespace frontend
