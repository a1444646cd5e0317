/*
 * Fills the shared card records on first use and hands out access to them. A card's sprite name is
 * put together from a folder, a rank and a suit letter, and face_name later cuts the folder off
 * again, so the two must keep the same form. Pointers from deck_list lead into the shared records
 * themselves, so a change made through one is seen by every user.
 */
#include "scenes/card_assets.hpp"

namespace scenes {
namespace {

constexpr std::array<const char*, 13> kRankNames{"A", "2", "3",  "4", "5", "6", "7",
                                                 "8", "9", "10", "J", "Q", "K"};
// Runs parallel to kRankNames: the same index must mean the same rank in both.
constexpr std::array<const char*, 13> kRankWords{"Ace",   "Two",  "Three", "Four", "Five",  "Six", "Seven",
                                                 "Eight", "Nine", "Ten",   "Jack", "Queen", "King"};

struct Suit {
  CardType::Type type;
  const char* letter;
  const char* word;
  const char* color;
};
constexpr std::array<Suit, 4> kSuits{{{CardType::Type::Clubs, "C", "Clubs", "black"},
                                      {CardType::Type::Diamonds, "D", "Diamonds", "red"},
                                      {CardType::Type::Hearts, "H", "Hearts", "red"},
                                      {CardType::Type::Spades, "S", "Spades", "black"}}};

// Slots run suit by suit, 13 ranks each, so slot = suit index * 13 + rank index. The ten of hearts
// has suit 2 and rank 9: slot 35, roleNumber 10, sprite "card/10H". Four suits of 13 fill the 52
// slots exactly; another suit or rank would write past the deck.
void fill(CardAssets& assets) {
  std::size_t slot = 0;
  for (const Suit& suit : kSuits) {
    for (std::size_t rank = 0; rank < kRankNames.size(); ++rank) {
      CardType& card = assets.deck[slot++];
      card.cardType = suit.type;
      card.cardName = std::string(kRankWords[rank]) + " of " + suit.word;
      card.color = suit.color;
      card.roleNumber = static_cast<std::int32_t>(rank + 1);
      card.sprite.name = std::string("card/") + kRankNames[rank] + suit.letter;
    }
  }
  // The face-down card a run starts from: its rank is the only thing the opening draw reads.
  assets.starting_card.cardType = CardType::Type::NONE;
  assets.starting_card.cardName = "Back";
  assets.starting_card.roleNumber = 0;
  assets.starting_card.sprite.name = "card/back";
  assets.mode_joker.cardType = CardType::Type::Joker;
  assets.mode_joker.cardName = "Mode joker";
  assets.mode_joker.isModeChanger = true;
  assets.shield_joker.cardType = CardType::Type::Joker;
  assets.shield_joker.cardName = "Shield joker";
  assets.shield_joker.sprite.name = "joker/shield";
}

}  // namespace

std::vector<CardType*> CardAssets::deck_list() {
  std::vector<CardType*> list;
  list.reserve(deck.size());
  for (CardType& card : deck) list.push_back(&card);
  return list;
}

CardAssets& card_assets() {
  static CardAssets assets;
  // The static's initializer runs fill once, after `assets` is constructed; later calls skip it
  // and return the same object.
  static const bool filled = (fill(assets), true);
  (void)filled;
  return assets;
}

// "card/10H" gives "10H"; a name without a slash comes back whole.
std::string face_name(const CardType& card) {
  const std::string& name = card.sprite.name;
  const auto slash = name.find('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace scenes
