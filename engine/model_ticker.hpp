// Moves the time-driven models on each frame: animators and animation players in game time
// (so a pause stops them), audio players in real time. The engine runs it as a system; it also
// checks that animation events name operations their objects publish.
#pragma once

#include <string>
#include <vector>

namespace platform {
class Object;
}

namespace engine {

class SceneTree;

void advance_models(SceneTree& tree, float game_seconds, float real_seconds);

// "Object/operation" for every animation event whose operation no component of its object
// publishes, over the tree under `root`.
std::vector<std::string> unresolved_animation_calls(const platform::Object& root);

}  // namespace engine
