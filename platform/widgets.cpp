#include "platform/widgets.hpp"

#include <algorithm>

namespace platform {

bool Button::press() {
  if (!interactable || !active_and_enabled()) return false;
  // Copy first: a binding may change the button's own bindings.
  const auto bindings = on_click;
  for (const auto& binding : bindings) binding();
  return true;
}

namespace {

std::string clip_code_points(std::string value, std::size_t limit) {
  if (limit == 0) return value;
  std::size_t points = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if ((byte & 0xC0U) != 0x80U) {
      if (points == limit) {
        value.resize(i);
        break;
      }
      ++points;
    }
  }
  return value;
}

}  // namespace

void TextInput::set_text(std::string value) {
  value = clip_code_points(std::move(value), character_limit);
  if (value == text) return;
  text = std::move(value);
  const auto listeners = on_value_changed;
  for (const auto& listener : listeners) listener(text);
}

void TextInput::end_edit() {
  const auto listeners = on_end_edit;
  for (const auto& listener : listeners) listener(text);
}

void Dropdown::set_value_without_notify(int value) {
  const int last = options.empty() ? 0 : static_cast<int>(options.size()) - 1;
  value_ = std::clamp(value, 0, last);
}

void Dropdown::set_value(int value) {
  const int before = value_;
  set_value_without_notify(value);
  if (value_ == before) return;
  const auto listeners = on_value_changed;
  for (const auto& listener : listeners) listener(value_);
}

}  // namespace platform
