/*
 * Moves the tab by a fixed step and keeps isUp in line with it, so every raise is undone by one
 * equal lowering. A raised tab's button takes no press.
 */
#include "menus/menu_button_controll.hpp"

#include "events/event_broker.hpp"

namespace {

// How far a raised tab stands above its resting place, in layout units.
constexpr float kRaise = 40.0F;

void MoveUp(platform::Object& object, float distance) {
  platform::Vec3 position = object.local_position();
  position.y += distance;
  object.set_local_position(position);
}

}  // namespace

bool MenuButtonControll::Shown(const platform::Object* object) {
  return object != nullptr && object->active_in_hierarchy();
}

void MenuButtonControll::Click() {
  if (!isUp) {
    MoveUp(object(), kRaise);
    isUp = true;
    if (button != nullptr) button->interactable = false;
    return;
  }
  MoveUp(object(), -kRaise);
  object().set_local_rotation(0.0F);
  isUp = false;
  if (button != nullptr) button->interactable = true;
}

void MenuButtonControll::CloseButton() {
  // Without this test, a resting tab would sink another 40 units on every call.
  if (isUp) {
    MoveUp(object(), -kRaise);
    object().set_local_rotation(0.0F);
  }
  isUp = false;
  if (button != nullptr) button->interactable = true;
}

void MenuButtonControll::Show() {
  if (Shown(panel)) return;
  EventBroker::CallPlaySound("button");
  if (panel != nullptr) panel->set_active(true);
}

void MenuButtonControll::Close() {
  // Shown is false for a null panel, so the pointer can be used below. A panel under an inactive
  // parent also counts as closed.
  if (!Shown(panel)) return;
  EventBroker::CallPlaySound("button");
  panel->set_active(false);
}
