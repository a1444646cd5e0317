/*
 * Runs the round loop of the game: drawing a card, making an object for it, and judging the stored
 * answer once a CheckResult event arrives. An answer enters through NextCard, which stores it and
 * deals; DetermineResult then judges SelectedCard, against previousSelectedCard where the mode
 * needs it, and raises a score or a wrong-answer event. That judgement has to come between two
 * deals, because it moves previousSelectedCard forward. Special modes last for a fixed number of
 * answers before play returns to higher or lower.
 */
#include "cardtable/card_deck.hpp"

#include <cmath>
#include <set>
#include <string>

#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/random.hpp"
#include "platform/services.hpp"

void CardDeck::on_created() {
  currentGameMode = GameMode::HigherLower;
  EventBroker::PlayerMadeChoice.Subscribe<&CardDeck::NextCard>(this);
  EventBroker::ChangeGameMode.Subscribe<&CardDeck::ChangeGameMode>(this);
  EventBroker::CheckResult.Subscribe<&CardDeck::DetermineResult>(this);
  EventBroker::TellMeTheMode.Subscribe<&CardDeck::ReturnMode>(this);

  std::set<std::int32_t> ranks;
  // Entries are read without a null check here and in the draws, so the scene must fill each slot
  // of cardDeck.
  for (const CardType* entry : cardDeck) ranks.insert(entry->roleNumber);
  // With two ranks every later draw can avoid the face-up card's rank and position; the opening
  // draw is checked on its own when it happens.
  if (ranks.size() < 2) {
    platform::log().error("deck cannot deal: it needs cards of at least two ranks (cards=" +
                          std::to_string(cardDeck.size()) + ", ranks=" + std::to_string(ranks.size()) + ")");
    return;
  }
  InitializDeck();
}

void CardDeck::on_started() { EventBroker::CallPlaySound("game"); }

void CardDeck::on_disabled() {
  EventBroker::PlayerMadeChoice.Unsubscribe<&CardDeck::NextCard>(this);
  EventBroker::ChangeGameMode.Unsubscribe<&CardDeck::ChangeGameMode>(this);
  EventBroker::CheckResult.Unsubscribe<&CardDeck::DetermineResult>(this);
  EventBroker::TellMeTheMode.Unsubscribe<&CardDeck::ReturnMode>(this);
}

void CardDeck::InitializDeck() {
  playerChoice.clear();
  round = 1;
  SelectedCard = ChooseRandom();
  if (SelectedCard == nullptr) return;
  // With no earlier card to compare against, the opening card stands as its own predecessor, and
  // round 1 is not judged.
  previousSelectedCard = SelectedCard;
  DealCard();
}

void CardDeck::NextCard(const std::string& choice) {
  playerChoice = choice;
  round += 1;
  // Counted before the judgement, so the answer that reaches kSpecialModeAnswers is still judged
  // in the special mode.
  if (currentGameMode != GameMode::HigherLower) specialRound += 1;
  CardType* drawn = ChooseRandom();
  if (drawn == nullptr) return;
  SelectedCard = drawn;
  EventBroker::CallPlaySound("draw");
  DealCard();
}

void CardDeck::DealCard() {
  // The creation hook of the new card runs inside instantiate, so it is subscribed to SetupCard
  // before the raise below.
  // Made at the top level, so at where the deck stands in the scene, whatever holds the deck.
  platform::objects().instantiate(card, object().scene_position(), nullptr);
  id += 1;
  EventBroker::CallSetupCard(*SelectedCard, id);
}

// Applies the same test as the loop in ChooseRandom; if the two drift apart, that loop could run
// without end.
bool CardDeck::CanDraw() const {
  for (std::size_t index = 0; index < cardDeck.size(); ++index) {
    const bool same_rank =
        previousSelectedCard != nullptr && cardDeck[index]->roleNumber == previousSelectedCard->roleNumber;
    if (!same_rank && static_cast<std::int32_t>(index) != previousSelected) return true;
  }
  return false;
}

CardType* CardDeck::ChooseRandom() {
  // Rejection sampling would never finish on a deck with no eligible card.
  if (!CanDraw()) {
    platform::log().error(
        "deck cannot deal: no card differs from the face-up card in rank and position (cards=" +
        std::to_string(cardDeck.size()) + ")");
    return nullptr;
  }
  const int count = static_cast<int>(cardDeck.size());
  for (;;) {
    const int index = platform::random().range(0, count);
    const bool same_rank =
        previousSelectedCard != nullptr && cardDeck[index]->roleNumber == previousSelectedCard->roleNumber;
    // On the opening draw there is no rank to avoid, but previousSelected starts at 0, so the
    // entry at index 0 is passed over.
    if (same_rank || index == previousSelected) continue;
    previousSelected = index;
    return cardDeck[index];
  }
}

