// Draws the scene tree with an SDL renderer, one frame at a time: images (tint, nine-slice, fill
// amount), labels, buttons in their normal, pressed and disabled looks, text inputs with their
// caret, drop-downs, cards and jokers from their material's "_BaseMap" picture, sprite
// renderers, and the look of each object's animation clip. Every picture comes from the
// picture book by name and is kept as a texture. While drawing it records where each
// raycast target landed, topmost last, for the pointer and the layout dump. Scroll rects are
// laid out every frame, their rows drawn (and hit-tested) only inside the viewport's box and
// skipped when wholly outside it; an open drop-down's list is drawn over everything else as a
// box of a few rows that scrolls. The tree is walked every frame, but the renderer is only
// given a frame that differs from the last one it drew (draw_list.hpp).
// Its parts: the frame walk (painter.cpp), the texture cache, the software renderer's sized
// and turned copies, the drawing primitives (quad_drawing.cpp), the widgets, the open list and
// the hit recording, each in its own file sharing painter_internals.hpp.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "frontend/art/canvas.hpp"
#include "frontend/art/fonts.hpp"
#include "frontend/layout.hpp"
#include "frontend/sdl/draw_list.hpp"

namespace platform {
class Component;
class Dropdown;
class Image;
class Object;
class ScrollRect;
class TextInput;
}  // namespace platform

namespace frontend {

// 2-D affine map in logical units: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1.0F, b = 0.0F, c = 0.0F, d = 1.0F, tx = 0.0F, ty = 0.0F;

  static Affine translate(float x, float y) { return {1.0F, 0.0F, 0.0F, 1.0F, x, y}; }
  static Affine rotate(float degrees);
  static Affine scale(float sx, float sy) { return {sx, 0.0F, 0.0F, sy, 0.0F, 0.0F}; }
  // This map applied after `inner`.
  Affine then(const Affine& inner) const;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

// What the pointer and keyboard are doing, for the looks that depend on it.
struct Interaction {
  const platform::Component* pressed = nullptr;
  const platform::TextInput* focused = nullptr;
  const platform::Dropdown* open_dropdown = nullptr;
  // How far the open list is scrolled (layout units of the field), or, when `reveal_chosen`,
  // scrolled to show the chosen option instead.
  float list_offset = 0.0F;
  bool reveal_chosen = false;
  double seconds = 0.0;  // wall-clock, for the caret's blink
};

// Something the wheel and a drag scroll, as drawn: a scroll rect, or the open drop-down's list.
struct ScrollArea {
  platform::ScrollRect* rect = nullptr;
  const platform::Dropdown* list = nullptr;
  PixelRect box;                 // the visible part, in drawable pixels
  float pixels_per_unit = 1.0F;  // of its layout units, along its height
  float step = 0.0F;             // layout units a wheel notch scrolls
  float offset = 0.0F;           // as drawn
  float max_offset = 0.0F;
};

// A raycast target as drawn: the object that was hit, the button, text input or drop-down it
// (or its nearest ancestor) carries, and its box in drawable pixels.
struct Hit {
  platform::Object* object = nullptr;
  platform::Component* target = nullptr;
  PixelRect rect;
  // An entry of an open drop-down's list, or -1.
  int option = -1;
  // The innermost scroll area it lies in (an index into Painter::scroll_areas()), or -1.
  int scroll = -1;
};

class Painter {
 public:
  Painter(SDL_Renderer* renderer, Fonts& fonts);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Top-level objects drawn after every other one, in this order: overlay panels stay above
  // objects the game makes at run time at the top level (dealt cards, celebrations).
  void set_front_roots(std::vector<std::string> names) { front_roots_ = std::move(names); }

  // Walks the roots as drawn into the layout's viewport, recording hits and scroll areas, and
  // draws the frame (clearing the drawable first) unless it would look exactly as the last one
  // drawn. Returns whether it drew; when not, the drawable still shows the last frame.
  bool paint(const std::vector<platform::Object*>& roots, const Layout& layout,
             const Interaction& interaction);
  // Draws the last frame again: where the drawable's pixels were lost, or are read back after
  // a present.
  void redraw();
  // The next paint draws even if nothing changed (the window was uncovered or resized).
  void invalidate() { stale_ = true; }

  // Raycast targets of the last paint, in draw order (the last one is on top).
  const std::vector<Hit>& hits() const { return hits_; }
  // The topmost hit under a drawable pixel, or nullptr.
  const Hit* hit_at(Point pixel) const;
  // Scroll rects and the open list drawn in the last paint.
  const std::vector<ScrollArea>& scroll_areas() const { return scroll_areas_; }
  // The scroll area the last paint drew for a scroll rect or an open list, or nullptr.
  const ScrollArea* scroll_area(const platform::ScrollRect* rect, const platform::Dropdown* list) const;

