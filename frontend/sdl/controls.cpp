#include "frontend/sdl/controls.hpp"

#include <algorithm>
#include <string>

#include "engine/input_state.hpp"
#include "platform/widgets.hpp"

namespace frontend {
namespace {

void drop_last_code_point(std::string& text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((byte & 0xC0U) != 0x80U) break;
  }
}

bool drawn(const Painter& painter, const platform::Component* target) {
  return std::any_of(painter.hits().begin(), painter.hits().end(),
                     [target](const Hit& hit) { return hit.target == target; });
}

}  // namespace

void Controls::handle(const SDL_Event& event, const Painter& painter, Point pixels_per_point,
                      Point drawable) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events too; the mouse copies SDL makes of them are skipped.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      const Point pixel{static_cast<float>(event.button.x) * pixels_per_point.x,
                        static_cast<float>(event.button.y) * pixels_per_point.y};
      if (event.type == SDL_MOUSEBUTTONDOWN)
        pointer_down(pixel, painter);
      else
        pointer_up(pixel, painter);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
      const Point pixel{event.tfinger.x * drawable.x, event.tfinger.y * drawable.y};
      if (event.type == SDL_FINGERDOWN)
        pointer_down(pixel, painter);
      else
        pointer_up(pixel, painter);
      break;
    }
    case SDL_TEXTINPUT:
      if (focused_ != nullptr && focused_->interactable) focused_->set_text(focused_->text + event.text.text);
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE) {
        if (event.key.repeat == 0) back_tapped_ = true;
        back_held_ = true;
        if (focused_ != nullptr) unfocus(true);
        open_dropdown_ = nullptr;
      } else if (focused_ != nullptr && event.key.keysym.sym == SDLK_BACKSPACE) {
        std::string text = focused_->text;
        drop_last_code_point(text);
        focused_->set_text(std::move(text));
      } else if (focused_ != nullptr && event.key.keysym.sym == SDLK_v &&
                 (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0) {
        paste();
      } else if (focused_ != nullptr &&
                 (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)) {
        // Leave the field first: the confirmation may hide it or load another scene.
        platform::TextInput* confirmed = focused_;
        unfocus(true);
        if (confirmed->interactable) confirmed->submit();
      }
      break;
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_ESCAPE) back_held_ = false;
      break;
    default:
      break;
  }
}

void Controls::apply_keys(engine::InputState& input) {
  input.set_back_key(back_held_ || back_tapped_);
  back_tapped_ = false;
}

void Controls::pointer_down(Point pixel, const Painter& painter) {
  const Hit* hit = painter.hit_at(pixel);
  pointer_held_ = true;
  pressed_ = hit != nullptr ? hit->target : nullptr;
  pressed_option_ = hit != nullptr ? hit->option : -1;
  if (focused_ != nullptr && pressed_ != focused_) unfocus(true);
}

void Controls::pointer_up(Point pixel, const Painter& painter) {
  const Hit* hit = painter.hit_at(pixel);
  const bool same = pointer_held_ && hit != nullptr && hit->target != nullptr && hit->target == pressed_ &&
                    hit->option == pressed_option_;
  pointer_held_ = false;
  pressed_ = nullptr;
  pressed_option_ = -1;
  platform::Dropdown* was_open = open_dropdown_;
  // A tap anywhere closes an open list; a tap on one of its entries also chooses it.
  open_dropdown_ = nullptr;
  if (!same) return;
  if (hit->target == was_open && hit->option < 0) return;
  activate(*hit);
}

void Controls::activate(const Hit& hit) {
  if (auto* button = dynamic_cast<platform::Button*>(hit.target)) {
    button->press();
  } else if (auto* input = dynamic_cast<platform::TextInput*>(hit.target)) {
    if (!input->interactable) return;
    focused_ = input;
    SDL_StartTextInput();
  } else if (auto* dropdown = dynamic_cast<platform::Dropdown*>(hit.target)) {
    if (!dropdown->interactable) return;
    if (hit.option >= 0)
      dropdown->set_value(hit.option);
    else
      open_dropdown_ = dropdown;
  }
}

void Controls::paste() {
  if (!focused_->interactable || SDL_HasClipboardText() != SDL_TRUE) return;
  char* pasted = SDL_GetClipboardText();
  if (pasted == nullptr) return;
  // The field drops line breaks and cuts what passes its limit.
  focused_->set_text(focused_->text + pasted);
  SDL_free(pasted);
}

void Controls::unfocus(bool end_edit) {
  platform::TextInput* was = focused_;
  focused_ = nullptr;
  SDL_StopTextInput();
  if (end_edit && was != nullptr) was->end_edit();
}

void Controls::forget_missing(const Painter& painter) {
  if (focused_ != nullptr && !drawn(painter, focused_)) unfocus(false);
  if (open_dropdown_ != nullptr && !drawn(painter, open_dropdown_)) open_dropdown_ = nullptr;
  if (pressed_ != nullptr && !drawn(painter, pressed_)) pressed_ = nullptr;
}

Interaction Controls::interaction(double seconds) const {
  return {pointer_held_ ? pressed_ : nullptr, focused_, open_dropdown_, seconds};
}

}  // namespace frontend