void CardDeck::DetermineResult() {
  if (round == 1) {
    EventBroker::CallScoreSet(0);
  } else {
    switch (currentGameMode) {
      case GameMode::HigherLower:
        HigherLower(playerChoice);
        break;
      case GameMode::RedBlack:
        RedBlack(playerChoice);
        break;
      case GameMode::Prime:
        Prime(playerChoice);
        break;
      case GameMode::EvenOdd:
        EvenOdd(playerChoice);
        break;
      case GameMode::clubs:
        Clubs(playerChoice);
        break;
      case GameMode::spades:
        Spades(playerChoice);
        break;
      case GameMode::hearts:
        Hearts(playerChoice);
        break;
      case GameMode::diamonds:
        Diamonds(playerChoice);
        break;
      case GameMode::NONE:
        break;
    }
  }
  // Must follow the judging: HigherLower needs the old face-up card, and the next draw avoids the
  // rank stored here.
  previousSelectedCard = SelectedCard;
  if (specialRound == kSpecialModeAnswers) {
    specialRound = 0;
    platform::log().info("change");
    // The deck hears this event itself through ChangeGameMode, which is where the mode is really
    // set.
    EventBroker::CallChangeGameMode(std::string(mode_keys::kHigherLower));
  }
}

// An unrecognised key leaves the current mode as it is.
void CardDeck::ChangeGameMode(const std::string& mode) {
  if (const auto selected = ModeFromKey(mode)) currentGameMode = *selected;
}

// Gives the label of the mode after the current one in a fixed cycle: Prime answers "Even OR Odd",
// and diamonds wraps round to "Higher OR Lower".
std::string CardDeck::ReturnMode() {
  switch (currentGameMode) {
    case GameMode::HigherLower:
      return "Red black";
    case GameMode::RedBlack:
      return "Prime";
    case GameMode::Prime:
      return "Even OR Odd";
    case GameMode::EvenOdd:
      return "clubs";
    case GameMode::clubs:
      return "spades";
    case GameMode::spades:
      return "hearts";
    case GameMode::hearts:
      return "diamonds";
    case GameMode::diamonds:
      return "Higher OR Lower";
    case GameMode::NONE:
      break;
  }
  return "torobche";
}

void CardDeck::Judge(bool right) {
  if (right) {
    ScoreUp();
  } else {
    EventBroker::CallPlayerWasWrong();
  }
}

// Both comparisons are strict, which is enough because ChooseRandom refuses a card of the face-up
// rank. With 7 face up and 10 drawn, higher is right and lower is wrong. Other answer text reaches
// neither Judge call, so nothing is scored.
void CardDeck::HigherLower(const std::string& higherLower) {
  if (higherLower == answers::kHigher) {
    Judge(SelectedCard->roleNumber > previousSelectedCard->roleNumber);
  } else if (higherLower == answers::kLower) {
    Judge(SelectedCard->roleNumber < previousSelectedCard->roleNumber);
  }
}

void CardDeck::RedBlack(const std::string& color) {
  // Compares the answer with the card's color as text, so card records must spell colors exactly
  // as the answer constants do.
  if (color == answers::kRed || color == answers::kBlack) Judge(SelectedCard->color == color);
}

void CardDeck::Prime(const std::string& yesNo) {
  if (yesNo == answers::kYes) {
    Judge(IsPrime(SelectedCard->roleNumber));
  } else if (yesNo == answers::kNo) {
    Judge(!IsPrime(SelectedCard->roleNumber));
  }
}

void CardDeck::EvenOdd(const std::string& evenOdd) {
  const bool odd = (SelectedCard->roleNumber & 1) == 1;
  if (evenOdd == answers::kEven) {
    Judge(!odd);
  } else if (evenOdd == answers::kOdd) {
    Judge(odd);
  }
}

void CardDeck::JudgeSuit(const std::string& yesNo, CardType::Type suit) {
  if (yesNo == answers::kYes) {
    Judge(SelectedCard->cardType == suit);
  } else if (yesNo == answers::kNo) {
    Judge(SelectedCard->cardType != suit);
  }
}

void CardDeck::Clubs(const std::string& yesNo) { JudgeSuit(yesNo, CardType::Type::Clubs); }
void CardDeck::Spades(const std::string& yesNo) { JudgeSuit(yesNo, CardType::Type::Spades); }
void CardDeck::Hearts(const std::string& yesNo) { JudgeSuit(yesNo, CardType::Type::Hearts); }
void CardDeck::Diamonds(const std::string& yesNo) { JudgeSuit(yesNo, CardType::Type::Diamonds); }

// Tries odd divisors up to the square root: 9 has limit 3 and fails on 9 % 3, while 7 has limit 2,
// so the loop body is skipped and it counts as prime. 1 is not prime, so "no" is the right answer
// for it.
bool CardDeck::IsPrime(int number) {
  if (number < 2) return false;
  if (number == 2) return true;
  if (number % 2 == 0) return false;
  // Single precision on purpose: the limit is the one the game has always used.
  const int limit = static_cast<int>(std::floor(std::sqrt(static_cast<float>(number))));
  for (int i = 3; i <= limit; i += 2) {
    if (number % i == 0) return false;
  }
  return true;
}

void CardDeck::ScoreUp() {
  EventBroker::CallPlaySound("right");
  EventBroker::CallScoreSet(1);
}
