// The card records of the game: the 52 playing cards of the deck and the starting card the
// opening draw compares with. Records are assets: made once, shared by every scene that uses them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cards/card_type.hpp"

namespace scenes {

// Ranks: ace 1, two to ten by their number, jack 11, queen 12, king 13.
struct CardAssets {
  std::array<CardType, 52> deck;
  // Not a card of the deck: the face-down card a run starts from.
  CardType starting_card;
  // The joker kinds: one record for every mode joker, one for every shield joker.
  CardType mode_joker;
  CardType shield_joker;

  std::vector<CardType*> deck_list();
};

// The process-wide card assets, made on first use.
CardAssets& card_assets();

// "AS", "10H", "QC", ...: the name of a card's face picture.
std::string face_name(const CardType& card);

}  // namespace scenes
