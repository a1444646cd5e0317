/*
 * Builds the services, publishes them as one set and drives them frame by frame in a fixed order.
 * step() is the single path through a frame; run_frames and run_realtime only decide how often it
 * runs and with what duration. Game callbacks go through guarded and are copied before the call,
 * because they may add further callbacks to the list being walked.
 */
#include "engine/engine.hpp"

#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

#include "engine/hook_guard.hpp"
#include "engine/model_ticker.hpp"
#include "platform/services.hpp"

namespace engine {
namespace {

// Makes the data folder; when that fails the engine still runs, keeping state in memory.
std::filesystem::path usable_data_dir(const std::filesystem::path& dir, MemoryLog& log) {
  if (dir.empty()) return {};
  // The error code is what counts here: create_directories also returns false when the folder
  // already exists.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    log.error("cannot create data folder " + dir.string() + ": " + ec.message() +
              "; keeping preferences in memory");
    return {};
  }
  return dir;
}

std::filesystem::path file_in(const std::filesystem::path& dir, const char* name) {
  // Keeps "no folder" as an empty path. Joining would turn it into the relative path "device-id",
  // a file in the working directory.
  return dir.empty() ? std::filesystem::path() : dir / name;
}

}  // namespace

// Members are built in the order the class declares them, and that order matters: the log comes
// before the data folder check that reports to it, and the clock and tree before what refers to
// them.
Engine::Engine(Options options)
    : options_(std::move(options)),
      log_(options_.echo_log),
      data_dir_(usable_data_dir(options_.data_dir, log_)),
      random_(options_.seed.value_or(SeededRandom::clock_seed())),
      main_thread_(log_),
      device_(file_in(data_dir_, "device-id"), log_),
      preferences_(file_in(data_dir_, "preferences"), log_),
      clock_(log_),
      tree_(log_, clock_),
      scenes_(tree_, log_, options_.async_load_frames) {
  install();
  // Animation and audio models move before any system the app adds.
  systems_.push_back([this](float dt) { advance_models(tree_, dt, clock_.unscaled_delta_time()); });
  log_.info("engine started (seed " + std::to_string(random_.seed()) + ")");
}

Engine::~Engine() {
  tree_.shutdown();
  // Saved after the shutdown so that preferences changed by the objects' last hooks are written
  // too.
  preferences_.save();
  platform::install({});
}

void Engine::install() {
  platform::Services services;
  services.log = &log_;
  services.random = &random_;
  services.time = &clock_;
  services.objects = &tree_;
  services.scenes = &scenes_;
  services.preferences = &preferences_;
  services.device = &device_;
  services.input = &input_;
  services.main_thread = &main_thread_;
  // The services are replaced as a whole, so set_backend stores its pointer and installs
  // everything again. The engine does not own the backend.
  services.backend = backend_;
  platform::install(services);
}

void Engine::set_backend(platform::Backend* backend) {
  backend_ = backend;
  install();
}

void Engine::register_scene(int build_index, SceneBuild build) {
  scenes_.register_scene(build_index, std::move(build));
}

bool Engine::load_scene(int build_index) { return scenes_.load_now(build_index); }

void Engine::add_system(System system) {
  if (system) systems_.push_back(std::move(system));
}

void Engine::add_frame_start_hook(Hook hook) {
  if (hook) frame_start_hooks_.push_back(std::move(hook));
}

void Engine::add_frame_end_hook(Hook hook) {
  if (hook) frame_end_hooks_.push_back(std::move(hook));
}

void Engine::run_hooks(std::vector<Hook>& hooks, const char* where) {
  // By index: a hook may add hooks.
  for (std::size_t i = 0; i < hooks.size(); ++i) {
    // A copy, because a hook that adds another may make the vector reallocate and move the
    // function being run. The added hook still runs in this same pass.
    const Hook hook = hooks[i];
    guarded(log_, where, hook);
  }
}

void Engine::step(float dt) {
  // A nested frame would walk the same lists and advance time twice, so it is refused rather than
  // queued.
  if (in_frame_ || tree_.in_hook()) {
    log_.error("step: called from inside a frame or hook; ignored");
    return;
  }
  if (!std::isfinite(dt) || dt < 0.0F) {
    log_.error("step: frame duration must be finite and not negative, got " + std::to_string(dt));
    // The frame still runs, only without advancing time, so input, destroys and loads keep
    // working.
    dt = 0.0F;
  }
  in_frame_ = true;
  scenes_.set_in_frame(true);
  run_hooks(frame_start_hooks_, "frame-start hook");
  clock_.begin_frame(dt);
  main_thread_.drain();
  tree_.start_pending();
  tree_.update_all();
  // Set by begin_frame alone, so a time scale changed during update_all does not alter what the
  // systems receive.
  const float delta = clock_.delta_time();
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    const System system = systems_[i];
    guarded(log_, "system", [&] { system(delta); });
  }
  clock_.run_due_invokes();
  clock_.run_due_routines();
  tree_.flush_destroys();
  scenes_.end_of_frame();
  preferences_.save();
  scenes_.set_in_frame(false);
  in_frame_ = false;
  run_hooks(frame_end_hooks_, "frame-end hook");
}

void Engine::run_frames(int count, float dt) {
  for (int i = 0; i < count; ++i) step(dt);
}

std::uint64_t Engine::run_realtime(int frames_per_second) {
  using WallClock = std::chrono::steady_clock;
  // Zero or a negative rate gives a zero length, which turns the sleeping off.
  const auto frame_length = frames_per_second > 0
                                ? std::chrono::duration_cast<WallClock::duration>(
                                      std::chrono::duration<double>(1.0 / frames_per_second))
                                : WallClock::duration::zero();
  std::uint64_t frames = 0;
  auto last = WallClock::now();
  // The first frame has no measured predecessor and uses the nominal length, 1/60 s at 60 frames
  // per second.
  float dt = frames_per_second > 0 ? 1.0F / static_cast<float>(frames_per_second) : 0.0F;
  // Tested between frames, so the frame in which quit is requested still finishes.
  while (!device_.quit_requested()) {
    const auto frame_start = WallClock::now();
    step(dt);
    ++frames;
    if (frame_length > WallClock::duration::zero()) {
      // Measured from this frame's start: at 60 frames per second a 5 ms step leaves about 11.7 ms
      // of sleep, while a 20 ms step leaves none and is not made up later.
      std::this_thread::sleep_until(frame_start + frame_length);
    }
    const auto now = WallClock::now();
    // The next step receives the time that really passed, sleep included; a 3 s pause becomes 0.25
    // s with the default cap.
    dt = std::min(std::chrono::duration<float>(now - last).count(), options_.max_frame_seconds);
    last = now;
  }
  return frames;
}

}  // namespace engine
