// The joker offer's stage direction, on the panel: the jokers cannot be chosen while they are
// dealt face down; once they lie face up each shows a line saying what it does; the pressed
// joker is told apart from the others for the animator; the title goes once a joker is
// chosen or the panel leaves. The panel's animation and the jokers' presses call it.
#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

class Joker;

namespace scenes {

// What a dealt joker does: "Prime or not" over "3 answers" for a mode joker, "+2 shields".
std::string joker_line(const Joker& joker);

class OfferStage : public platform::Component {
 public:
  // Parallel lists: each joker and the line under it (hidden until the jokers are face up).
  std::vector<Joker*> jokers;
  std::vector<platform::Label*> lines;
  platform::Object* title = nullptr;

  // The deal's end: the jokers lie face up.
  void RevealJokers();
  // The panel starts to leave.
  void EndOffer();
  // A joker's press: marks it as the pressed one, then lets it choose itself.
  void Pick(Joker& joker);

  const platform::CallTable& calls() const override;

 private:
  void NumberJokers();
};

}  // namespace scenes
