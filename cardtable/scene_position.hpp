// Positions in scene space for objects that only know their local transform: where an object
// stands in the scene, and moving one there. Used by the joker deal and the game menu.
#pragma once

#include "platform/math.hpp"
#include "platform/object.hpp"

// Composes the local positions and rotations of the object and its parents.
platform::Vec3 ScenePosition(const platform::Object& object);
// Moves the object so that it stands at `position` in scene space; its rotation is kept.
void MoveToScenePosition(platform::Object& object, platform::Vec3 position);
