// The joker offer of the game scene: the panel template the game menu copies for each offer,
// and the hold that keeps the answer buttons hidden while an offer waits for its joker.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace scenes {

// Keeps the answer buttons hidden while a joker offer waits for its joker. A goal met on a
// fifth point starts a celebration right after the offer, and the celebration gives play back
// (EnableButtons 0) by its own scheduled call while the offer is still open; the offer ends only
// with the chosen joker's EnableButtons (-1 or a shield count). Subscribed after the answer
// buttons, so in the same raise it hides again what they have just shown.
class OfferHold : public platform::Component {
 public:
  void on_created() override;
  void on_destroyed() override;

  void Offered(bool joker, bool effect);
  void Released(int shieldNumber);

 private:
  bool open_ = false;
};

void joker_panel_template(platform::Object& root);

}  // namespace scenes
