// Animation models. A clip has a length and events at set times that call operations, by name,
// of the components on the same object. An Animator runs a controller of named states with
// boolean parameters, triggers and transitions; an AnimationPlayer plays clips by name.
// The engine advances both each frame in game time; the front end draws a clip from its name and
// normalised time.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"

namespace platform {

struct ClipEvent {
  float time = 0.0F;
  std::string operation;
};

struct Clip {
  std::string name;
  float length = 1.0F;
  bool loop = false;
  std::vector<ClipEvent> events;
};

struct Condition {
  enum class Kind { IfTrue, IfFalse, Trigger };
  Kind kind = Kind::IfTrue;
  std::string parameter;
};

struct Transition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<Condition> conditions;
  // With an exit time the transition waits until the state's normalised time reaches it.
  bool has_exit_time = false;
  float exit_time = 1.0F;
};

struct AnimatorController {
  std::vector<Clip> states;  // a state is named after its clip
  std::string entry;
  std::vector<Transition> transitions;

  const Clip* state(std::string_view name) const;
};

// Shared by Animator and AnimationPlayer: the time of one clip and the events it passes.
class ClipCursor {
 public:
  void start(const Clip* clip);
  // Moves the clip on by dt and calls the events passed, in time order, on `owner`'s object.
  void advance(float dt, Component& owner);
  const Clip* clip() const { return clip_; }
  float time() const { return time_; }
  float normalized_time() const;
  bool finished() const;

 private:
  const Clip* clip_ = nullptr;
  float time_ = 0.0F;
  bool fresh_ = true;
};

// Calls `operation` on every component of owner's object that publishes it. Returns false and
// logs an error when none does.
bool call_on_object(Component& owner, std::string_view operation);

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> controller;

  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  // Jumps to a state from its start; an unknown state is an error that leaves the state as is.
  bool play(std::string_view state);

  const std::string& state() const;
  float normalized_time() const { return cursor_.normalized_time(); }
  float state_time() const { return cursor_.time(); }

  void advance(float dt);
  // Event operations that no component of this object publishes (empty when all resolve).
  std::vector<std::string> missing_operations() const;

  void on_created() override;

 private:
  void enter(const Clip* clip);
  bool conditions_hold(const Transition& transition) const;

  std::set<std::string, std::less<>> bools_;
  std::set<std::string, std::less<>> triggers_;
  ClipCursor cursor_;
};

class AnimationPlayer : public Component {
 public:
  std::vector<Clip> clips;

  // Plays a clip from its start; an unknown name is logged and ignored.
  bool play(std::string_view name);
  bool is_playing() const;
  const Clip* clip() const { return cursor_.clip(); }
  float normalized_time() const { return cursor_.normalized_time(); }
  // How many clips have been started; the front end restarts its drawing when this moves.
  std::uint64_t plays() const { return plays_; }

  void advance(float dt);
  std::vector<std::string> missing_operations() const;

 private:
  ClipCursor cursor_;
  std::uint64_t plays_ = 0;
};

}  // namespace platform
