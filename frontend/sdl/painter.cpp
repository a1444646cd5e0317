#include "frontend/sdl/painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "frontend/art/card_art.hpp"
#include "frontend/art/margin_art.hpp"
#include "frontend/art/picture_book.hpp"
#include "frontend/art/resample.hpp"
#include "frontend/looks/clip_looks.hpp"
#include "frontend/sdl/text_fit.hpp"
#include "platform/animation.hpp"
#include "platform/object.hpp"
#include "platform/renderers.hpp"
#include "platform/widgets.hpp"

namespace frontend {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Textures of text not drawn for this many frames are let go (scores change every run).
constexpr std::uint64_t kTextKeepFrames = 180;
// Copies of a picture at a size not drawn for this many frames are let go: a growing or
// shrinking object leaves one behind for every frame of its animation.
constexpr std::uint64_t kCopyKeepFrames = 30;
// Pixels of new sized copies made in one frame at most; past it a picture is drawn scaled
// from its full-size texture, so that a window resize or a burst of animations cannot stall.
constexpr std::size_t kCopyPixelsPerFrame = std::size_t{1} << 20;
// Options an open drop-down shows at most; the rest scroll into the box.
constexpr int kListRows = 8;
// The object whose picture is the table under everything, drawn over the whole window.
constexpr std::string_view kBackgroundRoot = "Canvas";
// Side bars narrower than this (pixels) are left plain.
constexpr float kArtMargin = 48.0F;
// The share of a button's width its caption may take: the picture's rounded ends stay clear.
constexpr float kCaptionWidth = 0.86F;

Uint8 to_byte(float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F)); }

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

std::string bullets(std::string_view text) {
  std::string out;
  for (std::size_t i = code_points(text); i > 0; --i) out += "\xE2\x80\xA2";
  return out;
}

// Opaque pictures go in the window's own pixel layout and are copied without blending; the
// others as ARGB, the order whose per-pixel blend onto the window has a fast path.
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
    packed[i] = (Uint32{px[3]} << 24U) | (Uint32{px[0]} << 16U) | (Uint32{px[1]} << 8U) | Uint32{px[2]};
  }
  SDL_UpdateTexture(texture, nullptr, packed.data(), canvas.width() * 4);
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return texture;
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  const float left = std::max(a.x, b.x);
  const float top = std::max(a.y, b.y);
  const float right = std::min(a.x + a.w, b.x + b.w);
  const float bottom = std::min(a.y + a.h, b.y + b.h);
  return {left, top, std::max(right - left, 0.0F), std::max(bottom - top, 0.0F)};
}

// On whole pixels, as the renderer clips: what is hit-tested is what can be seen.
PixelRect snapped(const PixelRect& r) {
  const float left = std::round(r.x);
  const float top = std::round(r.y);
  return {left, top, std::round(r.x + r.w) - left, std::round(r.y + r.h) - top};
}

SDL_BlendMode blend_for(bool opaque, SDL_Color tint) {
  return opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

}  // namespace

Affine Affine::rotate(float degrees) {
  const float r = degrees * kPi / 180.0F;
  const float cs = std::cos(r);
  const float sn = std::sin(r);
  return {cs, sn, -sn, cs, 0.0F, 0.0F};
}

Affine Affine::then(const Affine& inner) const {
  return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
          b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
}

struct Painter::Texture {
  struct Copy {
    SDL_Texture* texture = nullptr;  // nullptr while the tint has been asked for only once
    bool opaque = false;
    std::uint64_t first_used = 0;
    std::uint64_t last_used = 0;
  };

  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  bool opaque = false;
  // Looks the same at any turn: drawn unturned, so that a slowly turning glow is a still frame.
  bool round = false;
  // Text: the size it was set in, and the inked part of it, which is all the texture holds.
  int text_width = 0;
  int text_height = 0;
  InkBox ink;
  Picture meta;  // sizes and slice; the pixels move to `levels` or are dropped once uploaded
  // Kept where copies at the shown size are drawn instead of scaling the texture each frame.
  PictureLevels levels;
  // Those copies by source region (eighths of a pixel), size and the tint baked into them.
  std::map<std::array<int, 7>, Copy> copies;
  // Copies turned as shown, with their tint, by region, corner offsets (64ths of a pixel),
  // the top-left corner's place in its pixel and the tint.
  std::map<std::array<int, 11>, Copy> turned;
  // The levels as textures, made on first use: what sizes not yet copied are scaled from.
  std::vector<SDL_Texture*> level_textures;
  std::uint64_t last_used = 0;

  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture() {
    for (const auto& entry : copies) {
      if (entry.second.texture != nullptr) SDL_DestroyTexture(entry.second.texture);
    }
    for (const auto& entry : turned) {
      if (entry.second.texture != nullptr) SDL_DestroyTexture(entry.second.texture);
    }
    for (SDL_Texture* level : level_textures) {
      if (level != nullptr) SDL_DestroyTexture(level);
    }
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
};

struct Painter::State {
  Affine map;
  float alpha = 1.0F;
  float turn = 1.0F;
  float spread = 1.0F;
  // Pressed buttons darken, disabled ones fade to grey; their children with them.
  float shade = 1.0F;
  float grey = 0.0F;
  // What may be drawn on: the screen, or the box of the scroll rect being drawn into. Hits are
  // cut to it only inside a scroll rect, so elsewhere they keep their whole boxes.
  PixelRect clip;
  bool clipped = false;
  int scroll = -1;  // the innermost scroll area, as Hit::scroll
  // A scroll rect's content, whose rows outside the box are skipped.
  const platform::Object* rows_of = nullptr;
};

Painter::Painter(SDL_Renderer* renderer, Fonts& fonts) : renderer_(renderer), fonts_(fonts) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) sized_copies_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Painter::~Painter() = default;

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

