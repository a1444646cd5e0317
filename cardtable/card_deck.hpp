// The deck of the game scene: deals the opening card and one card per answer, judges the stored
// answer when the new card object asks for it, and keeps and switches the mode of play.
// It talks to the other components only through the broker and makes card objects from a template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_type.hpp"
#include "cards/game_modes.hpp"
#include "platform/component.hpp"
#include "platform/scenes.hpp"

class CardDeck : public platform::Component {
 public:
  using GameMode = ::GameMode;

  // Scene data.
  platform::Object* display = nullptr;
  platform::Template card;
  CardType* sarbaz = nullptr;
  std::vector<CardType*> cardDeck;

  CardType* SelectedCard = nullptr;
  CardType* previousSelectedCard = nullptr;
  std::int32_t previousSelected = 0;
  std::int32_t round = 0;
  std::int32_t specialRound = 0;
  GameMode currentGameMode = GameMode::NONE;
  std::int32_t id = 0;
  std::string playerChoice;

  void InitializDeck();
  void NextCard(const std::string& choice);
  void DetermineResult();
  // nullptr when no card of the deck satisfies the no-repeat rule.
  CardType* ChooseRandom();
  void ChangeGameMode(const std::string& mode);
  std::string ReturnMode();

  void HigherLower(const std::string& higherLower);
  void RedBlack(const std::string& color);
  void Prime(const std::string& yesNo);
  void EvenOdd(const std::string& evenOdd);
  void Clubs(const std::string& yesNo);
  void Spades(const std::string& yesNo);
  void Hearts(const std::string& yesNo);
  void Diamonds(const std::string& yesNo);

  static bool IsPrime(int number);
  void ScoreUp();

  void on_created() override;
  void on_started() override;
  void on_disabled() override;

 private:
  bool CanDraw() const;
  void DealCard();
  void JudgeSuit(const std::string& yesNo, CardType::Type suit);
  void Judge(bool right);
};
