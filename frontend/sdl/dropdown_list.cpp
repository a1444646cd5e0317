#include "frontend/sdl/painter.hpp"

// An open drop-down's list, drawn over everything else: a box of a few rows that scrolls.

#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/sdl/painter_internals.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

namespace frontend {
namespace {

// Options an open drop-down shows at most; the rest scroll into the box.
constexpr int kListRows = 8;

}  // namespace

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