Painter::Texture* Painter::text(const std::string& text, Face face, int pixel_size, int wrap_width) {
  if (text.empty() || pixel_size <= 0) return nullptr;
  const auto key = std::make_tuple(text, static_cast<int>(face), pixel_size, wrap_width);
  auto found = texts_.find(key);
  if (found == texts_.end()) {
    auto made = std::make_unique<Texture>();
    // Wrapped text comes as wide as its box; only the inked part is kept, and its place.
    Canvas mask = fonts_.render(text, face, pixel_size, wrap_width);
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
  if (sized_copies_) texture.levels = std::move(levels);
}

Painter::Copy Painter::sized_copy(Texture& texture, float sx, float sy, float sw, float sh, int w, int h,
                                  SDL_Color tint) {
  const auto eighths = [](float v) { return static_cast<int>(std::lround(v * 8.0F)); };
  const auto packed = [](SDL_Color c) {
    return static_cast<int>((Uint32{c.r} << 24U) | (Uint32{c.g} << 16U) | (Uint32{c.b} << 8U) | Uint32{c.a});
  };
  constexpr SDL_Color kWhite{255, 255, 255, 255};
  const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  const std::array<int, 7> key{eighths(sx), eighths(sy), eighths(sw), eighths(sh), w, h, packed(tint)};
  Texture::Copy* copy = nullptr;
  if (const auto found = texture.copies.find(key); found != texture.copies.end()) {
    copy = &found->second;
    copy->last_used = frame_;
    if (copy->texture != nullptr) return {copy->texture, copy->opaque, kWhite, nullptr};
  }
  // A copy is made for what is asked for in a second frame. Sizes and tints that change every
  // frame (an object growing, a fade) are scaled or tinted while blitting instead: from the
  // untinted copy when the size holds, else from the level just above the size.
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (copy == nullptr || copy->first_used == frame_ ||
      (copy_pixels_ > 0 && copy_pixels_ + pixels > kCopyPixelsPerFrame)) {
    if (copy == nullptr) texture.copies.emplace(key, Texture::Copy{nullptr, false, frame_, frame_});
    if (!white) {
      const std::array<int, 7> plain_key{key[0], key[1], key[2], key[3], w, h, packed(kWhite)};
      if (const auto plain = texture.copies.find(plain_key);
          plain != texture.copies.end() && plain->second.texture != nullptr) {
        plain->second.last_used = frame_;
        return {plain->second.texture, plain->second.opaque, tint, nullptr};
      }
    }
    const std::size_t level = texture.levels.level_for(sw, sh, w, h);
    if (texture.level_textures.size() <= level) texture.level_textures.resize(level + 1, nullptr);
    SDL_Texture*& made = level == 0 ? texture.texture : texture.level_textures[level];
    if (made == nullptr) made = upload(renderer_, texture.levels.level(level), texture.opaque);
    const float fx =
        static_cast<float>(texture.levels.level(level).width()) / static_cast<float>(texture.width);
    const float fy =
        static_cast<float>(texture.levels.level(level).height()) / static_cast<float>(texture.height);
    const int left = static_cast<int>(std::lround(sx * fx));
    const int top = static_cast<int>(std::lround(sy * fy));
    level_source_ = {left, top, std::max(1, static_cast<int>(std::lround((sx + sw) * fx)) - left),
                     std::max(1, static_cast<int>(std::lround((sy + sh) * fy)) - top)};
    return {made, texture.opaque, tint, &level_source_};
  }
  copy_pixels_ += pixels;
  Canvas canvas = texture.levels.resample(sx, sy, sw, sh, w, h);
  if (!white) {
    std::vector<std::uint8_t>& px = canvas.pixels();
    const unsigned mod[4] = {tint.r, tint.g, tint.b, tint.a};
    for (std::size_t i = 0; i < px.size(); ++i)
      px[i] = static_cast<std::uint8_t>((px[i] * mod[i % 4] + 127U) / 255U);
  }
  const bool opaque = texture.opaque && tint.a == 255;
  SDL_Texture* made = upload(renderer_, canvas, opaque);
  if (made == nullptr) return {};
  *copy = Texture::Copy{made, opaque, frame_, frame_};
  return {made, opaque, kWhite, nullptr};
}

bool Painter::turned_copy(Texture& texture, const SDL_Vertex (&v)[4], SDL_Color tint) {
  // v[0] is the region's top-left corner, v[1] its top-right, v[3] its bottom-left.
  const float ex = v[1].position.x - v[0].position.x;
  const float ey = v[1].position.y - v[0].position.y;
  const float fx = v[3].position.x - v[0].position.x;
  const float fy = v[3].position.y - v[0].position.y;
  const float det = ex * fy - ey * fx;
  if (std::abs(det) < 1.0F) return false;
  float left = 1e30F, top = 1e30F, right = -1e30F, bottom = -1e30F;
  for (const SDL_Vertex& corner : v) {
    left = std::min(left, corner.position.x);
    top = std::min(top, corner.position.y);
    right = std::max(right, corner.position.x);
    bottom = std::max(bottom, corner.position.y);
  }
  const int box_x = static_cast<int>(std::floor(left));
  const int box_y = static_cast<int>(std::floor(top));
  const int box_w = static_cast<int>(std::ceil(right)) - box_x;
  const int box_h = static_cast<int>(std::ceil(bottom)) - box_y;
  const auto tw = static_cast<float>(texture.width);
  const auto th = static_cast<float>(texture.height);
  const float sx = v[0].tex_coord.x * tw;
  const float sy = v[0].tex_coord.y * th;
  const float sw = (v[1].tex_coord.x - v[0].tex_coord.x) * tw;
  const float sh = (v[3].tex_coord.y - v[0].tex_coord.y) * th;
  if (sw <= 0.0F || sh <= 0.0F) return false;
  const auto steps = [](float value, float per) { return static_cast<int>(std::lround(value * per)); };
  const Point origin{v[0].position.x - static_cast<float>(box_x),
                     v[0].position.y - static_cast<float>(box_y)};
  const std::array<int, 11> key{steps(sx, 8.0F),
                                steps(sy, 8.0F),
                                steps(sw, 8.0F),
                                steps(sh, 8.0F),
                                steps(ex, 64.0F),
                                steps(ey, 64.0F),
                                steps(fx, 64.0F),
                                steps(fy, 64.0F),
                                steps(origin.x, 8.0F),
                                steps(origin.y, 8.0F),
                                static_cast<int>((Uint32{tint.r} << 24U) | (Uint32{tint.g} << 16U) |
                                                 (Uint32{tint.b} << 8U) | Uint32{tint.a})};
  auto found = texture.turned.find(key);
  if (found == texture.turned.end()) {
    // A turn held into the next frame (a card at rest askew) is worth a copy; one that changes
    // every frame is drawn as geometry.
    texture.turned.emplace(key, Texture::Copy{nullptr, false, frame_, frame_});
    return false;
  }
  Texture::Copy& copy = found->second;
  const std::uint64_t before = copy.last_used;
  copy.last_used = frame_;
  if (copy.texture == nullptr) {
    // Only what stood still since the frame before: a card sliding askew meets the same key
    // again now and then, never long enough to repay the copy.
    const std::size_t pixels = static_cast<std::size_t>(box_w) * static_cast<std::size_t>(box_h);
    if (before + 1 != frame_ || (copy_pixels_ > 0 && copy_pixels_ + pixels > kCopyPixelsPerFrame))
      return false;
    copy_pixels_ += pixels;
    // Box pixel (px, py) back to the region's unit square, relative to its top-left corner.
    const float inverse[6] = {fy / det,  -fx / det, -(fy * origin.x - fx * origin.y) / det,
                              -ey / det, ex / det,  -(-ey * origin.x + ex * origin.y) / det};
    const float reduction = std::sqrt(std::abs(sw * sh / det));
    Canvas canvas = texture.levels.transformed(sx, sy, sw, sh, inverse, reduction, box_w, box_h);
    std::vector<std::uint8_t>& px = canvas.pixels();
    const unsigned mod[4] = {tint.r, tint.g, tint.b, tint.a};
    for (std::size_t i = 0; i < px.size(); ++i)
      px[i] = static_cast<std::uint8_t>((px[i] * mod[i % 4] + 127U) / 255U);
    copy.texture = upload(renderer_, canvas, false);
    if (copy.texture == nullptr) return false;
  }
  const SDL_Rect box{box_x, box_y, box_w, box_h};
  list_.copy(copy.texture, nullptr, box, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
  return true;
}

void Painter::sweep_copies() {
  const auto sweep_map = [this](auto& copies) {
    for (auto it = copies.begin(); it != copies.end();) {
      if (frame_ - it->second.last_used > kCopyKeepFrames) {
        if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
        it = copies.erase(it);
      } else {
        ++it;
      }
    }
  };
  const auto sweep = [&](Texture& texture) {
    sweep_map(texture.copies);
    sweep_map(texture.turned);
  };
  for (auto& entry : pictures_) sweep(*entry.second);
  for (auto& entry : texts_) sweep(*entry.second);
}

void Painter::sweep_texts() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    it = frame_ - it->second->last_used > kTextKeepFrames ? texts_.erase(it) : std::next(it);
  }
  for (auto it = fits_.begin(); it != fits_.end();) {
    it = frame_ - it->second.last_used > kTextKeepFrames ? fits_.erase(it) : std::next(it);
  }
}

