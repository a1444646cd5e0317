#include "frontend/sdl/painter.hpp"

// The software renderer's copies of a picture at its shown size and turn, made once a size or
// turn holds into a second frame, and let go when no longer drawn.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "frontend/sdl/painter_internals.hpp"

namespace frontend {
namespace {

// Copies of a picture at a size not drawn for this many frames are let go: a growing or
// shrinking object leaves one behind for every frame of its animation.
constexpr std::uint64_t kCopyKeepFrames = 30;
// Pixels of new sized copies made in one frame at most; past it a picture is drawn scaled
// from its full-size texture, so that a window resize or a burst of animations cannot stall.
constexpr std::size_t kCopyPixelsPerFrame = std::size_t{1} << 20;

}  // namespace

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

}  // namespace frontend
