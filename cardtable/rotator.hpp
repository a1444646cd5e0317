// Spins a decorative object of the game scene about its own view axis, in game time, so it
// stands still while the game is paused.
#pragma once

#include "platform/component.hpp"

class rotator : public platform::Component {
 public:
  // Degrees per second.
  float speed = 0.0F;

  void on_update() override;
};