void Painter::preload(const std::vector<std::string>& names) {
  for (const std::string& name : names) picture(name);
}

PixelRect Painter::pixel_box(const Affine& map, float x0, float y0, float x1, float y1) const {
  float left = 1e30F, top = 1e30F, right = -1e30F, bottom = -1e30F;
  for (const Point corner : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}}) {
    const Point p = layout_->to_pixels(map.apply(corner));
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

void Painter::quad(Texture* texture, const Affine& given, float x0, float y0, float x1, float y1, float u0,
                   float v0, float u1, float v1, SDL_Color color) {
  if (color.a == 0) return;
  SDL_Texture* sdl = texture != nullptr ? texture->texture : nullptr;
  Affine map = given;
  if (texture != nullptr && texture->round && std::abs((x1 - x0) - (y1 - y0)) < 1e-3F &&
      std::abs(map.a - map.d) < 1e-4F && std::abs(map.b + map.c) < 1e-4F && u0 == 0.0F && v0 == 0.0F &&
      u1 == 1.0F && v1 == 1.0F) {
    // A round picture looks the same at any turn: drawn unturned about the same centre.
    const float size = std::hypot(map.a, map.b);
    const Point centre = map.apply({(x0 + x1) * 0.5F, (y0 + y1) * 0.5F});
    map = {size, 0.0F, 0.0F, size, centre.x - size * (x0 + x1) * 0.5F, centre.y - size * (y0 + y1) * 0.5F};
  }
  if (plain_copies_ && std::abs(map.b) < 1e-5F && std::abs(map.c) < 1e-5F && map.a > 0.0F && map.d > 0.0F) {
    // Upright and unturned: a plain copy, which every renderer (the software one above all)
    // does much faster than general geometry.
    // On 1/256 of a pixel, which nobody sees: rounding noise from a slow turn (a round glow)
    // is then no change of frame.
    const auto fine = [](Point p) {
      return Point{std::round(p.x * 256.0F) / 256.0F, std::round(p.y * 256.0F) / 256.0F};
    };
    const Point top_left = fine(layout_->to_pixels(map.apply({x0, y1})));
    const Point bottom_right = fine(layout_->to_pixels(map.apply({x1, y0})));
    const SDL_FRect dst{top_left.x, top_left.y, bottom_right.x - top_left.x, bottom_right.y - top_left.y};
    if (dst.w <= 0.0F || dst.h <= 0.0F) return;
    if (sdl == nullptr) {
      list_.fill(dst, color);
      return;
    }
    const auto tw = static_cast<float>(texture->width);
    const auto th = static_cast<float>(texture->height);
    if (!texture->levels.empty()) {
      // The software renderer scales a picture slowly (through scratch surfaces, every
      // frame): a copy made once at the shown size is a plain blit. The edges are rounded,
      // not the size, so that the nine slices of a panel still meet.
      const int left = static_cast<int>(std::lround(top_left.x));
      const int top = static_cast<int>(std::lround(top_left.y));
      const SDL_Rect exact{left, top, static_cast<int>(std::lround(bottom_right.x)) - left,
                           static_cast<int>(std::lround(bottom_right.y)) - top};
      if (exact.w <= 0 || exact.h <= 0) return;
      if (const Copy copy =
              sized_copy(*texture, u0 * tw, v0 * th, (u1 - u0) * tw, (v1 - v0) * th, exact.w, exact.h, color);
          copy.texture != nullptr) {
        list_.copy(copy.texture, copy.source, exact, copy.tint, blend_for(copy.opaque, copy.tint));
        return;
      }
    }
    const int sx = static_cast<int>(std::lround(u0 * tw));
    const int sy = static_cast<int>(std::lround(v0 * th));
    const SDL_Rect src{sx, sy, static_cast<int>(std::lround(u1 * tw)) - sx,
                       static_cast<int>(std::lround(v1 * th)) - sy};
    if (src.w <= 0 || src.h <= 0) return;
    list_.copy(sdl, &src, dst, color, blend_for(texture->opaque, color));
    return;
  }
  // Logical y grows upwards and texture v downwards: the top edge (y1) takes v0.
  const Point corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  const SDL_FPoint uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    const Point p = layout_->to_pixels(map.apply(corners[i]));
    v[i] = SDL_Vertex{{p.x, p.y}, color, uvs[i]};
  }
  if (sdl != nullptr && !texture->levels.empty() && turned_copy(*texture, v, color)) return;
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  list_.geometry(sdl, v, 4, kIndices, 6);
}

