// Game time for one engine: frame duration and time scale, delayed calls by name and
// routines. The frame loop advances it; game code reaches it as platform::Time.
//
// Delayed calls run in due order (ties in scheduling order) once game time reaches them; a
// call scheduled with delay 0 during a frame runs in that frame's delayed-call phase. They run
// whether or not their component is enabled or active, and die with it (or cancel_invokes).
// Routines run to their first suspension inside start_routine, then resume once per frame, or
// once their wait in game time is over, but never twice in one frame. They stop when their
// component is destroyed, stop_routines is called, or the component's object is deactivated.
// A routine that throws is logged and dropped. With time scale 0 game time stands still, so
// delayed calls and timed waits wait, while routines waiting for the next frame go on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/call_table.hpp"
#include "platform/routine.hpp"
#include "platform/time.hpp"

namespace platform {
class Log;
}

namespace engine {

class Clock final : public platform::Time {
 public:
  explicit Clock(platform::Log& log) : log_(log) {}
  ~Clock() override;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  float delta_time() const override { return delta_; }
  double time() const override { return time_; }
  float time_scale() const override { return scale_; }
  void set_time_scale(float scale) override;

  void invoke(platform::Component& target, std::string_view name, float delay) override;
  void cancel_invokes(platform::Component& target) override;
  bool is_invoking(const platform::Component& target, std::string_view name) const override;

  void start_routine(platform::Component& owner, platform::Routine routine) override;
  void stop_routines(platform::Component& owner) override;

  // Frame loop side.
  void begin_frame(float unscaled_seconds);
  void run_due_invokes();
  void run_due_routines();
  // Drops everything the component scheduled; the scene tree calls it when the component dies.
  void forget(platform::Component& component);

  float unscaled_delta_time() const { return unscaled_delta_; }
  double unscaled_time() const { return unscaled_time_; }
  // Frames begun so far; the first frame is 1.
  std::uint64_t frame_count() const { return frame_; }
  std::size_t pending_invokes() const;
  std::size_t routine_count() const;

 private:
  struct PendingInvoke {
    platform::Component* target;
    std::string name;
    platform::CallTable::Call call;
    double due;
    std::uint64_t order;
    bool live;
  };
  struct RoutineSlot {
    platform::Component* owner;
    platform::Routine::Handle handle;
    std::uint64_t wake_frame;
    double wake_time;
    bool running;
    bool cancelled;
  };

  bool is_due(double due) const;
  void resume(std::size_t index);
  void drop_routine(RoutineSlot& slot);
  void sweep();

  platform::Log& log_;
  float delta_ = 0.0F;
  float unscaled_delta_ = 0.0F;
  double time_ = 0.0;
  double unscaled_time_ = 0.0;
  float scale_ = 1.0F;
  std::uint64_t frame_ = 0;
  std::uint64_t next_order_ = 0;
  std::vector<PendingInvoke> invokes_;
  std::vector<RoutineSlot> routines_;
  int running_depth_ = 0;
};

}  // namespace engine
