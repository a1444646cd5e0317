// A scene object: name, active flag, parent and children, position and rotation, components.
// The engine implements it; game code and scene data use it through this interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace platform {

class Object {
 public:
  virtual ~Object() = default;

  virtual const std::string& name() const = 0;
  virtual void set_name(std::string name) = 0;

  virtual bool active_self() const = 0;
  virtual bool active_in_hierarchy() const = 0;
  virtual void set_active(bool active) = 0;

  virtual Object* parent() const = 0;
  virtual const std::vector<Object*>& children() const = 0;
  // A direct child by name, or nullptr.
  virtual Object* child(std::string_view name) const = 0;

  virtual Vec3 local_position() const = 0;
  virtual void set_local_position(Vec3 position) = 0;
  // Rotation about the view axis, in degrees.
  virtual float local_rotation() const = 0;
  virtual void set_local_rotation(float degrees) = 0;
  // Where the object stands in scene space, composed through its parents' positions and
  // rotations; moving there changes the local position only, the rotation is kept.
  virtual Vec3 scene_position() const = 0;
  virtual void move_to_scene_position(Vec3 position) = 0;

  virtual const std::vector<Component*>& components() const = 0;
  // Component::set_enabled lands here so the engine can run the matching hook.
  virtual void set_component_enabled(Component& component, bool enabled) = 0;

  // Creates a child object; its components' created hooks run when the tree being built is
  // handed to the scene (at once when the parent already lives in it).
  virtual Object& add_child(std::string name) = 0;

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }

  template <class T>
  T* get() const {
    for (Component* component : components()) {
      if (auto* typed = dynamic_cast<T*>(component)) return typed;
    }
    return nullptr;
  }

  // The first component of type T on this object or its descendants, depth first.
  template <class T>
  T* find_in_children() const {
    if (T* own = get<T>()) return own;
    for (Object* kid : children()) {
      if (T* found = kid->find_in_children<T>()) return found;
    }
    return nullptr;
  }

 protected:
  virtual void attach(std::unique_ptr<Component> component) = 0;
};

}  // namespace platform