  // Makes the pictures ready before they are first needed, so play does not stall on them.
  void preload(const std::vector<std::string>& names);
  std::size_t texture_count() const { return pictures_.size() + texts_.size(); }

 private:
  struct Texture;
  struct State;

  Texture& picture(std::string_view name);
  Texture* text(const std::string& text, Face face, int pixel_size, int wrap_width);
  // The scene's background over the whole drawable and the art on a wide window's side bars.
  void draw_table(const std::vector<platform::Object*>& roots);
  void draw_object(platform::Object& object, const State& parent);
  void draw_visuals(platform::Object& object, const State& state);
  void draw_glow(const State& state, float w, float h, const SDL_Color& color);
  void draw_card(platform::Object& object, const State& state, float w, float h);
  // Centred text (align 0) is wrapped to the box's width, or kept on `one_line`, and set at
  // the largest size up to font_size that fits the box's width; left-aligned (-1) at font_size.
  void draw_text(const std::string& text, const State& state, float w, float h, float font_size,
                 SDL_Color color, int align, bool one_line = false);
  // The pixel size a text asked for at `wanted` pixels fits `box` pixels in, remembered.
  int fitted_size(const std::string& line, int wanted, int box, int wrap);
  // Lays out a scroll rect and records its area; the state its content is drawn in, or false
  // when none of the box is on screen.
  bool enter_scroll(platform::ScrollRect& scroll, State& state, float w, float h);
  bool row_outside(const platform::Object& row, const State& state) const;
  void set_clip(const PixelRect& clip);
  void draw_dropdown_list();
  // A textured (or, with no texture, flat) rectangle [x0, x1] x [y0, y1] in the state's space.
  void quad(Texture* texture, const Affine& map, float x0, float y0, float x1, float y1, float u0, float v0,
            float u1, float v1, SDL_Color color);
  void image(Texture& texture, const Affine& map, float w, float h, SDL_Color color, float fill,
             int fill_kind);
  void record_hit(platform::Object& object, const State& state, float w, float h, int option = -1);
  PixelRect pixel_box(const Affine& map, float x0, float y0, float x1, float y1) const;
  void sweep_texts();
  void sweep_copies();
  // Uploads the pixels, keeping them for sized copies where those are drawn.
  void keep(Texture& texture, Canvas pixels);
  // The region (in the texture's pixels) as a texture of w x h pixels, made on first use, and
  // the tint still to apply to it; no texture when this frame has made as many as it may.
  struct Copy {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    SDL_Color tint{255, 255, 255, 255};  // what is left to apply when blitting it
    const SDL_Rect* source = nullptr;    // the part to blit, scaled; nullptr for all of it, 1:1
  };
  Copy sized_copy(Texture& texture, float sx, float sy, float sw, float sh, int w, int h, SDL_Color tint);
  // Draws a turned quad (its corners top-left, top-right, bottom-right, bottom-left) from a
  // copy turned and tinted as shown, if one is made or worth making; false to draw geometry.
  bool turned_copy(Texture& texture, const SDL_Vertex (&v)[4], SDL_Color tint);

  SDL_Renderer* renderer_;
  Fonts& fonts_;
  // The frame being walked, and the one last drawn.
  DrawList list_;
  DrawList shown_;
  bool stale_ = true;
  std::vector<std::string> front_roots_;
  std::map<std::string, std::unique_ptr<Texture>, std::less<>> pictures_;
  std::map<std::tuple<std::string, int, int, int>, std::unique_ptr<Texture>> texts_;
  struct Fit {
    int size = 0;
    std::uint64_t last_used = 0;
  };
  std::map<std::tuple<std::string, int, int, int>, Fit> fits_;
  std::vector<Hit> hits_;
  // The top-level "Canvas" object's picture, drawn by draw_table rather than in the screen.
  const platform::Image* background_ = nullptr;
  std::unique_ptr<Texture> margin_art_;
  std::vector<ScrollArea> scroll_areas_;
  // The open drop-down met while drawing, drawn last so that it lies over everything.
  struct OpenList {
    const platform::Dropdown* dropdown = nullptr;
    platform::Object* object = nullptr;
    Affine map;
    float alpha = 1.0F;
    float shade = 1.0F;
    float w = 0.0F;
    float h = 0.0F;
  };
  OpenList open_list_;
  PixelRect screen_clip_;
  std::vector<SDL_Vertex> vertices_;
  const Layout* layout_ = nullptr;
  Interaction interaction_;
  std::uint64_t frame_ = 0;
  std::size_t copy_pixels_ = 0;
  SDL_Rect level_source_{};
  // Upright quads go as plain copies: measured a little cheaper than geometry on the software
  // renderer, and no dearer on the accelerated ones.
  bool plain_copies_ = true;
  // Pictures drawn from copies at their shown size: on the software renderer, where scaling
  // is the dearest part of a frame; the accelerated ones scale for nothing.
  bool sized_copies_ = false;
};

}  // namespace frontend
