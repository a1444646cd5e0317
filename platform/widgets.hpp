// User-interface widget models. They are plain components: game code sets their state, scene
// data binds their presses, the front end draws them and turns clicks and typing into calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace platform {

// Size and anchoring of a widget in the logical layout (units of the reference screen).
class RectArea : public Component {
 public:
  float width = 100.0F;
  float height = 100.0F;
};

class Label : public Component {
 public:
  std::string text;
  Color color{0.0F, 0.0F, 0.0F, 1.0F};
  float font_size = 36.0F;
};

class Image : public Component {
 public:
  enum class Fill { Horizontal, Vertical, Radial };
  Sprite sprite;
  Color color;
  // 1 draws the whole picture; less draws that share of it along `fill`.
  float fill_amount = 1.0F;
  Fill fill = Fill::Horizontal;
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<std::function<void()>> on_click;

  // What a tap does: runs the bindings when the button can take input. Returns whether it ran.
  bool press();
};

class TextInput : public Component {
 public:
  std::string text;
  std::string placeholder;
  bool interactable = true;
  // Length at most, 0 meaning no limit; counted in 16-bit text units, as the game's name rules
  // count, so a character outside the basic plane takes two.
  std::size_t character_limit = 0;
  bool password = false;
  std::vector<std::function<void(const std::string&)>> on_value_changed;
  // Focus left the field.
  std::vector<std::function<void(const std::string&)>> on_end_edit;
  // The player confirmed the text (Enter).
  std::vector<std::function<void(const std::string&)>> on_submit;

  // Typing: replaces the text (clipped to the limit, control characters dropped) and notifies.
  void set_text(std::string value);
  void end_edit();
  void submit();
};

// Length of UTF-8 text in 16-bit text units: one per code point, two above U+FFFF.
std::size_t utf16_length(std::string_view text);

class Dropdown : public Component {
 public:
  std::vector<std::string> options;
  bool interactable = true;
  std::vector<std::function<void(int)>> on_value_changed;

  int value() const { return value_; }
  // Selects an option and notifies when the choice changes; out-of-range values are clamped.
  void set_value(int value);
  // Selects without notifying, as scene set-up does.
  void set_value_without_notify(int value);

 private:
  int value_ = 0;
};

}  // namespace platform
