// The in-game menu: opens a joker panel for every joker offer, holds the game scene's two mute
// switches, restarts the run, leaves for the main menu, and sounds the plain buttons.
// The scene's controls call its operations.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/scenes.hpp"

class GameMenu : public platform::Component {
 public:
  // Scene data: the joker panel copied for each offer and the overlay shown while reloading.
  platform::Template jokerPanel;
  platform::Object* loadingUI = nullptr;
  // The panel copy made for the latest offer.
  platform::Object* activejokerPanel = nullptr;

  // Broker handler.
  void SetupJoker(bool joker, bool effect);

  // Bound to the scene's controls.
  void OffMusic();
  void OffSfx();
  void Restart();
  void GoToMainmenu();
  void ButtonSound();

  void on_created() override;
  void on_disabled() override;
  void on_destroyed() override;
};
