/*
 * Converts between local and scene positions by walking up the parent chain. ScenePosition applies
 * parent rotations going outwards, and MoveToScenePosition undoes them to find the local position
 * to store.
 */
#include "cardtable/scene_position.hpp"

#include <cmath>
#include <numbers>

namespace {

// Turns an offset about the view axis.
platform::Vec3 Turn(platform::Vec3 offset, float degrees) {
  if (degrees == 0.0F) return offset;
  const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // Turning (1, 0) by 90 degrees gives (0, 1); z passes through unchanged.
  return {static_cast<float>(c * offset.x - s * offset.y), static_cast<float>(s * offset.x + c * offset.y),
          offset.z};
}

float SceneRotation(const platform::Object& object) {
  const platform::Object* parent = object.parent();
  return parent == nullptr ? object.local_rotation() : SceneRotation(*parent) + object.local_rotation();
}

}  // namespace

platform::Vec3 ScenePosition(const platform::Object& object) {
  const platform::Object* parent = object.parent();
  if (parent == nullptr) return object.local_position();
  const platform::Vec3 base = ScenePosition(*parent);
  // Only the parent's accumulated rotation applies: an object's own rotation does not move its
  // origin.
  const platform::Vec3 offset = Turn(object.local_position(), SceneRotation(*parent));
  return {base.x + offset.x, base.y + offset.y, base.z + offset.z};
}

void MoveToScenePosition(platform::Object& object, platform::Vec3 position) {
  const platform::Object* parent = object.parent();
  if (parent == nullptr) {
    object.set_local_position(position);
    return;
  }
  const platform::Vec3 base = ScenePosition(*parent);
  // The inverse of ScenePosition: take off the parent's position first, then turn back by the
  // negated rotation.
  object.set_local_position(
      Turn({position.x - base.x, position.y - base.y, position.z - base.z}, -SceneRotation(*parent)));
}
