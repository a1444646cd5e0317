// The base of every game component. The engine owns components, attaches them to objects and
// calls the lifecycle hooks in this order: created (at once when the object is made), enabled,
// started (before the component's first frame), each frame, disabled, destroyed.
#pragma once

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

 private:
  friend class ComponentAccess;
  Object* object_ = nullptr;
  bool enabled_ = true;
};

// The engine's back door into a component's private state.
class ComponentAccess {
 public:
  static void attach(Component& component, Object& object) { component.object_ = &object; }
  static void store_enabled(Component& component, bool enabled) { component.enabled_ = enabled; }
};

}  // namespace platform
