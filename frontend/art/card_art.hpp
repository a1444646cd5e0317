// Playing-card pictures: the 52 faces, the patterned back and the joker cards (shield and mode
// jokers), drawn from their names by the picture book.
#pragma once

#include <string_view>

#include "frontend/art/fonts.hpp"
#include "frontend/art/picture.hpp"

namespace frontend {

// Logical size of a card when the scene gives none, and of the pictures drawn on one.
inline constexpr float kCardWidth = 400.0F;
inline constexpr float kCardHeight = 560.0F;

// rank: "A", "2".."10", "J", "Q", "K"; suit: 'C', 'D', 'H' or 'S'. Returns an empty picture
// for anything else.
Picture card_face(Fonts& fonts, std::string_view rank, char suit);
Picture card_back(Fonts& fonts);
Picture shield_joker(Fonts& fonts);
// A joker that switches to `mode` ("HigherLower", "RedBlack", "Prime", "EvenOdd", "Clubs",
// "Spades", "Hearts", "Diamonds", any case); another name gets a generic mode joker with the
// name written on it.
Picture mode_joker(Fonts& fonts, std::string_view mode);

// The symbol of a suit letter in UTF-8, or empty.
std::string_view suit_symbol(char suit);

}  // namespace frontend
