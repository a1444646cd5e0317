// The player's answer buttons: one pair per mode (suit modes also show their question), only the
// pair of the current mode shown. Presses send the answer to the deck; cards, jokers and effects
// hide and show the pair through the broker, and the held-back flag keeps cards from showing it early.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cards/game_modes.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"

class PlayButtons : public platform::Component {
 public:
  using Buttons = ButtonSet;

  Buttons currentButtons = Buttons::NONE;
  // True while held back for a joker offer or a celebration effect.
  bool disabled = false;
  // Scene data: the objects of each set. Hiding a set deactivates them.
  platform::Object* higher = nullptr;
  platform::Object* lower = nullptr;
  platform::Object* red = nullptr;
  platform::Object* black = nullptr;
  platform::Object* prime = nullptr;
  platform::Object* notPrime = nullptr;
  platform::Object* even = nullptr;
  platform::Object* odd = nullptr;
  platform::Object* clubsQ = nullptr;
  platform::Object* clubs = nullptr;
  platform::Object* notClubs = nullptr;
  platform::Object* spadesQ = nullptr;
  platform::Object* spades = nullptr;
  platform::Object* notSpades = nullptr;
  platform::Object* heartsQ = nullptr;
  platform::Object* hearts = nullptr;
  platform::Object* notHearts = nullptr;
  platform::Object* diamondsQ = nullptr;
  platform::Object* diamonds = nullptr;
  platform::Object* notDiamonds = nullptr;
  bool isjoker = false;
  // The reasons given by the last request that held the buttons back; nothing decides on them.
  bool jokerEnabled = false;
  bool effectEnabled = false;

  // Broker handlers.
  void ChangeGameMode(const std::string& mode);
  void DisabelButtons(bool joker, bool effect);
  void EnableButtons(int ShieldNumber);
  bool ButtonDiabledCheck();

  // Bound to the button presses.
  void Higher();
  void Lower();
  void Yes();
  void No();
  void Red();
  void Black();
  void Even();
  void Odd();
  void Prime();
  void NotPrime();

  void on_created() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  // The objects of the current set, in hiding order.
  std::vector<platform::Object*> CurrentSet() const;
  void ShowCurrentSet(bool shown);
  void Answer(std::string_view answer);
  void Unsubscribe();
};
