/*
 * Reduces mouse and finger events to one press in drawable pixels, which goes through
 * pointer_down, pointer_move and pointer_up. Going down records the target, moving far enough over
 * a scroll area turns the press into a scroll, and coming up activates the target only if it is
 * still the same one. Targets are kept as plain pointers into the scene, so forget_missing has to
 * run after each paint and before the next events use them. The offset of an open list goes both
 * ways: interaction hands it out, and forget_missing takes back the one that was painted.
 */
#include "frontend/sdl/controls.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input_state.hpp"
#include "platform/widgets.hpp"

namespace frontend {
namespace {

// How far a press may move, in window points, and still be a tap.
constexpr float kTapSlopPoints = 6.0F;
// How long a button pressed by a quick key tap shows pressed, in seconds: a few frames.
constexpr double kKeyPressLook = 0.12;

// Takes bytes off the end up to and including the first that is not a UTF-8 continuation byte
// (10xxxxxx), so a character goes whole. With "a" followed by C3 A9, A9 is a continuation and the
// loop goes on, C3 is not and ends it, leaving "a".
void drop_last_code_point(std::string& text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((byte & 0xC0U) != 0x80U) break;
  }
}

// Compares addresses and never reads through target, so it can be asked about an object that no
// longer exists.
bool drawn(const Painter& painter, const platform::Component* target) {
  return std::any_of(painter.hits().begin(), painter.hits().end(),
                     [target](const Hit& hit) { return hit.target == target; });
}

Point centre(const PixelRect& rect) { return {rect.x + rect.w * 0.5F, rect.y + rect.h * 0.5F}; }

}  // namespace

std::string_view key_name(SDL_Keycode key) {
  // SDL's codes of letters and digits are their lower-case characters.
  static constexpr std::string_view kCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
  // The range check guarantees that the character is found and that the cast to char loses
  // nothing. The returned view points into static storage and outlives the call.
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
    return kCharacters.substr(kCharacters.find(static_cast<char>(key)), 1);
  switch (key) {
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "return";
    case SDLK_SPACE:
      return "space";
    case SDLK_TAB:
      return "tab";
    case SDLK_BACKSPACE:
      return "backspace";
    default:
      return {};
  }
}

platform::Button* shortcut_target(const Painter& painter, std::string_view key) {
  platform::Button* chosen = nullptr;
  for (const Hit& hit : painter.hits()) {
    auto* button = dynamic_cast<platform::Button*>(hit.target);
    // The button's own box, as the layout dump gives it; pictures inside it only lead to it.
    if (button == nullptr || hit.option >= 0 || hit.object != &button->object()) continue;
    if (!button->interactable || !button->active_and_enabled()) continue;
    if (std::find(button->keys.begin(), button->keys.end(), key) == button->keys.end()) continue;
    // A button covered at its centre is passed over, so a key does not reach through a panel lying
    // on top. Targets are compared rather than hits, since the topmost hit may be a picture inside
    // the button. The loop goes on after a match to let a later one replace it.
    const Hit* top = painter.hit_at(centre(hit.rect));
    if (top != nullptr && top->target == button) chosen = button;
  }
  return chosen;
}

