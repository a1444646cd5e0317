// The base of every game component. The engine owns components, attaches them to objects and
// calls the lifecycle hooks in this order: created (at once when the object is made), enabled,
// started (before the component's first frame), each frame, disabled, destroyed.
#pragma once

#include <memory>
#include <utility>

#include "platform/call_table.hpp"

namespace platform {

class Object;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  // Whether the engine has attached the component to an object yet.
  bool attached() const { return object_ != nullptr; }

  // A disabled component gets no frame updates; the change calls on_enabled / on_disabled.
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);

  // Enabled, and its object is active in the hierarchy.
  bool active_and_enabled() const;

  // Operations callable by name; classes that publish some override this.
  virtual const CallTable& calls() const;

  virtual void on_created() {}
  virtual void on_enabled() {}
  virtual void on_started() {}
  virtual void on_update() {}
  virtual void on_disabled() {}
  virtual void on_destroyed() {}

  // Wraps a callback that may arrive after this component is gone (a backend result, say):
  // once the component is destroyed the wrapper does nothing.
  template <class F>
  auto guarded(F callback) const {
    return [alive = std::weak_ptr<const void>(lifetime_), callback = std::move(callback)](auto&&... args) {
      if (!alive.expired()) callback(std::forward<decltype(args)>(args)...);
    };
  }
  bool destroyed() const { return lifetime_ == nullptr; }

 private:
  friend class ComponentAccess;
  Object* object_ = nullptr;
  bool enabled_ = true;
  std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};

// The engine's back door into a component's private state.
class ComponentAccess {
 public:
  static void attach(Component& component, Object& object) { component.object_ = &object; }
  static void store_enabled(Component& component, bool enabled) { component.enabled_ = enabled; }
  // After the destroyed hook: guarded callbacks stop reaching the component.
  static void expire(Component& component) { component.lifetime_.reset(); }
};

}  // namespace platform
