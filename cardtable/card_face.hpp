// Puts a face picture on a card model: the second material of its mesh renderer shows the face
// through both of its textures. Used by the dealt cards, the archive row and the jokers.
#pragma once

#include <string_view>

#include "platform/renderers.hpp"
#include "platform/sprite.hpp"

// Sets "_BaseMap" and "_EmissionMap" of material 1. A missing renderer or material is a fault
// of the scene data: it is logged with `who` and nothing changes. Returns whether the face is on.
bool PutFace(platform::MeshRenderer* renderer, const platform::Sprite& face, std::string_view who);
