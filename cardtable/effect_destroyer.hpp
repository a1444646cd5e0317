// Sits on a celebration effect made at a score goal: holds the answer buttons back while the
// effect plays, gives play back shortly before the effect goes out, and removes the effect.
#pragma once

#include <vector>

#include "platform/animation.hpp"
#include "platform/component.hpp"
#include "platform/renderers.hpp"

class EffectDestroyer : public platform::Component {
 public:
  // The effect's text pictures; the score sets them by their objects' names.
  std::vector<platform::SpriteRenderer*> texts;
  // The effect object's own controller, looked up at start.
  platform::Animator* animationComp = nullptr;
  // Seconds the effect stays before it goes out.
  float delay = 0.0F;

  void startDestroyAnimation();
  void EnablePlay();
  void DestroySelf();

  const platform::CallTable& calls() const override;
  void on_started() override;
  void on_destroyed() override;
};
