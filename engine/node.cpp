/*
 * Implements the scene node: active state, component slots and nested transforms. Activation and
 * enabling changes are stored first and then passed to the SceneTree, and only for a live node, so
 * a tree being built can change without notifying it. World position and rotation are worked out
 * through the parents on each call, so a moved parent shows in its children at once. Children and
 * components each have an owning list and a plain pointer list, which must be changed together.
 */
#include "engine/node.hpp"

#include <cmath>
#include <numbers>

#include "engine/scene_tree.hpp"
#include "platform/component.hpp"

namespace engine {
namespace {

// Positive degrees turn x towards y and z is kept: (1, 0) turned by 90 degrees becomes (0, 1).
platform::Vec3 rotate(platform::Vec3 offset, float degrees) {
  if (degrees == 0.0F) return offset;
  const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {static_cast<float>(c * offset.x - s * offset.y), static_cast<float>(s * offset.x + c * offset.y),
          offset.z};
}

}  // namespace

Node::Node(SceneTree& tree, Node* parent, std::string name)
    : tree_(tree), parent_(parent), name_(std::move(name)) {}

Node::~Node() = default;

bool Node::active_in_hierarchy() const {
  for (const Node* node = this; node != nullptr; node = node->parent_) {
    if (!node->active_self_) return false;
  }
  return true;
}

void Node::set_active(bool active) {
  if (active_self_ == active) return;
  const bool was_active = active_in_hierarchy();
  active_self_ = active;
  // Under an inactive parent both results are false, so the flag changes but the tree is not told.
  if (!live_ || was_active == active_in_hierarchy()) return;
  if (active) {
    tree_.activated(*this);
  } else {
    tree_.deactivated(*this);
  }
}

bool Node::doomed() const {
  for (const Node* node = this; node != nullptr; node = node->parent_) {
    if (node->pending_destroy_ || node->dying_) return true;
  }
  return false;
}

platform::Object* Node::child(std::string_view name) const {
  for (platform::Object* kid : children_) {
    if (kid->name() == name) return kid;
  }
  return nullptr;
}

ComponentSlot* Node::slot_of(const platform::Component& component) const {
  for (const auto& slot : slots_) {
    if (slot->component.get() == &component) return slot.get();
  }
  return nullptr;
}

void Node::set_component_enabled(platform::Component& component, bool enabled) {
  ComponentSlot* slot = slot_of(component);
  if (slot == nullptr || component.enabled() == enabled) return;
  platform::ComponentAccess::store_enabled(component, enabled);
  if (live_) tree_.enabled_changed(*slot);
}

platform::Object& Node::add_child(std::string name) {
  auto kid = std::make_unique<Node>(tree_, this, std::move(name));
  // A child added to a live node is live itself, so its components are reported as they are
  // attached.
  kid->live_ = live_;
  Node& ref = *kid;
  children_.push_back(&ref);
  owned_children_.push_back(std::move(kid));
  return ref;
}

void Node::attach(std::unique_ptr<platform::Component> component) {
  if (!component) return;
  auto slot = std::make_unique<ComponentSlot>();
  platform::ComponentAccess::attach(*component, *this);
  slot->component = std::move(component);
  slot->node = this;
  slot->order = tree_.next_order();
  ComponentSlot& ref = *slot;
  components_.push_back(ref.component.get());
  slots_.push_back(std::move(slot));
  // Reported last, when the slot is already in both lists. The reference survives growth of
  // slots_, because the vector holds pointers to the slots.
  if (live_) tree_.component_added(ref);
}

float Node::world_rotation() const {
  return parent_ == nullptr ? rotation_ : parent_->world_rotation() + rotation_;
}

platform::Vec3 Node::world_position() const {
  if (parent_ == nullptr) return position_;
  const platform::Vec3 base = parent_->world_position();
  const platform::Vec3 offset = rotate(position_, parent_->world_rotation());
  return {base.x + offset.x, base.y + offset.y, base.z + offset.z};
}

void Node::move_to_scene_position(platform::Vec3 position) {
  if (parent_ == nullptr) {
    position_ = position;
    return;
  }
  const platform::Vec3 base = parent_->world_position();
  // The inverse of world_position: subtract the parent's position, then turn back by its rotation.
  // With a parent at (10, 0) turned by 90 degrees, the target (10, 5) gives the offset (0, 5) and
  // the local position (5, 0).
  position_ =
      rotate({position.x - base.x, position.y - base.y, position.z - base.z}, -parent_->world_rotation());
}

void Node::place_in_world(platform::Vec3 position) {
  move_to_scene_position(position);
  // Cancels the parents' rotation: under a total of 30 degrees the node gets -30, and
  // world_rotation adds up to 0.
  rotation_ = parent_ == nullptr ? 0.0F : -parent_->world_rotation();
}

}  // namespace engine
