/*
 * Moves clips through time and calls the operations their events name on the components of the
 * same object. Both players keep a ClipCursor, which holds the current clip and its time and
 * decides which events a frame has passed. The Animator first advances its cursor and only then
 * tests its transitions, so an event that changes state takes precedence over them. The cursor
 * stores plain pointers to clips, so the controller or clip list it points into must stay
 * unchanged while in use.
 */
#include "platform/animation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"

namespace platform {

const Clip* AnimatorController::state(std::string_view name) const {
  for (const Clip& clip : states) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

bool call_on_object(Component& owner, std::string_view operation) {
  bool called = false;
  // Copy: an operation may add components to the object.
  const std::vector<Component*> targets = owner.object().components();
  for (Component* target : targets) {
    if (const auto* call = target->calls().find(operation)) {
      (*call)(*target);
      called = true;
    }
  }
  if (!called) {
    log().error("animation event '" + std::string(operation) + "' has no receiver on object '" +
                owner.object().name() + "'");
  }
  return called;
}

void ClipCursor::start(const Clip* clip) {
  clip_ = clip;
  time_ = 0.0F;
  // Lets the first advance include time 0, so an event placed at the very start is called.
  fresh_ = true;
}

float ClipCursor::normalized_time() const {
  // No clip or a zero length counts as complete, which also avoids dividing by zero.
  if (clip_ == nullptr || clip_->length <= 0.0F) return 1.0F;
  return time_ / clip_->length;
}

bool ClipCursor::finished() const { return clip_ == nullptr || (!clip_->loop && time_ >= clip_->length); }

void ClipCursor::advance(float dt, Component& owner) {
  if (clip_ == nullptr) return;
  const Clip* clip = clip_;
  const float length = std::max(clip->length, 0.0F);
  float from = time_;
  float to = time_ + dt;
  // A frame covers the times after `from` up to and including `to`, so an event on the border of
  // two frames is called once. In a looping clip of length 1, going from 0.9 by 0.3 covers 0.9 to
  // 1.0, then 0 to 0.2 with 0 included.
  bool include_from = fresh_;
  fresh_ = false;
  if (!clip->loop) to = std::min(to, length);

  // A looping clip may pass its end several times in one long frame; each pass calls its events.
  for (int pass = 0; pass < 64; ++pass) {
    const float end = clip->loop ? std::min(to, length) : to;
    for (const ClipEvent& event : clip->events) {
      const bool after_start = include_from ? event.time >= from : event.time > from;
      if (after_start && event.time <= end) {
        call_on_object(owner, event.operation);
        // An event may start another clip or destroy the object; stop walking this one.
        if (clip_ != clip || time_ != from) return;
      }
    }
    if (!clip->loop || to < length || length <= 0.0F) {
      time_ = end;
      return;
    }
    to -= length;
    from = 0.0F;
    include_from = true;
    // Must match `from` again, because the check after each event compares the two to notice a
    // restart.
    time_ = 0.0F;
  }
  // Reached after 64 full passes: the remaining time is wrapped into the clip without calling
  // further events.
  time_ = std::fmod(to, length);
}

void Animator::on_created() {
  if (controller) enter(controller->state(controller->entry));
}

void Animator::enter(const Clip* clip) { cursor_.start(clip); }

void Animator::set_bool(std::string_view name, bool value) {
  // True is stored as presence in the set, so a name that was never set reads as false.
  if (value) {
    bools_.emplace(name);
  } else if (const auto found = bools_.find(name); found != bools_.end()) {
    bools_.erase(found);
  }
}

bool Animator::get_bool(std::string_view name) const { return bools_.contains(name); }

// Stays set across frames until a transition uses it or it is reset; setting it twice counts once.
void Animator::set_trigger(std::string_view name) { triggers_.emplace(name); }

void Animator::reset_trigger(std::string_view name) {
  if (const auto found = triggers_.find(name); found != triggers_.end()) triggers_.erase(found);
}

bool Animator::play(std::string_view state) {
  const Clip* clip = controller ? controller->state(state) : nullptr;
  if (clip == nullptr) {
    log().error("animator on '" + object().name() + "' has no state '" + std::string(state) + "'");
    return false;
  }
  enter(clip);
  return true;
}

const std::string& Animator::state() const {
  static const std::string none;
  return cursor_.clip() != nullptr ? cursor_.clip()->name : none;
}

bool Animator::conditions_hold(const Transition& transition) const {
  for (const Condition& condition : transition.conditions) {
    switch (condition.kind) {
      case Condition::Kind::IfTrue:
        if (!get_bool(condition.parameter)) return false;
        break;
      case Condition::Kind::IfFalse:
        if (get_bool(condition.parameter)) return false;
        break;
      case Condition::Kind::Trigger:
        if (!triggers_.contains(condition.parameter)) return false;
        break;
    }
  }
  return true;
}

void Animator::advance(float dt) {
  if (!controller) return;
  // Covers a controller assigned after creation, when on_created had no state to enter.
  if (cursor_.clip() == nullptr) enter(controller->state(controller->entry));
  const Clip* before = cursor_.clip();
  cursor_.advance(dt, *this);
  if (cursor_.clip() != before) return;  // an event jumped to another state

  // List order is priority: the first transition that fits is taken, and at most one per call.
  for (const Transition& transition : controller->transitions) {
    if (!transition.from.empty() && transition.from != state()) continue;
    // Without this, a transition from any state would restart its own target each frame while its
    // conditions hold.
    if (transition.to == state() && transition.from.empty()) continue;
    if (transition.has_exit_time && cursor_.normalized_time() < transition.exit_time) continue;
    if (!conditions_hold(transition)) continue;
    for (const Condition& condition : transition.conditions) {
      // Only the transition taken uses up its triggers; those that failed leave theirs set.
      if (condition.kind == Condition::Kind::Trigger) reset_trigger(condition.parameter);
    }
    enter(controller->state(transition.to));
    return;
  }
}

namespace {

std::vector<std::string> missing_in(const std::vector<Clip>& clips, const Component& owner) {
  std::vector<std::string> missing;
  for (const Clip& clip : clips) {
    for (const ClipEvent& event : clip.events) {
      bool found = false;
      for (const Component* target : owner.object().components()) {
        found = found || target->calls().find(event.operation) != nullptr;
      }
      // Lists an operation once, however many events name it.
      if (!found && std::find(missing.begin(), missing.end(), event.operation) == missing.end()) {
        missing.push_back(event.operation);
      }
    }
  }
  return missing;
}

}  // namespace

std::vector<std::string> Animator::missing_operations() const {
  return controller ? missing_in(controller->states, *this) : std::vector<std::string>{};
}

bool AnimationPlayer::play(std::string_view name) {
  for (const Clip& clip : clips) {
    if (clip.name == name) {
      cursor_.start(&clip);
      ++plays_;
      return true;
    }
  }
  log().error("animation player on '" + object().name() + "' has no clip '" + std::string(name) + "'");
  return false;
}

bool AnimationPlayer::is_playing() const { return cursor_.clip() != nullptr && !cursor_.finished(); }

void AnimationPlayer::advance(float dt) {
  // A finished clip stays in the cursor, so its name and end position can still be read.
  if (is_playing()) cursor_.advance(dt, *this);
}

std::vector<std::string> AnimationPlayer::missing_operations() const { return missing_in(clips, *this); }

}  // namespace platform