void Painter::image(Texture& texture, const Affine& map, float w, float h, SDL_Color color, float fill,
                    int fill_kind) {
  const float hw = w * 0.5F;
  const float hh = h * 0.5F;
  fill = std::clamp(fill, 0.0F, 1.0F);
  if (fill <= 0.0F) return;
  if (fill < 1.0F && fill_kind == static_cast<int>(platform::Image::Fill::Radial)) {
    // A fan from the centre, clockwise from twelve o'clock, each rim point on the rectangle.
    const int segments = std::max(2, static_cast<int>(std::ceil(64.0F * fill)));
    vertices_.clear();
    const auto vertex = [&](float x, float y) {
      const Point p = layout_->to_pixels(map.apply({x, y}));
      vertices_.push_back(SDL_Vertex{{p.x, p.y}, color, {0.5F + x / w, 0.5F - y / h}});
    };
    vertex(0.0F, 0.0F);
    for (int i = 0; i <= segments; ++i) {
      const float angle = 2.0F * kPi * fill * static_cast<float>(i) / static_cast<float>(segments);
      const float dx = std::sin(angle);
      const float dy = std::cos(angle);
      const float reach = std::min(std::abs(dx) > 1e-6F ? hw / std::abs(dx) : 1e30F,
                                   std::abs(dy) > 1e-6F ? hh / std::abs(dy) : 1e30F);
      vertex(dx * reach, dy * reach);
    }
    std::vector<int> indices;
    for (int i = 1; i <= segments; ++i) indices.insert(indices.end(), {0, i, i + 1});
    list_.geometry(texture.texture, vertices_.data(), static_cast<int>(vertices_.size()), indices.data(),
                   static_cast<int>(indices.size()));
    return;
  }
  if (fill < 1.0F) {
    if (fill_kind == static_cast<int>(platform::Image::Fill::Vertical)) {
      quad(&texture, map, -hw, -hh, hw, -hh + h * fill, 0.0F, 1.0F - fill, 1.0F, 1.0F, color);
    } else {
      quad(&texture, map, -hw, -hh, -hw + w * fill, hh, 0.0F, 0.0F, fill, 1.0F, color);
    }
    return;
  }
  const Picture& meta = texture.meta;
  if (meta.slice <= 0 || meta.slice_logical <= 0.0F || texture.width <= 2 * meta.slice ||
      texture.height <= 2 * meta.slice) {
    quad(&texture, map, -hw, -hh, hw, hh, 0.0F, 0.0F, 1.0F, 1.0F, color);
    return;
  }
  // Nine slices: the corners keep their size, the edges and middle stretch.
  const float border = std::min({meta.slice_logical, hw, hh});
  const float bu = static_cast<float>(meta.slice) / static_cast<float>(texture.width);
  const float bv = static_cast<float>(meta.slice) / static_cast<float>(texture.height);
  const float xs[4] = {-hw, -hw + border, hw - border, hw};
  const float ys[4] = {hh, hh - border, -hh + border, -hh};  // top to bottom
  const float us[4] = {0.0F, bu, 1.0F - bu, 1.0F};
  const float vs[4] = {0.0F, bv, 1.0F - bv, 1.0F};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      quad(&texture, map, xs[col], ys[row + 1], xs[col + 1], ys[row], us[col], vs[row], us[col + 1],
           vs[row + 1], color);
    }
  }
}

void Painter::record_hit(platform::Object& object, const State& state, float w, float h, int option) {
  platform::Component* target = nullptr;
  for (platform::Object* at = &object; at != nullptr && target == nullptr; at = at->parent()) {
    if (auto* button = at->get<platform::Button>())
      target = button;
    else if (auto* input = at->get<platform::TextInput>())
      target = input;
    else if (auto* dropdown = at->get<platform::Dropdown>())
      target = dropdown;
  }
  PixelRect rect = pixel_box(state.map, -w * 0.5F, -h * 0.5F, w * 0.5F, h * 0.5F);
  if (state.clipped) rect = intersect(rect, state.clip);
  hits_.push_back({&object, target, rect, option, state.scroll});
}

const ScrollArea* Painter::scroll_area(const platform::ScrollRect* rect,
                                       const platform::Dropdown* list) const {
  for (const ScrollArea& area : scroll_areas_) {
    if ((rect != nullptr && area.rect == rect) || (list != nullptr && area.list == list)) return &area;
  }
  return nullptr;
}

