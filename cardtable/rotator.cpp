/*
 * Adds speed times the frame's duration to the local rotation, so the spin rate does not depend on
 * the frame rate.
 */
#include "cardtable/rotator.hpp"

#include "platform/object.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

void rotator::on_update() {
  object().set_local_rotation(object().local_rotation() + speed * platform::time().delta_time());
}
