// The archive of played cards: a fixed row of display objects showing the faces of the most
// recently retired cards, newest last. Cards send their faces on EnterCardToArchive.
#pragma once

#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/sprite.hpp"

class CardArchive : public platform::Component {
 public:
  // Oldest first; the scene fills it with starting pictures and its length never changes.
  std::vector<platform::Sprite> archive;
  // One object per shown face, in display order; each carries a mesh renderer.
  std::vector<platform::Object*> archiveDisplay;

  void EnterArchive(const platform::Sprite& PlayedCardMat);
  void DisplayArchive();

  void on_created() override;
  void on_disabled() override;
  void on_destroyed() override;
};
