// Work handed to the main thread from any thread; the engine runs it during a later frame in
// the order it was posted.
#pragma once

#include <functional>

namespace platform {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Safe to call from any thread.
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace platform
