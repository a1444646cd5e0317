// The live object tree and the component lifecycle: implements platform::Objects, runs the
// created / enabled / started / update / disabled / destroyed hooks, and destroys objects at
// the end of the frame. Owned by Engine; the front end walks roots() to draw.
//
// Hook order:
// - A tree goes live (scene built, instantiate returns, an inactive object is activated):
//   for each component of an active object, in creation order, on_created (first time only)
//   and at once its on_enabled (when enabled). Components of inactive objects wait until
//   their object becomes active.
// - A component added to a live object gets the same two hooks inside add<T>().
// - on_started runs at the start of the first frame in which the component is active and
//   enabled, before any on_update; on_update runs each frame after that while it stays so.
//   A component that goes live during a frame is first started in the next one.
// - Deactivating an object runs on_disabled for its enabled components and those of its
//   active descendants (in tree order) and stops their routines; activating runs the hooks
//   of the first bullet.
// - Destroying is deferred to the end of the frame: for each component of the tree, in tree
//   order, on_disabled (if it was enabled) then on_destroyed (if it was created). Objects
//   pending destruction stay valid and findable but get no further start or update.
// Any hook that throws is logged with its object's name and the frame goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scenes.hpp"

namespace platform {
class Component;
class Log;
class Object;
}  // namespace platform

namespace engine {

class Clock;
class Node;
struct ComponentSlot;

class SceneTree final : public platform::Objects {
 public:
  SceneTree(platform::Log& log, Clock& clock);
  // Tears down what is left, hooks included; Engine calls shutdown() earlier, while the
  // services are still installed.
  ~SceneTree() override;
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // `position` is in scene space; under a parent the local transform is chosen so the copy
  // lands there, unrotated.
  platform::Object& instantiate(const platform::Template& source, platform::Vec3 position,
                                platform::Object* parent) override;
  platform::Object& instantiate_in_place(const platform::Template& source, platform::Object* parent) override;
  void destroy(platform::Object& object) override;
  void keep_across_loads(platform::Object& object) override;
  // Depth first over the top-level objects in order; inactive objects are found too.
  platform::Object* find(std::string_view name) const override;

  // Frame loop side.
  void start_pending();
  void update_all();
  // Runs the deferred destroys, including those that destroy hooks ask for.
  void flush_destroys();
  // Destroys every top-level object not kept across loads, now.
  void unload_scene();
  // Destroys everything, kept objects too.
  void shutdown();

  // A top-level object that is not live yet; go_live hands it (and its tree) to the scene.
  Node& create_root(std::string name);
  void go_live(const std::vector<Node*>& roots);

  // Top-level objects in creation order, including any still being built.
  std::vector<Node*> roots() const;
  std::size_t live_component_count() const;
  // Whether a lifecycle hook is running right now (the scene must not be torn down under it).
  bool in_hook() const { return hook_depth_ > 0; }

  // Called by Node.
  std::uint64_t next_order() { return next_order_++; }
  void component_added(ComponentSlot& slot);
  void activated(Node& node);
  void deactivated(Node& node);
  void enabled_changed(ComponentSlot& slot);

 private:
  enum class Hook { Created, Enabled, Started, Update, Disabled, Destroyed };

  void run_hook(ComponentSlot& slot, Hook hook);
  void wake(std::vector<ComponentSlot*> slots);
  void tear_down(Node& node);
  void sweep();
  Node* as_node(platform::Object& object, std::string_view operation) const;
  platform::Object& adopt(std::unique_ptr<Node> root, Node* parent);

  platform::Log& log_;
  Clock& clock_;
  std::uint64_t next_order_ = 0;
  int hook_depth_ = 0;
  std::vector<std::unique_ptr<Node>> roots_;
  // Every live component in the order it went live; the frame iterates it by index because
  // hooks may add to it. Dead entries are removed at the end of the frame.
  std::vector<ComponentSlot*> registry_;
  std::vector<Node*> pending_destroys_;
  // Torn-down nodes are freed only after every destroy hook of the frame has run, so hooks
  // that still hold pointers to them (or destroy them again) stay safe.
  std::vector<std::unique_ptr<Node>> graveyard_;
};

}  // namespace engine
