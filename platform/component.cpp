/*
 * Passes enabling on to the owning object; before attachment only the flag is stored.
 */
#include "platform/component.hpp"

#include "platform/object.hpp"

namespace platform {

void Component::set_enabled(bool enabled) {
  if (object_ == nullptr) {
    enabled_ = enabled;
    return;
  }
  object_->set_component_enabled(*this, enabled);
}

bool Component::active_and_enabled() const {
  return enabled_ && object_ != nullptr && object_->active_in_hierarchy();
}

const CallTable& Component::calls() const {
  // One shared empty table, so looking up any name finds nothing.
  static const CallTable none;
  return none;
}

}  // namespace platform
