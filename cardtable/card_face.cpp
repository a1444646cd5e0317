/*
 * Checks a renderer and its material count before writing one picture into both textures, so a
 * failed call leaves the model as it was.
 */
#include "cardtable/card_face.hpp"

#include <string>

#include "platform/log.hpp"
#include "platform/services.hpp"

bool PutFace(platform::MeshRenderer* renderer, const platform::Sprite& face, std::string_view who) {
  if (renderer == nullptr) {
    platform::log().error(std::string(who) + ": no mesh renderer to show face '" + face.name + "'");
    return false;
  }
  if (renderer->materials.size() < 2) {
    platform::log().error(std::string(who) + ": mesh renderer has " +
                          std::to_string(renderer->materials.size()) +
                          " materials, the face goes on material 1");
    return false;
  }
  // A reference, so the textures change on the renderer's own material and not on a copy.
  platform::Material& material = renderer->materials[1];
  material.set_texture("_BaseMap", face);
  material.set_texture("_EmissionMap", face);
  return true;
}
