/*
 * Turns each problem message heard while the component is enabled into a new popup and writes the
 * text into a label inside it. The subscription follows enabling and disabling, so a disabled
 * messager makes no popups.
 */
#include "online/network_messager.hpp"

#include "events/event_broker.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"
#include "platform/widgets.hpp"

namespace {

// The copy itself, then its descendants depth first.
platform::Label* FirstActiveLabel(platform::Object& object) {
  // An inactive object ends the search of its whole branch, so a label hidden under it is not
  // picked.
  if (!object.active_in_hierarchy()) return nullptr;
  if (auto* label = object.get<platform::Label>(); label != nullptr && label->enabled()) return label;
  for (platform::Object* child : object.children()) {
    if (platform::Label* found = FirstActiveLabel(*child)) return found;
  }
  return nullptr;
}

}  // namespace

void NetworkMessager::on_enabled() {
  EventBroker::NetProblemMessage.Subscribe<&NetworkMessager::NetProblem>(this);
}

void NetworkMessager::on_disabled() {
  EventBroker::NetProblemMessage.Unsubscribe<&NetworkMessager::NetProblem>(this);
}

void NetworkMessager::NetProblem(const std::string& message) {
  platform::Object& popup = platform::objects().instantiate_in_place(netProblem, &object());
  // A popup without an active label still appears, but the message is not written into it.
  if (platform::Label* text = FirstActiveLabel(popup)) text->text = message;
}
