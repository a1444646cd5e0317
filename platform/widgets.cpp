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

// Units a code point takes from its lead byte: four-byte sequences lie above U+FFFF.
std::size_t units_of_lead(unsigned char byte) { return byte >= 0xF0U ? 2 : 1; }

bool is_lead(unsigned char byte) { return (byte & 0xC0U) != 0x80U; }

// Drops control characters (a pasted line break, a tab) and cuts whole code points past the limit.
std::string fit(std::string_view value, std::size_t limit) {
  std::string kept;
  kept.reserve(value.size());
  std::size_t units = 0;
  for (std::size_t i = 0; i < value.size();) {
    const auto lead = static_cast<unsigned char>(value[i]);
    std::size_t end = i + 1;
    while (end < value.size() && !is_lead(static_cast<unsigned char>(value[end]))) ++end;
    const bool control = lead < 0x20U || lead == 0x7FU;
    if (!control) {
      units += units_of_lead(lead);
      if (limit != 0 && units > limit) break;
      kept.append(value.substr(i, end - i));
    }
    i = end;
  }
  return kept;
}

}  // namespace

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_lead(byte)) units += units_of_lead(byte);
  }
  return units;
}

void TextInput::set_text(std::string value) {
  value = fit(value, character_limit);
  if (value == text) return;
  text = std::move(value);
  const auto listeners = on_value_changed;
  for (const auto& listener : listeners) listener(text);
}

void TextInput::end_edit() {
  const auto listeners = on_end_edit;
  for (const auto& listener : listeners) listener(text);
}

void TextInput::submit() {
  const auto listeners = on_submit;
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