void Painter::set_clip(const PixelRect& clip) {
  const int left = static_cast<int>(std::lround(clip.x));
  const int top = static_cast<int>(std::lround(clip.y));
  const SDL_Rect rect{left, top, static_cast<int>(std::lround(clip.x + clip.w)) - left,
                      static_cast<int>(std::lround(clip.y + clip.h)) - top};
  list_.clip(&rect);
}

bool Painter::enter_scroll(platform::ScrollRect& scroll, State& state, float w, float h) {
  scroll.arrange();
  const PixelRect full = pixel_box(state.map, -w * 0.5F, -h * 0.5F, w * 0.5F, h * 0.5F);
  const PixelRect box = intersect(snapped(full), state.clip);
  state.scroll = static_cast<int>(scroll_areas_.size());
  scroll_areas_.push_back({&scroll, nullptr, box, h > 0.0F ? full.h / h : layout_->scale(), scroll.wheel_step,
                           scroll.offset(), scroll.max_offset()});
  state.clip = box;
  state.clipped = true;
  state.rows_of = scroll.content;
  // An empty clip rectangle would switch the renderer's clipping off, not hide everything.
  return box.w >= 1.0F && box.h >= 1.0F;
}

bool Painter::row_outside(const platform::Object& row, const State& state) const {
  const auto* area = row.get<platform::RectArea>();
  if (area == nullptr) return false;
  const platform::Vec3 at = row.local_position();
  const Affine map = state.map.then(Affine::translate(at.x * state.spread, at.y * state.spread));
  const PixelRect box =
      pixel_box(map, -area->width * 0.5F, -area->height * 0.5F, area->width * 0.5F, area->height * 0.5F);
  return box.y >= state.clip.y + state.clip.h || box.y + box.h <= state.clip.y;
}

const Hit* Painter::hit_at(Point pixel) const {
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    const PixelRect& r = it->rect;
    if (pixel.x >= r.x && pixel.x < r.x + r.w && pixel.y >= r.y && pixel.y < r.y + r.h) return &*it;
  }
  return nullptr;
}

bool Painter::paint(const std::vector<platform::Object*>& roots, const Layout& layout,
                    const Interaction& interaction) {
  ++frame_;
  copy_pixels_ = 0;
  layout_ = &layout;
  interaction_ = interaction;
  hits_.clear();
  scroll_areas_.clear();
  open_list_ = {};
  list_.reset();
  list_.clear_screen({12, 16, 14, 255});
  draw_table(roots);
  const PixelRect view = layout.viewport();
  const SDL_Rect clip{static_cast<int>(std::floor(view.x)), static_cast<int>(std::floor(view.y)),
                      static_cast<int>(std::ceil(view.w)), static_cast<int>(std::ceil(view.h))};
  list_.clip(&clip);
  screen_clip_ = {static_cast<float>(clip.x), static_cast<float>(clip.y), static_cast<float>(clip.w),
                  static_cast<float>(clip.h)};

  State screen;
  screen.clip = screen_clip_;
  std::vector<platform::Object*> front(front_roots_.size(), nullptr);
  for (platform::Object* root : roots) {
    const auto named = std::find(front_roots_.begin(), front_roots_.end(), root->name());
    if (named != front_roots_.end()) {
      front[static_cast<std::size_t>(named - front_roots_.begin())] = root;
      continue;
    }
    draw_object(*root, screen);
  }
  for (platform::Object* root : front) {
    if (root != nullptr) draw_object(*root, screen);
  }
  if (open_list_.dropdown != nullptr) draw_dropdown_list();
  list_.clip(nullptr);
  // Only a frame that differs from the one on screen is drawn. The sweeps below let go of
  // textures this frame did not use, so none that the kept list names.
  const bool changed = stale_ || !(list_ == shown_);
  if (changed) {
    list_.play(renderer_);
    std::swap(list_, shown_);
    stale_ = false;
  }
  if (frame_ % 60 == 0) sweep_texts();
  if (frame_ % 10 == 0) sweep_copies();
  return changed;
}

void Painter::redraw() { shown_.play(renderer_); }

void Painter::draw_object(platform::Object& object, const State& parent) {
  if (!object.active_self()) return;
  Look look;
  if (const auto* animator = object.get<platform::Animator>(); animator != nullptr && animator->controller) {
    look = look_for(animator->state(), animator->normalized_time());
  }
  if (const auto* player = object.get<platform::AnimationPlayer>(); player != nullptr) {
    if (player->is_playing()) {
      look = combine(look, look_for(player->clip()->name, player->normalized_time()));
    } else {
      const platform::Clip* last = player->clip();
      const std::string_view name = last != nullptr         ? std::string_view(last->name)
                                    : player->clips.empty() ? std::string_view()
                                                            : std::string_view(player->clips.front().name);
      if (const ClipLook* entry = find_clip_look(name); entry != nullptr && !entry->visible_at_rest) return;
    }
  }
  State state = parent;
  const platform::Vec3 at = object.local_position();
  state.map = parent.map.then(Affine::translate(at.x * parent.spread, at.y * parent.spread))
                  .then(Affine::rotate(object.local_rotation()))
                  .then(Affine::translate(look.dx, look.dy))
                  .then(Affine::rotate(look.rotation))
                  .then(Affine::scale(look.scale_x, look.scale_y));
  state.alpha = parent.alpha * std::clamp(look.alpha, 0.0F, 1.0F);
  if (state.alpha <= 0.004F) return;
  state.turn = std::min(parent.turn, look.turn);
  state.spread = look.spread;
  // A button shows its state on its own picture; a card that takes taps (a joker) keeps its
  // face and shows its state through its clip.
  if (const auto* button = object.get<platform::Button>();
      button != nullptr && object.get<platform::Image>() != nullptr) {
    if (!button->interactable) {
      state.grey = std::max(state.grey, 0.75F);
      state.shade *= 0.8F;
      state.alpha *= 0.75F;
    } else if (interaction_.pressed == button) {
      state.shade *= 0.78F;
      state.map = state.map.then(Affine::scale(0.95F, 0.95F));
    }
  }
  const auto* rect = object.get<platform::RectArea>();
  const float w = rect != nullptr ? rect->width : 100.0F;
  const float h = rect != nullptr ? rect->height : 100.0F;
  if (look.glow.a > 0.0F) {
    draw_glow(state, w, h,
              {to_byte(look.glow.r), to_byte(look.glow.g), to_byte(look.glow.b),
               to_byte(look.glow.a * state.alpha)});
  }
  auto* scroll = object.get<platform::ScrollRect>();
  if (scroll != nullptr && scroll->content == nullptr) scroll = nullptr;
  State inside = state;
  const bool content_shown = scroll != nullptr && enter_scroll(*scroll, inside, w, h);
  if (scroll != nullptr) state.scroll = inside.scroll;
  draw_visuals(object, state);
  // The box itself takes the wheel and drags where no row covers it.
  if (scroll != nullptr) record_hit(object, state, w, h);
  for (platform::Object* kid : object.children()) {
    if (scroll != nullptr && kid == scroll->content) {
      if (!content_shown) continue;
      set_clip(inside.clip);
      draw_object(*kid, inside);
      set_clip(state.clip);
      continue;
    }
    if (state.rows_of == &object && row_outside(*kid, state)) continue;
    draw_object(*kid, state);
  }
  if (const auto* dropdown = object.get<platform::Dropdown>();
      dropdown != nullptr && dropdown == interaction_.open_dropdown) {
    open_list_ = {dropdown, &object, state.map, state.alpha, state.shade, w, h};
  }
}

