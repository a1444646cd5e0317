// The shared card record: one per card of the deck and one per joker kind, made as scene
// data and referenced (never copied) by the deck, the dealt card objects and the jokers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sprite.hpp"

struct CardType {
  enum class Type : std::int32_t { NONE = 0, Clubs = 1, Diamonds = 2, Hearts = 3, Spades = 4, Joker = 5 };

  CardType() = default;
  CardType(const CardType&) = delete;
  CardType& operator=(const CardType&) = delete;

  Type cardType = Type::NONE;
  std::string cardName;
  std::string color;
  // Rank of a playing card; number of shields of a shield joker.
  std::int32_t roleNumber = 0;
  platform::Sprite sprite;
  // Deal number of this record's most recent deal.
  std::int32_t id = 0;
  bool isModeChanger = false;
};

// A second data asset kind; nothing in the game reads it.
struct Mode {
  std::string ModeName;
};
