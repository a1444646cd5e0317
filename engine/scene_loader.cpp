/*
 * Swaps whole scenes by build index, with perform() as the one place where the old scene is torn
 * down and the new one built and brought live. Requests either leave an index in pending_ or queue
 * a shared AsyncLoad, and end_of_frame drains both, the pending index first; load_now skips that
 * wait when nothing is running. While loading_ is set, a load asked for by a hook or build
 * function is postponed, not nested.
 */
#include "engine/scene_loader.hpp"

#include <algorithm>

#include "engine/hook_guard.hpp"
#include "engine/node.hpp"
#include "engine/scene_tree.hpp"
#include "platform/log.hpp"

namespace engine {

class SceneLoader::AsyncLoad final : public platform::SceneLoad {
 public:
  AsyncLoad(int build_index, int frames, bool known)
      : build_index_(build_index), frames_(frames), known_(known) {}

  // With frames_ at 4 this reads 0, 0.225, 0.45, 0.675 and then 0.9, where it rests until finish()
  // makes it 1.
  float progress() const override {
    if (done_) return 1.0F;
    if (steps_ >= frames_) return 0.9F;
    return 0.9F * static_cast<float>(steps_) / static_cast<float>(frames_);
  }
  bool is_done() const override { return done_; }
  bool allow_activation() const override { return allow_; }
  void set_allow_activation(bool allow) override { allow_ = allow; }

  int build_index() const { return build_index_; }
  bool known() const { return known_; }
  void step() {
    if (steps_ < frames_) ++steps_;
  }
  bool ready() const { return known_ && !done_ && steps_ >= frames_ && allow_; }
  void finish() { done_ = true; }

 private:
  int build_index_;
  int frames_;
  bool known_;
  int steps_ = 0;
  bool allow_ = true;
  bool done_ = false;
};

platform::Object& SceneBuilder::add_object(std::string name) {
  Node& node = tree_.create_root(std::move(name));
  objects_.push_back(&node);
  return node;
}

SceneLoader::SceneLoader(SceneTree& tree, platform::Log& log, int async_frames)
    : log_(log), tree_(tree), async_frames_(std::max(1, async_frames)) {}

void SceneLoader::register_scene(int build_index, SceneBuild build) {
  scenes_[build_index] = std::move(build);
}

bool SceneLoader::has_scene(int build_index) const { return scenes_.contains(build_index); }

bool SceneLoader::load_now(int build_index) {
  const auto found = scenes_.find(build_index);
  if (found == scenes_.end()) {
    log_.error("load scene: no scene with build index " + std::to_string(build_index));
    return false;
  }
  if (in_frame_ || loading_ || tree_.in_hook()) {
    // True then means accepted, not loaded: active_index() still gives the old scene.
    pending_ = build_index;
    return true;
  }
  perform(build_index);
  return true;
}

void SceneLoader::perform(int build_index) {
  const auto found = scenes_.find(build_index);
  if (found == scenes_.end()) return;
  if (loading_) {
    // Asked for by a hook of the load in progress.
    pending_ = build_index;
    return;
  }
  loading_ = true;
  tree_.unload_scene();
  // Set between the two halves: destroy hooks of the old scene still read the old index, the build
  // function and the new hooks read the new one.
  active_index_ = build_index;
  SceneBuilder builder(tree_, build_index);
  // A copy: the build may register scenes and so touch the map.
  const SceneBuild build = found->second;
  if (build) {
    guarded(log_, "build of scene " + std::to_string(build_index), [&] { build(builder); });
  }
  tree_.go_live(builder.objects());
  loading_ = false;
  log_.info("scene " + std::to_string(build_index) + " loaded (" + std::to_string(builder.objects().size()) +
            " top-level objects)");
}

void SceneLoader::load(int build_index) {
  // Checked first, so an unknown index cannot displace a valid request already in pending_.
  if (!has_scene(build_index)) {
    log_.error("load scene: no scene with build index " + std::to_string(build_index));
    return;
  }
  pending_ = build_index;
}

std::shared_ptr<platform::SceneLoad> SceneLoader::load_async(int build_index) {
  const bool known = has_scene(build_index);
  if (!known) {
    // Never done: a caller waiting on it waits, and the log says why.
    log_.error("load scene async: no scene with build index " + std::to_string(build_index));
  }
  auto load = std::make_shared<AsyncLoad>(build_index, async_frames_, known);
  // An unknown load stays out of the queue, where it would never be ready and would block those
  // behind it.
  if (known) async_loads_.push_back(load);
  return load;
}

void SceneLoader::end_of_frame() {
  if (pending_) {
    const int index = *pending_;
    // Cleared before perform(), because a hook in there may set it again for the next end of
    // frame.
    pending_.reset();
    perform(index);
  }
  for (const auto& load : async_loads_) load->step();
  // In request order: a later load never overtakes an earlier one that is held back.
  if (!async_loads_.empty() && async_loads_.front()->ready()) {
    // Held and erased before perform(), because hooks of the swap may append to async_loads_
    // through load_async.
    const std::shared_ptr<AsyncLoad> load = async_loads_.front();
    async_loads_.erase(async_loads_.begin());
    perform(load->build_index());
    // Comes last, so hooks of the new scene still see is_done() false.
    load->finish();
  }
}

}  // namespace engine