void Painter::draw_glow(const State& state, float w, float h, const SDL_Color& color) {
  Texture& glow = picture("fx/glow");
  const float size = std::max(w, h) * 1.45F;
  quad(&glow, state.map, -size * 0.5F, -size * 0.5F, size * 0.5F, size * 0.5F, 0.0F, 0.0F, 1.0F, 1.0F, color);
}

namespace {

SDL_Color shaded(const platform::Color& c, float alpha, float shade, float grey) {
  const float lum = 0.3F * c.r + 0.59F * c.g + 0.11F * c.b;
  const auto channel = [&](float v) { return to_byte((v + (lum - v) * grey) * shade); };
  return {channel(c.r), channel(c.g), channel(c.b), to_byte(c.a * alpha)};
}

}  // namespace

void Painter::draw_table(const std::vector<platform::Object*>& roots) {
  background_ = nullptr;
  const auto canvas = std::find_if(roots.begin(), roots.end(), [](const platform::Object* root) {
    return root->name() == kBackgroundRoot && root->active_self();
  });
  if (canvas == roots.end()) return;
  const auto* table = (*canvas)->get<platform::Image>();
  if (table == nullptr || table->sprite.empty()) return;
  background_ = table;
  // The drawable in layout units: on a phone-shaped window the screen itself, so the picture
  // looks as it did in the screen; on a wider or taller one it reaches the window's edges.
  const PixelRect all = layout_->drawable();
  const Point top_left = layout_->to_logical({all.x, all.y});
  const Point bottom_right = layout_->to_logical({all.x + all.w, all.y + all.h});
  const Affine middle =
      Affine::translate((top_left.x + bottom_right.x) * 0.5F, (top_left.y + bottom_right.y) * 0.5F);
  image(picture(table->sprite.name), middle, bottom_right.x - top_left.x, top_left.y - bottom_right.y,
        shaded(table->color, 1.0F, 1.0F, 0.0F), 1.0F, 0);

  const float bar = layout_->viewport().x;
  if (bar < kArtMargin) return;
  if (!margin_art_) {
    margin_art_ = std::make_unique<Texture>();
    margin_art_->meta = margin_picture(fonts_);
    Canvas pixels = std::move(margin_art_->meta.canvas);
    pixels.bleed_edges();
    keep(*margin_art_, std::move(pixels));
  }
  // As large as beside the screen's own things, or smaller to leave the bar some room.
  const float fit = std::min(1.0F, bar * 0.8F / (kMarginArtWidth * layout_->scale()));
  const float w = kMarginArtWidth * fit;
  const float h = kMarginArtHeight * fit;
  const float reach = bar * 0.5F / layout_->scale();
  for (const float x : {-kLogicalWidth * 0.5F - reach, kLogicalWidth * 0.5F + reach}) {
    quad(margin_art_.get(), Affine::translate(x, 0.0F), -w * 0.5F, -h * 0.5F, w * 0.5F, h * 0.5F, 0.0F, 0.0F,
         1.0F, 1.0F, {255, 255, 255, 255});
  }
}

