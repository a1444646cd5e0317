#include "frontend/sdl/painter.hpp"

// The painter's drawing primitives: a textured or flat quad (as a plain copy where upright),
// an image with its fill and nine slices, boxes in drawable pixels and the clip.

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontend/sdl/painter_internals.hpp"
#include "platform/widgets.hpp"

namespace frontend {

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

void Painter::set_clip(const PixelRect& clip) {
  const int left = static_cast<int>(std::lround(clip.x));
  const int top = static_cast<int>(std::lround(clip.y));
  const SDL_Rect rect{left, top, static_cast<int>(std::lround(clip.x + clip.w)) - left,
                      static_cast<int>(std::lround(clip.y + clip.h)) - top};
  list_.clip(&rect);
}

}  // namespace frontend
