/*
 * Switches whole groups of panels, whose entries must not be null.
 */
#include "menus/menu_tabs.hpp"

#include "events/event_broker.hpp"

// Click toggles, and isUp starts false, so this one call raises the tab.
void Play::on_created() { Click(); }

void Play::Close() {
  EventBroker::CallPlaySound("button");
  for (platform::Object* shown : panels) shown->set_active(false);
}

void Profile::Show() {
  EventBroker::CallPlaySound("button");
  for (platform::Object* each : panels) each->set_active(each == panel);
}

void Profile::Close() {
  EventBroker::CallPlaySound("button");
  for (platform::Object* shown : panels) shown->set_active(false);
}
