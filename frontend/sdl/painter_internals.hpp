// What the painter's files share: the kept texture of a picture or a text with its sized and
// turned copies, the state a subtree is drawn in, and the small colour and box helpers.
// Included only by the painter's own source files.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <vector>

#include "frontend/art/canvas.hpp"
#include "frontend/art/picture.hpp"
#include "frontend/art/resample.hpp"
#include "frontend/sdl/painter.hpp"
#include "platform/math.hpp"

namespace frontend {

inline constexpr float kPi = std::numbers::pi_v<float>;

inline Uint8 to_byte(float value) {
  return static_cast<Uint8>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F));
}

inline SDL_Color shaded(const platform::Color& c, float alpha, float shade, float grey) {
  const float lum = 0.3F * c.r + 0.59F * c.g + 0.11F * c.b;
  const auto channel = [&](float v) { return to_byte((v + (lum - v) * grey) * shade); };
  return {channel(c.r), channel(c.g), channel(c.b), to_byte(c.a * alpha)};
}

// Opaque pictures go in the window's own pixel layout and are copied without blending; the
// others as ARGB, the order whose per-pixel blend onto the window has a fast path.
SDL_Texture* upload(SDL_Renderer* renderer, const Canvas& canvas, bool opaque);

inline PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  const float left = std::max(a.x, b.x);
  const float top = std::max(a.y, b.y);
  const float right = std::min(a.x + a.w, b.x + b.w);
  const float bottom = std::min(a.y + a.h, b.y + b.h);
  return {left, top, std::max(right - left, 0.0F), std::max(bottom - top, 0.0F)};
}

// On whole pixels, as the renderer clips: what is hit-tested is what can be seen.
inline PixelRect snapped(const PixelRect& r) {
  const float left = std::round(r.x);
  const float top = std::round(r.y);
  return {left, top, std::round(r.x + r.w) - left, std::round(r.y + r.h) - top};
}

inline SDL_BlendMode blend_for(bool opaque, SDL_Color tint) {
  return opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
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

}  // namespace frontend
