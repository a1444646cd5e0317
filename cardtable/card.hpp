// The object made for every deal: shows the dealt card's face, asks the deck for its judgement,
// shows the outcome through its animation, hides and shows the answer buttons around it, and
// retires its face to the archive. The deck makes it from its template; its animation calls it.
#pragma once

#include <cstdint>

#include "cards/card_type.hpp"
#include "platform/animation.hpp"
#include "platform/component.hpp"
#include "platform/renderers.hpp"

class Card : public platform::Component {
 public:
  // The record this object shows; shared with the deck, never copied.
  CardType* cardType = nullptr;
  // Scene data: material 1 of the renderer shows the face; the animator takes "okToGo" and "wrong".
  platform::MeshRenderer* meshRenderer = nullptr;
  platform::Animator* animator = nullptr;
  // Set when this card is accepted with 0: it is the opening card of a run.
  bool firstCard = false;

  // Broker handlers.
  void SetupCard(CardType& cardData, int id);
  void CardOk(int scoreNumber);
  void PlayerWasWrong();
  void DeActivateCard();

  // Called by the card's animation.
  void CheckResult();
  void Die();
  void DisableButtons();
  void EnableButtons();

  const platform::CallTable& calls() const override;
  void on_created() override;
  void on_destroyed() override;

 private:
  void SetBool(const char* parameter);
};
