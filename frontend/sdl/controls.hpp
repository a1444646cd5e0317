// Turns mouse, touch and keys into what the game sees: a tap presses the button it began and
// ended on (on release, as phones do), a tap on a text input focuses it for typing (Enter
// confirms it, Ctrl+V pastes), a tap on a drop-down opens its list, Escape holds the back key.
// Over a scroll rect or an open list the wheel scrolls, and so does a press that moves more
// than a few pixels: the content follows the pointer and the release presses nothing. A tap
// outside an open list only closes it. Touch works as the mouse does, one finger at a time.
// A key named in a button's keys presses it (see shortcut_target), on the key going down and
// not again while it repeats; while a text field has the typing, or a list is open, keys are
// theirs and press nothing.
// Hit-testing uses where the painter drew each target in the frame on screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "frontend/sdl/painter.hpp"

namespace engine {
class InputState;
}

namespace platform {
class Button;
}

namespace frontend {

// The name platform::Button::keys gives a key, or empty for a key that presses no button.
std::string_view key_name(SDL_Keycode key);

// The button a key presses, from what the last paint drew: one that carries the key, can take
// input, and whose own box was drawn with it on top at the box's centre; of several, the one
// drawn last. Nullptr when none.
platform::Button* shortcut_target(const Painter& painter, std::string_view key);

class Controls {
 public:
  // `pixels_per_point` converts window coordinates (mouse) to drawable pixels.
  void handle(const SDL_Event& event, const Painter& painter, Point pixels_per_point, Point drawable);
  // Sets the back key for the frame about to run: held, or pressed and let go since the last one.
  void apply_keys(engine::InputState& input);
  // After a frame is drawn: forgets targets that were not drawn (their objects may be gone)
  // and keeps the open list where it was drawn.
  void forget_missing(const Painter& painter);

  // `seconds` counts as SDL's ticks do (the events' timestamps), so that a button pressed by a
  // key shows pressed for a moment, and for as long as the key is held.
  Interaction interaction(double seconds) const;
  platform::TextInput* focused() const { return focused_; }

 private:
  void pointer_down(Point pixel, const Painter& painter);
  void pointer_move(Point pixel, const Painter& painter);
  void pointer_up(Point pixel, const Painter& painter);
  void wheel(Point pixel, float notches, const Painter& painter);
  // Positive shows what lies further down.
  void scroll(const ScrollArea& area, float units);
  void activate(const Hit& hit);
  void shortcut(const SDL_KeyboardEvent& key, const Painter& painter);
  void paste();
  void unfocus(bool end_edit);

  const platform::Component* pressed_ = nullptr;
  int pressed_option_ = -1;
  bool pointer_held_ = false;
  // Which pointer holds the press: the mouse, or one finger by its identifier.
  bool finger_held_ = false;
  std::int64_t finger_ = 0;
  // The scroll area the press began on, and whether it has moved far enough to be a drag.
  platform::ScrollRect* drag_rect_ = nullptr;
  const platform::Dropdown* drag_list_ = nullptr;
  bool dragging_ = false;
  Point press_pixel_;
  Point last_pixel_;
  float drag_pixels_ = 8.0F;
  float list_offset_ = 0.0F;
  bool reveal_chosen_ = false;
  platform::TextInput* focused_ = nullptr;
  platform::Dropdown* open_dropdown_ = nullptr;
  bool back_held_ = false;
  bool back_tapped_ = false;
  // The button the last shortcut pressed, for its pressed look: the key that pressed it while it
  // is held, and when it went down.
  const platform::Component* key_pressed_ = nullptr;
  SDL_Keycode key_held_ = SDLK_UNKNOWN;
  double key_pressed_at_ = 0.0;
};

}  // namespace frontend