void Painter::draw_visuals(platform::Object& object, const State& state) {
  const auto* rect = object.get<platform::RectArea>();
  const float w = rect != nullptr ? rect->width : 100.0F;
  const float h = rect != nullptr ? rect->height : 100.0F;
  const auto colour = [&](const platform::Color& c) {
    return shaded(c, state.alpha, state.shade, state.grey);
  };

  const auto* image_model = object.get<platform::Image>();
  const auto* input = object.get<platform::TextInput>();
  const auto* dropdown = object.get<platform::Dropdown>();
  bool hit = image_model != nullptr || input != nullptr || dropdown != nullptr;

  if (object.get<platform::MeshRenderer>() != nullptr) {
    draw_card(object, state, rect != nullptr ? w : kCardWidth, rect != nullptr ? h : kCardHeight);
    hit = hit || object.get<platform::Button>() != nullptr;
  }
  if (const auto* sprite = object.get<platform::SpriteRenderer>();
      sprite != nullptr && !sprite->sprite.empty()) {
    // Drawn whole inside its area, keeping the picture's proportions.
    Texture& texture = picture(sprite->sprite.name);
    if (texture.width > 0 && texture.height > 0) {
      const float aspect = static_cast<float>(texture.width) / static_cast<float>(texture.height);
      const float fit_w = std::min(w, h * aspect);
      const float fit_h = fit_w / aspect;
      quad(&texture, state.map, -fit_w * 0.5F, -fit_h * 0.5F, fit_w * 0.5F, fit_h * 0.5F, 0.0F, 0.0F, 1.0F,
           1.0F, colour(sprite->color));
    }
  }
  if (image_model != nullptr && image_model != background_) {
    if (image_model->sprite.empty()) {
      quad(nullptr, state.map, -w * 0.5F, -h * 0.5F, w * 0.5F, h * 0.5F, 0.0F, 0.0F, 1.0F, 1.0F,
           colour(image_model->color));
    } else {
      image(picture(image_model->sprite.name), state.map, w, h, colour(image_model->color),
            image_model->fill_amount, static_cast<int>(image_model->fill));
    }
  }
  if (input != nullptr || dropdown != nullptr) {
    const bool enabled = input != nullptr ? input->interactable : dropdown->interactable;
    const float grey = enabled ? state.grey : std::max(state.grey, 0.75F);
    const auto tint = [&](const platform::Color& c) { return shaded(c, state.alpha, state.shade, grey); };
    if (image_model == nullptr) image(picture("ui/field"), state.map, w, h, tint({}), 1.0F, 0);
    const float font = std::min(h * 0.42F, 64.0F);
    const platform::Color ink{0.12F, 0.1F, 0.08F, 1.0F};
    if (input != nullptr) {
      const bool focused = interaction_.focused == input;
      const bool empty = input->text.empty();
      const std::string shown = empty             ? input->placeholder
                                : input->password ? bullets(input->text)
                                                  : input->text;
      State inner = state;
      inner.map = state.map.then(Affine::translate(-w * 0.5F + h * 0.3F, 0.0F));
      platform::Color text_ink = empty ? platform::Color{0.4F, 0.38F, 0.35F, 0.8F} : ink;
      draw_text(shown, inner, w - h * 0.6F, h, font, tint(text_ink), -1);
      if (focused && std::fmod(interaction_.seconds, 1.0) < 0.55) {
        float caret_x = 0.0F;
        if (!empty) {
          const int px = std::max(1, static_cast<int>(std::lround(font * layout_->scale())));
          if (Texture* t = text(shown, Face::Bold, px, 0))
            caret_x = static_cast<float>(t->text_width) / layout_->scale();
        }
        const float x = caret_x + 4.0F;
        quad(nullptr, inner.map, x, -font * 0.55F, x + 5.0F, font * 0.55F, 0.0F, 0.0F, 1.0F, 1.0F, tint(ink));
      }
    } else {
      const int value = dropdown->value();
      const std::string shown = value >= 0 && value < static_cast<int>(dropdown->options.size())
                                    ? dropdown->options[static_cast<std::size_t>(value)]
                                    : std::string();
      State inner = state;
      inner.map = state.map.then(Affine::translate(-w * 0.5F + h * 0.3F, 0.0F));
      draw_text(shown, inner, w - h * 1.1F, h, font, tint(ink), -1);
      State arrow = state;
      arrow.map = state.map.then(Affine::translate(w * 0.5F - h * 0.45F, 0.0F));
      draw_text(interaction_.open_dropdown == dropdown ? "\xE2\x96\xB2" : "\xE2\x96\xBC", arrow, h, h,
                font * 0.8F, tint(ink), 0);
    }
  }
  if (const auto* label = object.get<platform::Label>(); label != nullptr && !label->text.empty()) {
    // Text fits the label's own box, unless it is the caption of a button (on the button's
    // centre) and its box is wider than the button (a label's box is most of the screen
    // wide): then it is one line inside the button. Lines elsewhere on a button keep theirs.
    float room = w;
    bool one_line = false;
    if (const platform::Object* owner = object.parent();
        owner != nullptr && owner->get<platform::Button>() != nullptr && object.local_position().x == 0.0F &&
        object.local_position().y == 0.0F) {
      if (const auto* box = owner->get<platform::RectArea>();
          box != nullptr && box->width * kCaptionWidth < w) {
        room = box->width * kCaptionWidth;
        one_line = true;
      }
    }
    // A soft drop shadow keeps light text readable on the felt and on pictures alike.
    State shadow = state;
    const float drop = std::max(2.0F, label->font_size * 0.05F);
    shadow.map = Affine::translate(drop * 0.6F, -drop).then(state.map);
    draw_text(label->text, shadow, room, h, label->font_size,
              colour({0.0F, 0.0F, 0.0F, 0.45F * label->color.a}), 0, one_line);
    draw_text(label->text, state, room, h, label->font_size, colour(label->color), 0, one_line);
  }
  // The sign of a spent joker has no picture of its own: its clip shows a "-1".
  if (const auto* player = object.get<platform::AnimationPlayer>();
      player != nullptr && player->is_playing() && player->clip()->name == "-1Joker" &&
      image_model == nullptr && object.get<platform::Label>() == nullptr) {
    draw_text("-1", state, w, h, h * 0.8F, colour({1.0F, 0.3F, 0.25F, 1.0F}), 0);
  }
  if (hit) record_hit(object, state, w, h);
}

void Painter::draw_card(platform::Object& object, const State& state, float w, float h) {
  const auto& renderer = *object.get<platform::MeshRenderer>();
  std::string_view face = "card/back";
  for (auto it = renderer.materials.rbegin(); it != renderer.materials.rend(); ++it) {
    if (const platform::Sprite* base = it->texture("_BaseMap"); base != nullptr && !base->empty()) {
      face = base->name;
      break;
    }
  }
  // Half a turn about the card's upright axis: past the middle the back shows.
  const float angle = (1.0F - std::clamp(state.turn, 0.0F, 1.0F)) * kPi;
  const float squeeze = std::max(std::abs(std::cos(angle)), 0.02F);
  const std::string_view shown = angle <= kPi * 0.5F        ? face
                                 : renderer.mesh == "joker" ? "joker/back"
                                                            : "card/back";
  const SDL_Color shadow_colour{0, 0, 0, to_byte(0.55F * state.alpha)};
  const Affine flat = state.map.then(Affine::scale(squeeze, 1.0F));
  Texture& shadow = picture("fx/card_shadow");
  const float lift = std::max(w, h) * 0.02F;
  quad(&shadow, Affine::translate(lift, -lift * 1.4F).then(flat), -w * 0.56F, -h * 0.54F, w * 0.56F,
       h * 0.54F, 0.0F, 0.0F, 1.0F, 1.0F, shadow_colour);
  image(picture(shown), flat, w, h, shaded({}, state.alpha, state.shade, state.grey), 1.0F, 0);
}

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