void Controls::handle(const SDL_Event& event, const Painter& painter, Point pixels_per_point,
                      Point drawable) {
  // The tolerance follows the pixel density: 12 pixels at 2 pixels per point, and no less than 6
  // at any density. It is set before the switch because pointer_move reads it.
  drag_pixels_ = kTapSlopPoints * std::max(pixels_per_point.y, 1.0F);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events too; the mouse copies SDL makes of them are skipped.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      const Point pixel{static_cast<float>(event.button.x) * pixels_per_point.x,
                        static_cast<float>(event.button.y) * pixels_per_point.y};
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // A press of the mouse whose release went astray (outside the window) gives way.
        if (pointer_held_ && finger_held_) break;
        finger_held_ = false;
        pointer_down(pixel, painter);
      } else if (pointer_held_ && !finger_held_) {
        pointer_up(pixel, painter);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      // Motion counts only while the mouse itself holds the press; hovering and a finger's press
      // leave it out.
      if (event.motion.which == SDL_TOUCH_MOUSEID || !pointer_held_ || finger_held_) break;
      pointer_move({static_cast<float>(event.motion.x) * pixels_per_point.x,
                    static_cast<float>(event.motion.y) * pixels_per_point.y},
                   painter);
      break;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      // Undoes a flipped wheel direction, so that a positive amount means the same for wheel() on
      // every system.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0F : 1.0F;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      const int x = event.wheel.mouseX;
      const int y = event.wheel.mouseY;
#else
      // Before SDL 2.26 a wheel event carries no position, so the mouse's current one is used.
      int x = 0;
      int y = 0;
      SDL_GetMouseState(&x, &y);
#endif
      wheel({static_cast<float>(x) * pixels_per_point.x, static_cast<float>(y) * pixels_per_point.y},
            event.wheel.preciseY * flip, painter);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions run from 0 to 1 across the window, so they are scaled by the drawable's
      // size and not by pixels_per_point: 0.5 on a width of 1080 is pixel 540.
      const Point pixel{event.tfinger.x * drawable.x, event.tfinger.y * drawable.y};
      // A second finger neither presses nor scrolls while the first is down.
      const bool holder = pointer_held_ && finger_held_ && event.tfinger.fingerId == finger_;
      if (event.type == SDL_FINGERDOWN) {
        // Only another finger's press blocks this one; a press held by the mouse is taken over.
        if (pointer_held_ && finger_held_) break;
        finger_held_ = true;
        finger_ = event.tfinger.fingerId;
        pointer_down(pixel, painter);
      } else if (!holder) {
        break;
      } else if (event.type == SDL_FINGERMOTION) {
        pointer_move(pixel, painter);
      } else {
        pointer_up(pixel, painter);
      }
      break;
    }
    case SDL_TEXTINPUT:
      // Typed text goes to the end of the field, as there is no caret to insert at.
      if (focused_ != nullptr && focused_->interactable) focused_->set_text(focused_->text + event.text.text);
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE) {
        // Remembers a press that may be released before the next frame, which back_held_ alone
        // would lose. Repeats are left out, since back_held_ covers a key that stays down.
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
      } else if (focused_ == nullptr && open_dropdown_ == nullptr) {
        shortcut(event.key, painter);
      }
      break;
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_ESCAPE) back_held_ = false;
      if (event.key.keysym.sym == key_held_) key_held_ = SDLK_UNKNOWN;
      break;
    default:
      break;
  }
}

// Uses up the tap, so a quick press shows in exactly one call. Call it once per frame, after that
// frame's events.
void Controls::apply_keys(engine::InputState& input) {
  input.set_back_key(back_held_ || back_tapped_);
  back_tapped_ = false;
}

void Controls::pointer_down(Point pixel, const Painter& painter) {
  const Hit* hit = painter.hit_at(pixel);
  pointer_held_ = true;
  pressed_ = hit != nullptr ? hit->target : nullptr;
  pressed_option_ = hit != nullptr ? hit->option : -1;
  // With a list open, a press outside it is only there to close it.
  if (open_dropdown_ != nullptr && (pressed_ != open_dropdown_ || pressed_option_ < 0)) {
    // With nothing pressed, pointer_up finds no match and only closes the list; the tap does not
    // go through to what it landed on.
    pressed_ = nullptr;
    pressed_option_ = -1;
  }
  dragging_ = false;
  press_pixel_ = pixel;
  last_pixel_ = pixel;
  drag_rect_ = nullptr;
  drag_list_ = nullptr;
  // The area is remembered by its component, not by its place in the painter's list, because
  // pointer_move looks it up again in whatever was painted by then.
  if (hit != nullptr && hit->scroll >= 0) {
    const ScrollArea& area = painter.scroll_areas()[static_cast<std::size_t>(hit->scroll)];
    drag_rect_ = area.rect;
    drag_list_ = area.list;
  }
  // Editing ends as the press goes down, before the release can activate another control.
  if (focused_ != nullptr && (hit == nullptr || hit->target != focused_)) unfocus(true);
}

