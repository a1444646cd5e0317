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
  // Keys that press it, by engine-neutral names: "left", "right", "up", "down", "return" (either
  // Enter key), "space", "tab", "backspace", a lower-case letter "a" to "z" or a digit "0" to
  // "9". Escape is the back key and no shortcut. The front end presses the button on such a key
  // when it can take input and lies on top where it was last drawn (so a panel over it blocks
  // its keys), the topmost when several can; never while a text field has the typing.
  std::vector<std::string> keys;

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

// A vertical scrolling list. It sits on the viewport object, whose RectArea is the visible box;
// `content` is a child of the viewport whose active children are the rows, each as tall as its
// own RectArea (a row without one takes no room). Rows stack top to bottom in child order from
// the viewport's top edge, `spacing` apart, and keep their own x. The layout is worked out from
// the children whenever it is asked for (the front end asks every frame), so rows may be added
// as children of `content` and destroyed at any time. The front end draws the rows clipped to
// the box, scrolls with the wheel and with a drag (which never presses a row), and keeps the
// offset inside the content.
//
// From scene data:
//   platform::Object& viewport = scenes::place(panel, "Board", 0.0F, -100.0F);
//   scenes::area(viewport, 1000.0F, 1400.0F);
//   platform::Object& content = viewport.add_child("Content");
//   auto& scroll = viewport.add<platform::ScrollRect>();
//   scroll.content = &content;
//   scroll.spacing = 10.0F;
// then instantiate rows with `content` as their parent (each with a RectArea).
class ScrollRect : public Component {
 public:
  Object* content = nullptr;
  // Layout units between neighbouring rows (none above the first or below the last).
  float spacing = 0.0F;
  // Layout units one notch of a mouse wheel scrolls.
  float wheel_step = 120.0F;

  // The rows' heights and the spaces between them.
  float content_height() const;
  // The visible box's height: the viewport's RectArea, 0 without one.
  float viewport_height() const;
  // How far the content can scroll: 0 while it fits in the box.
  float max_offset() const;
  // How far the content is scrolled up (0 shows the first row at the top), always within
  // [0, max_offset()] for the rows there are now; the offset asked for is kept while rows are
  // missing, so a list refilled in the same frames keeps its place.
  float offset() const;
  // Positive shows rows further down; the result is kept within [0, max_offset()].
  void scroll_by(float delta);
  void scroll_to(float offset);
  // Scrolls as little as it takes to show the whole row (or its top, when it is taller than
  // the box). Does nothing for an object that is not an active row of the content.
  void reveal(const Object& row);
  // Where a row's top edge lies below the content's top edge, or a negative value for an
  // object that is not an active row of the content.
  float row_top(const Object& row) const;
  // Places the content for the offset (its y) and the rows in it (their y), keeping their x:
  // the front end calls it before drawing; game code may, to read a row's place at once.
  void arrange();

 private:
  float wanted_ = 0.0F;
};

// Length of UTF-8 text in 16-bit text units: one per code point, two above U+FFFF.
std::size_t utf16_length(std::string_view text);

// The front end opens the list as a box of up to eight options below the field (above it when
// the screen's bottom edge is too near), scrolled to the chosen option; the rest scroll.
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
