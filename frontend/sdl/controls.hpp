// Turns mouse, touch and keys into what the game sees: a tap presses the button it began and
// ended on (on release, as phones do), a tap on a text input focuses it for typing (Enter
// confirms it, Ctrl+V pastes), a tap on a drop-down opens its list, Escape holds the back key.
// Hit-testing uses where the painter drew each target in the frame on screen.
#pragma once

#include <SDL.h>

#include "frontend/sdl/painter.hpp"

namespace engine {
class InputState;
}

namespace frontend {

class Controls {
 public:
  // `pixels_per_point` converts window coordinates (mouse) to drawable pixels.
  void handle(const SDL_Event& event, const Painter& painter, Point pixels_per_point, Point drawable);
  // Sets the back key for the frame about to run: held, or pressed and let go since the last one.
  void apply_keys(engine::InputState& input);
  // Forgets targets that were not drawn this frame (their objects may be gone).
  void forget_missing(const Painter& painter);

  Interaction interaction(double seconds) const;
  platform::TextInput* focused() const { return focused_; }

 private:
  void pointer_down(Point pixel, const Painter& painter);
  void pointer_up(Point pixel, const Painter& painter);
  void activate(const Hit& hit);
  void paste();
  void unfocus(bool end_edit);

  const platform::Component* pressed_ = nullptr;
  int pressed_option_ = -1;
  bool pointer_held_ = false;
  platform::TextInput* focused_ = nullptr;
  platform::Dropdown* open_dropdown_ = nullptr;
  bool back_held_ = false;
  bool back_tapped_ = false;
};

}  // namespace frontend
