// The engine's scene object: implements platform::Object, owns its children and components,
// and hands lifecycle changes (activation, enabling, new components) to its SceneTree.
// The front end reads the tree through it (world_position, world_rotation, slots).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.hpp"

namespace engine {

class Node;
class SceneTree;

// A component with the lifecycle state the engine keeps for it.
struct ComponentSlot {
  std::unique_ptr<platform::Component> component;
  Node* node = nullptr;
  std::uint64_t order = 0;    // creation order across the whole engine
  bool created = false;       // on_created has run
  bool enabled_live = false;  // on_enabled has run with no on_disabled since
  bool started = false;       // on_started has run
  bool destroyed = false;     // on_destroyed has run (or the component died unborn)
};

class Node final : public platform::Object {
 public:
  Node(SceneTree& tree, Node* parent, std::string name);
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const override { return name_; }
  void set_name(std::string name) override { name_ = std::move(name); }

  bool active_self() const override { return active_self_; }
  bool active_in_hierarchy() const override;
  void set_active(bool active) override;

  platform::Object* parent() const override { return parent_; }
  const std::vector<platform::Object*>& children() const override { return children_; }
  platform::Object* child(std::string_view name) const override;

  platform::Vec3 local_position() const override { return position_; }
  void set_local_position(platform::Vec3 position) override { position_ = position; }
  float local_rotation() const override { return rotation_; }
  void set_local_rotation(float degrees) override { rotation_ = degrees; }
  platform::Vec3 scene_position() const override { return world_position(); }
  void move_to_scene_position(platform::Vec3 position) override;

  const std::vector<platform::Component*>& components() const override { return components_; }
  void set_component_enabled(platform::Component& component, bool enabled) override;

  Object& add_child(std::string name) override;

  // Engine and front end side.
  Node* parent_node() const { return parent_; }
  SceneTree& tree() const { return tree_; }
  // Part of the running scene: hooks run for it. False while a template or scene is still
  // being built, and once destruction has begun.
  bool live() const { return live_; }
  bool kept_across_loads() const { return kept_; }
  // destroy() was called and the end of the frame has not come yet.
  bool destroy_pending() const { return pending_destroy_; }
  // This node or one of its parents is pending destruction or being destroyed.
  bool doomed() const;
  bool dying() const { return dying_; }
  const std::vector<std::unique_ptr<ComponentSlot>>& slots() const { return slots_; }
  ComponentSlot* slot_of(const platform::Component& component) const;

  // Position and rotation in scene space, composed through the parents (rotation about the
  // view axis turns the children's offsets).
  platform::Vec3 world_position() const;
  float world_rotation() const;
  // The local transform that puts this node at `position`, unrotated, in scene space.
  void place_in_world(platform::Vec3 position);

 protected:
  void attach(std::unique_ptr<platform::Component> component) override;

 private:
  friend class SceneTree;

  SceneTree& tree_;
  Node* parent_;
  std::string name_;
  bool active_self_ = true;
  bool live_ = false;
  bool kept_ = false;
  bool pending_destroy_ = false;
  bool dying_ = false;
  platform::Vec3 position_;
  float rotation_ = 0.0F;
  std::vector<std::unique_ptr<Node>> owned_children_;
  std::vector<platform::Object*> children_;
  // Declared after the children so components die before their subtree's nodes do.
  std::vector<std::unique_ptr<ComponentSlot>> slots_;
  std::vector<platform::Component*> components_;
};

}  // namespace engine