void Painter::draw_text(const std::string& line, const State& state, float w, float h, float font_size,
                        SDL_Color color, int align, bool one_line) {
  (void)h;
  const float scale = layout_->scale();
  const int wanted = std::max(1, static_cast<int>(std::lround(font_size * scale)));
  const int box = std::max(1, static_cast<int>(w * scale));
  const int wrap = align == 0 && !one_line ? box : 0;
  // Centred text is set small enough to fit its box; left-aligned field text is shrunk below.
  const int px = align == 0 ? fitted_size(line, wanted, box, wrap) : wanted;
  Texture* t = text(line, Face::Bold, px, wrap);
  if (t == nullptr) return;
  float tw = static_cast<float>(t->text_width) / scale;
  float th = static_cast<float>(t->text_height) / scale;
  // Text wider than its box is drawn smaller rather than spilling over.
  if (tw > w && w > 0.0F) {
    th *= w / tw;
    tw = w;
  }
  const float x0 = align < 0 ? 0.0F : -tw * 0.5F;
  const float per_x = tw / static_cast<float>(t->text_width);
  const float per_y = th / static_cast<float>(t->text_height);
  const float left = x0 + static_cast<float>(t->ink.x) * per_x;
  const float top = th * 0.5F - static_cast<float>(t->ink.y) * per_y;
  quad(t, state.map, left, top - static_cast<float>(t->ink.h) * per_y,
       left + static_cast<float>(t->ink.w) * per_x, top, 0.0F, 0.0F, 1.0F, 1.0F, color);
}

void Painter::draw_dropdown_list() {
  const OpenList& list = open_list_;
  const platform::Dropdown& dropdown = *list.dropdown;
  const int count = static_cast<int>(dropdown.options.size());
  const float w = list.w;
  const float h = list.h;
  if (count == 0 || h <= 0.0F) return;
  State state;
  state.map = list.map;
  state.alpha = list.alpha;
  state.shade = list.shade;
  // Below the field as far as the screen's bottom edge allows, else above it if there is
  // more room there.
  const PixelRect field = pixel_box(list.map, -w * 0.5F, -h * 0.5F, w * 0.5F, h * 0.5F);
  const float row_pixels = std::max(field.h, 1.0F);
  const int below =
      static_cast<int>(std::floor((screen_clip_.y + screen_clip_.h - (field.y + field.h)) / row_pixels));
  const int above = static_cast<int>(std::floor((field.y - screen_clip_.y) / row_pixels));
  const int wanted = std::min(count, kListRows);
  const bool down = below >= wanted || below >= above;
  const int shown = std::clamp(down ? below : above, 1, wanted);
  const float top = down ? -h * 0.5F : h * 0.5F + static_cast<float>(shown) * h;
  const float bottom = top - static_cast<float>(shown) * h;
  const float max_offset = static_cast<float>(count - shown) * h;
  const float asked = interaction_.reveal_chosen ? (static_cast<float>(dropdown.value()) + 0.5F) * h -
                                                       static_cast<float>(shown) * h * 0.5F
                                                 : interaction_.list_offset;
  const float offset = std::clamp(asked, 0.0F, max_offset);

  state.clip = intersect(snapped(pixel_box(list.map, -w * 0.5F, bottom, w * 0.5F, top)), screen_clip_);
  if (state.clip.w < 1.0F || state.clip.h < 1.0F) return;
  state.clipped = true;
  state.scroll = static_cast<int>(scroll_areas_.size());
  scroll_areas_.push_back({nullptr, &dropdown, state.clip, row_pixels / h, h, offset, max_offset});
  set_clip(state.clip);

  Texture& field_picture = picture("ui/field");
  const float font = std::min(h * 0.42F, 64.0F);
  // Only the options in the box are drawn: a list of every country costs what eight do.
  const int first = static_cast<int>(std::floor(offset / h));
  const int last =
      std::min(count - 1, static_cast<int>(std::ceil((offset + static_cast<float>(shown) * h) / h)) - 1);
  for (int i = first; i <= last; ++i) {
    State entry = state;
    entry.map = list.map.then(Affine::translate(0.0F, top + offset - (static_cast<float>(i) + 0.5F) * h));
    const bool chosen = i == dropdown.value();
    image(field_picture, entry.map, w, h,
          shaded(chosen ? platform::Color{1.0F, 0.92F, 0.7F, 1.0F} : platform::Color{}, state.alpha,
                 state.shade, 0.0F),
          1.0F, 0);
    State inner = entry;
    inner.map = entry.map.then(Affine::translate(-w * 0.5F + h * 0.3F, 0.0F));
    draw_text(dropdown.options[static_cast<std::size_t>(i)], inner, w - h * 0.6F, h, font,
              {30, 26, 20, to_byte(state.alpha)}, -1);
    record_hit(*list.object, entry, w, h, i);
  }
  if (max_offset > 0.0F) {
    // Where the box is in the whole list.
    const float track = top - bottom;
    const float thumb = std::max(track * static_cast<float>(shown) / static_cast<float>(count), h * 0.5F);
    const float thumb_top = top - (track - thumb) * offset / max_offset;
    const float right = w * 0.5F - h * 0.1F;
    quad(nullptr, list.map, right - h * 0.1F, thumb_top - thumb, right, thumb_top, 0.0F, 0.0F, 1.0F, 1.0F,
         shaded({0.25F, 0.2F, 0.15F, 0.75F}, state.alpha, state.shade, 0.0F));
  }
  set_clip(screen_clip_);
}

}  // namespace frontend
