// Routines: coroutines that a component starts and that continue in later frames.
//   platform::Routine Fade() { while (alpha > 0) { alpha -= 0.1F; co_await platform::next_frame(); } }
// The engine resumes them once per frame and destroys them with their component.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace platform {

class Routine {
 public:
  struct promise_type {
    // Seconds of game time to wait before the next resume; 0 means the next frame.
    float wait_seconds = 0.0F;
    std::exception_ptr failure;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// co_await next_frame(): continue in the next frame.
// co_await wait_seconds(s): continue in the first frame at least s seconds of game time later.
struct WaitAwaiter {
  float seconds = 0.0F;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait_seconds = seconds; }
  void await_resume() const noexcept {}
};

inline WaitAwaiter next_frame() { return {0.0F}; }
inline WaitAwaiter wait_seconds(float seconds) { return {seconds}; }

}  // namespace platform
