// The engine: owns the platform implementations (objects and lifecycle, scenes, time, log,
// random, preferences, device, input, main-thread queue), installs them as platform services
// for as long as it lives, and runs frames. Apps and tests make one Engine and drive it.
//
// One frame, step(dt):
//   1. frame-start hooks (the front end polls input here); game time advances by
//      dt * time scale
//   2. main-thread work posted before the frame, in posting order
//   3. on_started for components active and enabled but not started yet
//   4. on_update for every started, active and enabled component
//   5. systems (add_system), in the order they were added, with the game frame duration
//   6. delayed calls that are due, in due order
//   7. routines that are due
//   8. end of frame: deferred destroys, then the pending scene load (and one step of the
//      asynchronous loads), then the preferences are saved if they changed
//   9. frame-end hooks (the front end draws here)
// Anything that throws in game code is logged and the frame goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engine/clock.hpp"
#include "engine/file_device.hpp"
#include "engine/file_preferences.hpp"
#include "engine/input_state.hpp"
#include "engine/main_thread_queue.hpp"
#include "engine/memory_log.hpp"
#include "engine/scene_loader.hpp"
#include "engine/scene_tree.hpp"
#include "engine/seeded_random.hpp"

namespace platform {
class Backend;
}

namespace engine {

struct EngineOptions {
  // Where the preferences ("preferences") and the device identifier ("device-id") live;
  // empty keeps both in memory (tests).
  std::filesystem::path data_dir;
  // Absent: seeded from the clock, so runs differ.
  std::optional<std::uint32_t> seed;
  bool echo_log = false;
  // Frame ends an asynchronous scene load takes to reach 0.9.
  int async_load_frames = 3;
  // run_realtime never feeds a longer frame than this (after a pause in a debugger, say).
  float max_frame_seconds = 0.25F;
};

class Engine {
 public:
  using Options = EngineOptions;
  using System = std::function<void(float delta_time)>;
  using Hook = std::function<void()>;

  explicit Engine(Options options = {});
  // Destroys every object (their hooks run while the services are still installed), saves
  // the preferences and clears the services.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void register_scene(int build_index, SceneBuild build);
  // Replaces the current scene now (start-up); inside a frame or a hook it waits for the end
  // of the (next) frame.
  bool load_scene(int build_index);
  int active_index() const { return scenes_.active_index(); }

  void step(float dt);
  void run_frames(int count, float dt);
  // Runs frames at wall-clock time until platform::Device::quit; `frames_per_second` 0 runs
  // as fast as possible. Returns the number of frames run.
  std::uint64_t run_realtime(int frames_per_second = 60);

  void add_system(System system);
  void add_frame_start_hook(Hook hook);
  void add_frame_end_hook(Hook hook);

  // Installs the backend client next to the engine's own services (nullptr removes it).
  void set_backend(platform::Backend* backend);

  MemoryLog& log() { return log_; }
  SeededRandom& random() { return random_; }
  Clock& clock() { return clock_; }
  SceneTree& objects() { return tree_; }
  SceneLoader& scenes() { return scenes_; }
  FilePreferences& preferences() { return preferences_; }
  FileDevice& device() { return device_; }
  InputState& input() { return input_; }
  MainThreadQueue& main_thread() { return main_thread_; }
  bool in_frame() const { return in_frame_; }

 private:
  void install();
  void run_hooks(std::vector<Hook>& hooks, const char* where);

  Options options_;
  MemoryLog log_;
  std::filesystem::path data_dir_;  // empty when state stays in memory
  SeededRandom random_;
  InputState input_;
  MainThreadQueue main_thread_;
  FileDevice device_;
  FilePreferences preferences_;
  Clock clock_;
  SceneTree tree_;
  SceneLoader scenes_;
  platform::Backend* backend_ = nullptr;
  std::vector<System> systems_;
  std::vector<Hook> frame_start_hooks_;
  std::vector<Hook> frame_end_hooks_;
  bool in_frame_ = false;
};

}  // namespace engine
