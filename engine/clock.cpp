/*
 * Advances scaled and unscaled time once per frame and runs delayed calls and coroutines when they
 * fall due. Both kinds of work sit in vectors that game code may extend while they are being
 * walked, so entries are reached by index and only marked dead during a pass. Removal waits until
 * the pass is over. begin_frame has to come before the two run_due passes, since they compare
 * against the time and frame number it sets.
 */
#include "engine/clock.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/hook_guard.hpp"
#include "platform/component.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"

namespace engine {
namespace {

// Frame durations are floats summed into a double; without a little slack a wait of 0.3 s
// would miss the third frame of 0.1 s by a rounding error.
constexpr double kTimeSlack = 1e-5;

}  // namespace

Clock::~Clock() {
  // The slots hold raw coroutine handles, which do not free their frames by themselves.
  for (RoutineSlot& slot : routines_) {
    if (slot.handle) slot.handle.destroy();
  }
}

void Clock::set_time_scale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0F) {
    log_.error("time scale must be finite and not negative, got " + std::to_string(scale));
    return;
  }
  // delta_ keeps its value until the next begin_frame, so a change made in mid-frame affects the
  // following frame.
  scale_ = scale;
}

void Clock::begin_frame(float unscaled_seconds) {
  unscaled_delta_ = unscaled_seconds;
  delta_ = unscaled_seconds * scale_;
  time_ += delta_;
  unscaled_time_ += unscaled_seconds;
  ++frame_;
}

// Three frames of 0.1F sum to about 0.3000000045, while a 0.3F wait is due at about 0.3000000119.
// The slack closes that gap.
bool Clock::is_due(double due) const { return time_ + kTimeSlack >= due; }

void Clock::invoke(platform::Component& target, std::string_view name, float delay) {
  const platform::CallTable::Call* call = target.calls().find(name);
  if (call == nullptr) {
    log_.error("invoke: no call '" + std::string(name) + "' on " + describe(target));
    return;
  }
  // Negative and NaN delays both fail the comparison and become 0.
  const double wait = delay > 0.0F ? static_cast<double>(delay) : 0.0;
  invokes_.push_back({&target, std::string(name), *call, time_ + wait, next_order_++, true});
}

void Clock::cancel_invokes(platform::Component& target) {
  for (PendingInvoke& pending : invokes_) {
    // Only marks the entry: erasing here would shift the indexes that run_due_invokes may be
    // holding.
    if (pending.target == &target) pending.live = false;
  }
}

bool Clock::is_invoking(const platform::Component& target, std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& pending) {
    return pending.live && pending.target == &target && pending.name == name;
  });
}

void Clock::run_due_invokes() {
  // The due indexes are collected before any call runs, so a call added during this pass waits for
  // a later one, even with delay 0.
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < invokes_.size(); ++i) {
    if (invokes_[i].live && is_due(invokes_[i].due)) due.push_back(i);
  }
  std::sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
    const PendingInvoke& left = invokes_[a];
    const PendingInvoke& right = invokes_[b];
    return left.due != right.due ? left.due < right.due : left.order < right.order;
  });
  for (const std::size_t index : due) {
    // An earlier call of this phase may have cancelled it; calls may also add to invokes_,
    // so nothing refers into the vector across the call.
    if (!invokes_[index].live) continue;
    // Cleared before the call, so is_invoking is already false inside it and the call can schedule
    // itself again without being erased below.
    invokes_[index].live = false;
    platform::Component* target = invokes_[index].target;
    const platform::CallTable::Call call = std::move(invokes_[index].call);
    const std::string where = "call '" + invokes_[index].name + "'";
    guarded(log_, *target, where, [&] { call(*target); });
  }
  std::erase_if(invokes_, [](const PendingInvoke& pending) { return !pending.live; });
}

std::size_t Clock::pending_invokes() const {
  return static_cast<std::size_t>(std::count_if(invokes_.begin(), invokes_.end(),
                                                [](const PendingInvoke& pending) { return pending.live; }));
}

void Clock::start_routine(platform::Component& owner, platform::Routine routine) {
  // From here the handle is owned by this function and then by the slot, so the early exit for an
  // inactive owner must destroy it.
  platform::Routine::Handle handle = routine.release();
  if (!handle) return;
  if (!owner.attached() || !owner.object().active_in_hierarchy()) {
    log_.error("start_routine: " + describe(owner) + " is not active");
    handle.destroy();
    return;
  }
  routines_.push_back({&owner, handle, 0, 0.0, false, false});
  // The slot is stored before the first resume so that stop_routines can find the routine while it
  // runs.
  resume(routines_.size() - 1);
}

void Clock::stop_routines(platform::Component& owner) {
  for (RoutineSlot& slot : routines_) {
    if (slot.owner != &owner || !slot.handle) continue;
    // A routine cannot free its own frame while it runs; it is dropped when it suspends.
    if (slot.running) {
      slot.cancelled = true;
    } else {
      drop_routine(slot);
    }
  }
}

void Clock::forget(platform::Component& component) {
  cancel_invokes(component);
  stop_routines(component);
}

void Clock::resume(std::size_t index) {
  const platform::Routine::Handle handle = routines_[index].handle;
  routines_[index].running = true;
  // A depth rather than a flag, because a running routine may start another one, which resumes
  // inside this call.
  ++running_depth_;
  handle.resume();
  --running_depth_;
  // The routine may have started others, so the vector may have moved.
  RoutineSlot& slot = routines_[index];
  slot.running = false;
  platform::Routine::promise_type& promise = handle.promise();
  if (promise.failure) {
    const platform::Component& owner = *slot.owner;
    // The exception was kept in the promise; rethrowing it inside guarded sends it down the same
    // path as other hook failures. The frame is destroyed only afterwards, as the promise lives in
    // it.
    guarded(log_, owner, "routine", [&] { std::rethrow_exception(promise.failure); });
    drop_routine(slot);
    return;
  }
  if (handle.done() || slot.cancelled) {
    drop_routine(slot);
    return;
  }
  // Both conditions must hold. A routine suspending in frame 5 without a wait gets wake_frame 6
  // and the current time, so it resumes in frame 6 even if game time stands still.
  slot.wake_frame = frame_ + 1;
  slot.wake_time = time_ + std::max(0.0, static_cast<double>(promise.wait_seconds));
}

void Clock::drop_routine(RoutineSlot& slot) {
  if (slot.handle) slot.handle.destroy();
  // An empty handle marks the slot as free; the slot itself stays so that other indexes remain
  // valid until sweep.
  slot.handle = {};
  slot.cancelled = false;
}

void Clock::run_due_routines() {
  // The count is fixed up front, so routines started during this pass are not visited; they have
  // already run to their first suspension.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const RoutineSlot& slot = routines_[i];
    if (!slot.handle || slot.running || slot.cancelled) continue;
    if (frame_ < slot.wake_frame || !is_due(slot.wake_time)) continue;
    resume(i);
  }
  sweep();
}

void Clock::sweep() {
  // While a routine is running, resume still holds an index into the vector, so nothing may be
  // erased.
  if (running_depth_ > 0) return;
  std::erase_if(routines_, [](const RoutineSlot& slot) { return !slot.handle; });
}

std::size_t Clock::routine_count() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                [](const RoutineSlot& slot) { return bool(slot.handle); }));
}

}  // namespace engine
