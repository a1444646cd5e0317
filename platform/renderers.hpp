// Renderer models: a mesh with material slots whose textures are named ("_BaseMap",
// "_EmissionMap"), and a flat picture renderer. The front end draws them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace platform {

struct Material {
  std::string name;
  std::map<std::string, Sprite, std::less<>> textures;

  void set_texture(std::string_view slot, const Sprite& picture) {
    textures.insert_or_assign(std::string(slot), picture);
  }
  const Sprite* texture(std::string_view slot) const {
    const auto found = textures.find(slot);
    return found == textures.end() ? nullptr : &found->second;
  }
};

class MeshRenderer : public Component {
 public:
  // The kind of mesh, for the front end ("card", "joker").
  std::string mesh;
  std::vector<Material> materials;
};

class SpriteRenderer : public Component {
 public:
  Sprite sprite;
  Color color;
};

}  // namespace platform