void Controls::pointer_move(Point pixel, const Painter& painter) {
  if (drag_rect_ == nullptr && drag_list_ == nullptr) return;
  if (!dragging_) {
    // last_pixel_ stays at the press point while the movement is within the tolerance, which is
    // what lets the first scroll step cover the whole distance.
    if (std::hypot(pixel.x - press_pixel_.x, pixel.y - press_pixel_.y) <= drag_pixels_) return;
    // A scroll now, not a tap: nothing is pressed on release, and the content catches up
    // with the pointer from where the press began.
    dragging_ = true;
    pressed_ = nullptr;
    pressed_option_ = -1;
  }
  if (const ScrollArea* area = painter.scroll_area(drag_rect_, drag_list_); area != nullptr) {
    // Converts pixels to content units: a pointer moved up by 30 pixels at 2 pixels per unit
    // scrolls 15 units further down. The lower bound keeps a zero scale from dividing by zero.
    scroll(*area, (last_pixel_.y - pixel.y) / std::max(area->pixels_per_unit, 1e-6F));
  }
  last_pixel_ = pixel;
}

void Controls::pointer_up(Point pixel, const Painter& painter) {
  const Hit* hit = painter.hit_at(pixel);
  // The option has to match too, so pressing one entry of a list and releasing on another chooses
  // neither.
  const bool same = pointer_held_ && hit != nullptr && hit->target != nullptr && hit->target == pressed_ &&
                    hit->option == pressed_option_;
  // Both drag results are taken before the fields they come from are reset. The reset itself
  // precedes activate, so nothing of this press is left when the target reacts.
  const bool dragged = dragging_;
  const bool dragged_list = dragging_ && drag_list_ != nullptr && drag_list_ == open_dropdown_;
  pointer_held_ = false;
  finger_held_ = false;
  pressed_ = nullptr;
  pressed_option_ = -1;
  dragging_ = false;
  drag_rect_ = nullptr;
  drag_list_ = nullptr;
  // Scrolling an open list keeps it open.
  if (dragged_list) return;
  platform::Dropdown* was_open = open_dropdown_;
  // A tap anywhere closes an open list; a tap on one of its entries also chooses it.
  open_dropdown_ = nullptr;
  if (!same || dragged) return;
  // A tap on the open drop-down itself, outside its entries, ends here; activate would open the
  // list again right after it was closed.
  if (hit->target == was_open && hit->option < 0) return;
  activate(*hit);
}

void Controls::wheel(Point pixel, float notches, const Painter& painter) {
  const Hit* hit = painter.hit_at(pixel);
  if (hit == nullptr || hit->scroll < 0 || notches == 0.0F) return;
  // Turned away from the player, the wheel goes back up the list.
  const ScrollArea& area = painter.scroll_areas()[static_cast<std::size_t>(hit->scroll)];
  // One notch away from the player with a step of 40 gives -40 units, towards the top.
  scroll(area, -notches * area.step);
}

// A scroll rect keeps its own position, while the offset of the open list lives in this class and
// is limited here. A list that is no longer open is ignored.
void Controls::scroll(const ScrollArea& area, float units) {
  if (area.rect != nullptr) {
    area.rect->scroll_by(units);
  } else if (area.list != nullptr && area.list == open_dropdown_) {
    // While reveal_chosen_ is set, list_offset_ is out of date and the painted offset is the
    // starting point: painted at 120 with a maximum of 200, a scroll of 100 units ends at 200.
    list_offset_ = std::clamp((reveal_chosen_ ? area.offset : list_offset_) + units, 0.0F, area.max_offset);
    reveal_chosen_ = false;
  }
}

