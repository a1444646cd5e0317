/*
 * Collects, during a paint, the pixel boxes that later answer pointer and scroll lookups. Hits
 * refer to their scroll area by index into scroll_areas_, so an area is added before the hits
 * inside it. paint() empties both lists first, so pointers handed out by the lookups last only
 * until the next paint.
 */
#include "frontend/sdl/painter.hpp"

// Where the raycast targets and scroll areas landed as drawn, and the scroll rects' boxes that
// cut the rows drawn inside them.

#include <cmath>

#include "frontend/sdl/painter_internals.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

namespace frontend {

void Painter::record_hit(platform::Object& object, const State& state, float w, float h, int option) {
  platform::Component* target = nullptr;
  // The nearest ancestor wins; the hit still names the object that was drawn, not the one carrying
  // the target.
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

bool Painter::enter_scroll(platform::ScrollRect& scroll, State& state, float w, float h) {
  scroll.arrange();
  const PixelRect full = pixel_box(state.map, -w * 0.5F, -h * 0.5F, w * 0.5F, h * 0.5F);
  // Must read the parent's clip before it is replaced below, so a nested area never reaches
  // outside its outer one.
  const PixelRect box = intersect(snapped(full), state.clip);
  state.scroll = static_cast<int>(scroll_areas_.size());
  // The ratio uses the uncut height: 200 units drawn 300 pixels tall give 1.5, even with 100
  // pixels visible.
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
  // Only vertical position counts, and touching is outside: with a clip from 100 to 300, a row
  // starting at 300 is skipped.
  return box.y >= state.clip.y + state.clip.h || box.y + box.h <= state.clip.y;
}

const Hit* Painter::hit_at(Point pixel) const {
  // Searched backwards because later hits were drawn on top.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    const PixelRect& r = it->rect;
    if (pixel.x >= r.x && pixel.x < r.x + r.w && pixel.y >= r.y && pixel.y < r.y + r.h) return &*it;
  }
  return nullptr;
}

}  // namespace frontend
