/*
 * Keeps the state behind buttons, text fields, scrolling lists and dropdowns, and tells listeners
 * about input. Text and dropdown values are fitted to their limits before being compared with the
 * old value, so only a real change notifies. Listener lists are copied before the calls, so a
 * listener may edit them. Scrolling measures the active rows anew on each call, and arrange must
 * run before a new offset moves anything.
 */
#include "platform/widgets.hpp"

#include <algorithm>

#include "platform/object.hpp"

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

// Continuation bytes have the form 10xxxxxx; every other byte, ASCII included, starts a code
// point.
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
      // Limit 0 means unlimited. With limit 3, "ab" plus a four-byte character needs 4 units, so
      // "ab" is kept and the rest dropped.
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
  // Reads the member for each call, so if one listener sets the text again, those after it get the
  // newer text.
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

namespace {

float height_of(const Object& row) {
  const auto* area = row.get<RectArea>();
  return area != nullptr ? std::max(area->height, 0.0F) : 0.0F;
}

}  // namespace

// Spacing goes only between active rows: three of height 40 with spacing 10 give 140.
float ScrollRect::content_height() const {
  if (content == nullptr) return 0.0F;
  float total = 0.0F;
  bool first = true;
  for (const Object* row : content->children()) {
    if (!row->active_self()) continue;
    total += height_of(*row) + (first ? 0.0F : spacing);
    first = false;
  }
  return total;
}

float ScrollRect::viewport_height() const {
  if (!attached()) return 0.0F;
  const auto* area = object().get<RectArea>();
  return area != nullptr ? std::max(area->height, 0.0F) : 0.0F;
}

float ScrollRect::max_offset() const { return std::max(content_height() - viewport_height(), 0.0F); }

// Clamped again on reading because rows may have gone since the last scroll.
float ScrollRect::offset() const { return std::clamp(wanted_, 0.0F, max_offset()); }

void ScrollRect::scroll_by(float delta) { scroll_to(offset() + delta); }

void ScrollRect::scroll_to(float value) { wanted_ = std::clamp(value, 0.0F, max_offset()); }

// Returns -1 for a row that is inactive or not a direct child of content; reveal then does
// nothing.
float ScrollRect::row_top(const Object& row) const {
  if (content == nullptr || !row.active_self()) return -1.0F;
  float top = 0.0F;
  for (const Object* at : content->children()) {
    if (!at->active_self()) continue;
    if (at == &row) return top;
    top += height_of(*at) + spacing;
  }
  return -1.0F;
}

void ScrollRect::reveal(const Object& row) {
  const float top = row_top(row);
  if (top < 0.0F) return;
  const float view = viewport_height();
  const float now = offset();
  // A row taller than the view is aligned by its top. Otherwise the move is the smallest that
  // fits: view 100, offset 0, row top 110, height 40 gives 50.
  if (top < now || height_of(row) > view)
    scroll_to(top);
  else if (top + height_of(row) > now + view)
    scroll_to(top + height_of(row) - view);
}

void ScrollRect::arrange() {
  if (content == nullptr) return;
  const Vec3 at = content->local_position();
  content->set_local_position({at.x, offset(), at.z});
  // Rows are placed by their centres, with y growing upwards: in a view of 100 a first row of
  // height 40 sits at 30. The offset shifts content alone.
  float top = viewport_height() * 0.5F;
  for (Object* row : content->children()) {
    if (!row->active_self()) continue;
    const float height = height_of(*row);
    const Vec3 place = row->local_position();
    row->set_local_position({place.x, top - height * 0.5F, place.z});
    top -= height + spacing;
  }
}

void Dropdown::set_value_without_notify(int value) {
  // The empty case is split off because size() - 1 would wrap around; the value is then 0.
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
