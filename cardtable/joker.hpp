// One joker card of a joker offer: a mode joker switches the mode of play, a shield joker grants
// shields. The player presses one; the others turn non-interactive; the chosen one applies its
// effect a second after its animation ends. The joker panel deals it; its animation calls it.
#pragma once

#include <string>

#include "cards/card_type.hpp"
#include "platform/animation.hpp"
#include "platform/component.hpp"
#include "platform/widgets.hpp"

class Joker : public platform::Component {
 public:
  // Shared record: isModeChanger gives the kind; a shield joker's roleNumber is its shield count.
  CardType* jokerType = nullptr;
  // The mode name given by the deal, as configured (the caption shows it so).
  std::string mode;
  platform::Button* button = nullptr;
  // The caption; its object stays hidden until the joker is chosen.
  platform::Label* mtlText = nullptr;
  platform::Animator* animator = nullptr;
  bool choosen = false;

  void Clicked();
  void Chosen();
  void NotChosen();
  void EndJoker();
  void Die();
  void changeModeEndjoker();
  void ShieldEndjoker();

  const platform::CallTable& calls() const override;
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  void MarkChosen();
};
