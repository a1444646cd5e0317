// Scenes by build index: each registered scene is a function that builds its objects. Loads
// run at once (start-up), at the end of the frame (platform::Scenes::load) or over a few
// frames with held-back activation (load_async). Owned by Engine.
//
// Loading destroys every top-level object not kept across loads (their destroy hooks run),
// then calls the scene's build function; when it returns, the new objects go live together
// (created then enabled hooks, in creation order). An unknown build index is logged as an
// error and changes nothing. Of several load() calls in one frame the last one wins.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scenes.hpp"

namespace platform {
class Log;
class Object;
}  // namespace platform

namespace engine {

class Node;
class SceneTree;

// What a scene's build function gets: the place to make the scene's top-level objects.
class SceneBuilder {
 public:
  SceneBuilder(SceneTree& tree, int build_index) : tree_(tree), build_index_(build_index) {}

  int build_index() const { return build_index_; }
  // A new top-level object; its components' hooks run once the build function has returned.
  platform::Object& add_object(std::string name);
  const std::vector<Node*>& objects() const { return objects_; }

 private:
  SceneTree& tree_;
  int build_index_;
  std::vector<Node*> objects_;
};

using SceneBuild = std::function<void(SceneBuilder&)>;

class SceneLoader final : public platform::Scenes {
 public:
  // `async_frames`: frame ends an asynchronous load takes to reach 0.9.
  SceneLoader(SceneTree& tree, platform::Log& log, int async_frames);

  void register_scene(int build_index, SceneBuild build);
  bool has_scene(int build_index) const;

  // Replaces the current scene now. From inside a frame or a hook it waits for the end of the
  // next frame instead (a scene must not vanish under running code). False when unknown.
  bool load_now(int build_index);
  void set_in_frame(bool in_frame) { in_frame_ = in_frame; }

  void load(int build_index) override;
  std::shared_ptr<platform::SceneLoad> load_async(int build_index) override;
  // -1 before the first load.
  int active_index() const override { return active_index_; }

  // End of frame: the pending load, then one step of every asynchronous load; the oldest one
  // that is ready and allowed activates.
  void end_of_frame();

 private:
  class AsyncLoad;

  void perform(int build_index);

  platform::Log& log_;
  SceneTree& tree_;
  int async_frames_;
  std::map<int, SceneBuild> scenes_;
  int active_index_ = -1;
  bool in_frame_ = false;
  bool loading_ = false;
  std::optional<int> pending_;
  std::vector<std::shared_ptr<AsyncLoad>> async_loads_;
};

}  // namespace engine
