/*
 * Advances animators, animation players and audio sources for one frame, and separately lists
 * animation events that name missing operations. advance_models works in two passes, first
 * gathering components from the roots down and then advancing them by type. The check walks a tree
 * the same way but includes inactive objects and disabled components.
 */
#include "engine/model_ticker.hpp"

#include "engine/node.hpp"
#include "engine/scene_tree.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"

namespace engine {
namespace {

// Collected first: an animation event may create or destroy objects while the frame walks.
void collect(platform::Object& object, std::vector<platform::Component*>& out) {
  // An inactive object ends the walk here, so its whole subtree is left out.
  if (!object.active_in_hierarchy()) return;
  for (platform::Component* component : object.components()) {
    if (component->enabled()) out.push_back(component);
  }
  for (platform::Object* kid : object.children()) collect(*kid, out);
}

}  // namespace

void advance_models(SceneTree& tree, float game_seconds, float real_seconds) {
  std::vector<platform::Component*> components;
  for (Node* root : tree.roots()) collect(*root, components);
  // The active and enabled tests were made while collecting, so the pointers must stay valid for
  // the whole loop.
  for (platform::Component* component : components) {
    if (auto* animator = dynamic_cast<platform::Animator*>(component)) {
      animator->advance(game_seconds);
    } else if (auto* player = dynamic_cast<platform::AnimationPlayer*>(component)) {
      player->advance(game_seconds);
    } else if (auto* source = dynamic_cast<platform::AudioSource*>(component)) {
      source->advance(real_seconds);
    }
  }
}

std::vector<std::string> unresolved_animation_calls(const platform::Object& root) {
  std::vector<std::string> missing;
  for (const platform::Component* component : root.components()) {
    std::vector<std::string> names;
    if (const auto* animator = dynamic_cast<const platform::Animator*>(component)) {
      names = animator->missing_operations();
    } else if (const auto* player = dynamic_cast<const platform::AnimationPlayer*>(component)) {
      names = player->missing_operations();
    }
    // The prefix is the object's own name, not its path; entries from children arrive below
    // already prefixed.
    for (const std::string& name : names) missing.push_back(root.name() + "/" + name);
  }
  for (const platform::Object* kid : root.children()) {
    for (std::string& entry : unresolved_animation_calls(*kid)) missing.push_back(std::move(entry));
  }
  return missing;
}

}  // namespace engine
