// Frame timing, time scale, delayed calls by name and routines, all in game time.
// Delayed calls and routines belong to a component and are cancelled with it.
#pragma once

#include <string_view>

#include "platform/routine.hpp"

namespace platform {

class Component;

class Time {
 public:
  virtual ~Time() = default;

  // Game seconds of the current frame (already multiplied by the time scale).
  virtual float delta_time() const = 0;
  // Game seconds since the engine started.
  virtual double time() const = 0;
  virtual float time_scale() const = 0;
  // 0 stops game time: delayed calls and timed waits stand still.
  virtual void set_time_scale(float scale) = 0;

  // Calls the operation `name` of target's call table after `delay` game seconds. An unknown
  // name is logged as an error and nothing is scheduled.
  virtual void invoke(Component& target, std::string_view name, float delay) = 0;
  virtual void cancel_invokes(Component& target) = 0;
  virtual bool is_invoking(const Component& target, std::string_view name) const = 0;

  virtual void start_routine(Component& owner, Routine routine) = 0;
  virtual void stop_routines(Component& owner) = 0;
};

}  // namespace platform
