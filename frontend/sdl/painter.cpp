#include "frontend/sdl/painter.hpp"

// The painter's frame: the walk of the scene tree, each object's clip look and state applied
// to its subtree, the table under everything, and the frame drawn only when it changed.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "frontend/art/margin_art.hpp"
#include "frontend/looks/clip_looks.hpp"
#include "frontend/sdl/painter_internals.hpp"
#include "platform/animation.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

namespace frontend {
namespace {

// The object whose picture is the table under everything, drawn over the whole window.
constexpr std::string_view kBackgroundRoot = "Canvas";
// Side bars narrower than this (pixels) are left plain.
constexpr float kArtMargin = 48.0F;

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

Painter::Painter(SDL_Renderer* renderer, Fonts& fonts) : renderer_(renderer), fonts_(fonts) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) sized_copies_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Painter::~Painter() = default;

void Painter::preload(const std::vector<std::string>& names) {
  for (const std::string& name : names) picture(name);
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

}  // namespace frontend
