// Work posted from any thread (backend completions, mostly) and run by the engine at the start
// of a frame, in posting order. Work posted while the queue drains waits for the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/main_thread.hpp"

namespace platform {
class Log;
}

namespace engine {

class MainThreadQueue final : public platform::MainThread {
 public:
  explicit MainThreadQueue(platform::Log& log) : log_(log) {}

  void post(std::function<void()> work) override;

  // Runs what was posted before the call; a throwing item is logged and the rest still run.
  // Returns how many items ran.
  std::size_t drain();
  std::size_t pending() const;

 private:
  platform::Log& log_;
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
