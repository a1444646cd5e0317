// The joker offer: deals three joker cards onto three places in shuffled order, giving each a
// mode from a shuffled list, shows and hides them, and plays its end when a joker's effect
// re-enables play. The game menu makes a copy per offer; the panel's animation calls it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/sprite.hpp"

class JokerPanel : public platform::Component {
 public:
  // The three places a joker can be dealt to.
  std::vector<platform::Object*> CardPlaces;
  // The three joker card objects, each carrying a Joker.
  std::vector<platform::Object*> cards;
  // The places used by the deal: CardPlaces itself, not a copy.
  std::vector<platform::Object*>* tmpList = nullptr;
  // Indices into the places (normally 0, 1, 2); reordered by every deal.
  std::vector<int> placeNumber;
  // The modes mode jokers can carry; reordered by every deal.
  std::vector<std::string> modes;
  platform::Sprite jokerSprite;
  // Face pictures of the mode jokers, parallel to modes as configured.
  std::vector<platform::Sprite> sprites;
  std::map<std::string, platform::Sprite, std::less<>> spriteDic;
  // A second controller that also receives the end trigger.
  platform::Animator* animator = nullptr;
  std::vector<int> randomList;
  int randomIndex = 0;

  // Seed of the generator each ShuffleInt makes afresh. Unset, every deal draws one from the
  // game's random source, so each order of the places can come up; set, a deal is repeatable.
  std::optional<std::uint32_t> shuffleSeed;

  void EndAnimation(int shieldNumber);
  void RandomizeJoker();
  void ShuffleInt();
  void Shuffle();
  void ShufflePlaces();
  void CallCards();
  void CallOffCards();
  void Die();

  const platform::CallTable& calls() const override;
  void on_enabled() override;
  void on_started() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  void Deal(std::size_t index);
};
