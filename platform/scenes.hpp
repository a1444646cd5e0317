// Objects made from templates, destroyed at the end of the frame, and scenes by build index.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace platform {

class Object;

// A template builds an object tree into a fresh root object: components, children, fields.
using Template = std::function<void(Object& root)>;

class Objects {
 public:
  virtual ~Objects() = default;
  // Builds a copy of the template at `position` (scene space), unrotated, under `parent`
  // (nullptr: top level of the scene). The components' created and enabled hooks have run when
  // this returns.
  virtual Object& instantiate(const Template& source, Vec3 position, Object* parent) = 0;
  // Builds a copy where the template itself places it: the local position and rotation the
  // template gives its root are kept, relative to `parent` (or the scene when nullptr).
  virtual Object& instantiate_in_place(const Template& source, Object* parent) {
    Vec3 position;
    float rotation = 0.0F;
    Object& made = instantiate(
        [&](Object& root) {
          source(root);
          position = root.local_position();
          rotation = root.local_rotation();
        },
        Vec3{}, parent);
    made.set_local_position(position);
    made.set_local_rotation(rotation);
    return made;
  }
  // Deferred to the end of the frame; children go with their parent.
  virtual void destroy(Object& object) = 0;
  // Keeps a top-level object (and its tree) when another scene is loaded.
  virtual void keep_across_loads(Object& object) = 0;
  // A live top-level or nested object by name, or nullptr.
  virtual Object* find(std::string_view name) const = 0;
};

// Progress of an asynchronous scene load.
class SceneLoad {
 public:
  virtual ~SceneLoad() = default;
  // 0 to 0.9 while loading; stays at 0.9 while activation is held back; 1 when done.
  virtual float progress() const = 0;
  virtual bool is_done() const = 0;
  virtual bool allow_activation() const = 0;
  virtual void set_allow_activation(bool allow) = 0;
};

class Scenes {
 public:
  virtual ~Scenes() = default;
  // Loads the scene at the end of the current frame.
  virtual void load(int build_index) = 0;
  virtual std::shared_ptr<SceneLoad> load_async(int build_index) = 0;
  virtual int active_index() const = 0;
};

}  // namespace platform