void Controls::activate(const Hit& hit) {
  if (auto* button = dynamic_cast<platform::Button*>(hit.target)) {
    button->press();
  } else if (auto* input = dynamic_cast<platform::TextInput*>(hit.target)) {
    if (!input->interactable) return;
    focused_ = input;
    // Without this SDL may send no SDL_TEXTINPUT events; unfocus is the counterpart that stops
    // them.
    SDL_StartTextInput();
  } else if (auto* dropdown = dynamic_cast<platform::Dropdown*>(hit.target)) {
    if (!dropdown->interactable) return;
    if (hit.option >= 0) {
      dropdown->set_value(hit.option);
    } else {
      open_dropdown_ = dropdown;
      // list_offset_ may still belong to a list opened earlier. The flag marks it as not yet
      // valid, until scroll or forget_missing takes over a painted offset.
      reveal_chosen_ = true;
    }
  }
}

void Controls::shortcut(const SDL_KeyboardEvent& key, const Painter& painter) {
  // A held key repeats; a chord with Ctrl, Alt or the system key is meant for something else.
  if (key.repeat != 0 || (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return;
  const std::string_view name = key_name(key.keysym.sym);
  if (name.empty()) return;
  platform::Button* button = shortcut_target(painter, name);
  if (button == nullptr) return;
  key_pressed_ = button;
  key_held_ = key.keysym.sym;
  // SDL's timestamp is in milliseconds and interaction works in seconds. A key tapped at 1500 is
  // stored as 1.5, and its button looks pressed until 1.62 even if the key is let go sooner.
  key_pressed_at_ = static_cast<double>(key.timestamp) / 1000.0;
  button->press();
}

// Needs a focused field; handle checks for one before calling.
void Controls::paste() {
  if (!focused_->interactable || SDL_HasClipboardText() != SDL_TRUE) return;
  char* pasted = SDL_GetClipboardText();
  if (pasted == nullptr) return;
  // The field drops line breaks and cuts what passes its limit.
  focused_->set_text(focused_->text + pasted);
  // The clipboard text belongs to the caller and has to be released with SDL's own function, here
  // once the concatenation has copied it.
  SDL_free(pasted);
}

// Pass false when the field may no longer exist, as forget_missing does: then it is dropped
// without being touched. focused_ is cleared before end_edit, so whatever that call sets off finds
// no field in focus.
void Controls::unfocus(bool end_edit) {
  platform::TextInput* was = focused_;
  focused_ = nullptr;
  SDL_StopTextInput();
  if (end_edit && was != nullptr) was->end_edit();
}

void Controls::forget_missing(const Painter& painter) {
  if (focused_ != nullptr && !drawn(painter, focused_)) unfocus(false);
  if (open_dropdown_ != nullptr && !drawn(painter, open_dropdown_)) open_dropdown_ = nullptr;
  // pointer_held_ stays set, so the coming release is still taken as the end of this press but
  // activates nothing.
  if (pressed_ != nullptr && !drawn(painter, pressed_)) pressed_ = nullptr;
  if (key_pressed_ != nullptr && !drawn(painter, key_pressed_)) {
    key_pressed_ = nullptr;
    key_held_ = SDLK_UNKNOWN;
  }
  if (drag_rect_ != nullptr && painter.scroll_area(drag_rect_, nullptr) == nullptr) drag_rect_ = nullptr;
  if (drag_list_ != nullptr && painter.scroll_area(nullptr, drag_list_) == nullptr) drag_list_ = nullptr;
  if (open_dropdown_ != nullptr) {
    // Takes over the offset the list was really drawn at, so that later scrolling continues from
    // what is on screen.
    if (const ScrollArea* list = painter.scroll_area(nullptr, open_dropdown_); list != nullptr) {
      list_offset_ = list->offset;
      reveal_chosen_ = false;
    }
  }
}

// A held pointer takes precedence over a key, even when it presses nothing, as during a scroll.
// Otherwise the key's button shows pressed while the key is down, or for kKeyPressLook after it
// went down.
Interaction Controls::interaction(double seconds) const {
  const bool key_look =
      key_pressed_ != nullptr && (key_held_ != SDLK_UNKNOWN || seconds < key_pressed_at_ + kKeyPressLook);
  const platform::Component* pressed = pointer_held_ ? pressed_ : key_look ? key_pressed_ : nullptr;
  return {pressed, focused_, open_dropdown_, list_offset_, reveal_chosen_, seconds};
}

}  // namespace frontend
