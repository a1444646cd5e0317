/*
 * Plays a CardDeck by a fixed rule and prints what happens. For each run a fresh DemoPlayer
 * subscribes to the broker, the deck's scene is loaded again, and answers go out through the
 * broker with one engine step per round. Outcomes come back only through the player's subscribed
 * methods, and the run ends once wrong_ is set or the rounds are used up.
 */
#include "deck_demo.hpp"

#include <cstdio>
#include <string>

#include "cardtable/card_deck.hpp"
#include "engine/engine.hpp"
#include "events/event_broker.hpp"
#include "platform/object.hpp"
#include "scenes/card_assets.hpp"

namespace nextcard_app {
namespace {

// Plays by a simple rule: higher when the face-up rank is low, lower otherwise.
class DemoPlayer {
 public:
  void SetupCard(CardType& card, int id) { std::printf("  deal %d: %s\n", id, card.cardName.c_str()); }
  void ScoreSet(int number) {
    // A score of zero is neither counted nor printed as a right answer.
    if (number == 0) return;
    score_ += number;
    std::printf("    right, score %d\n", score_);
  }
  void PlayerWasWrong() {
    wrong_ = true;
    std::printf("    wrong, run over with score %d\n", score_);
  }

  int score_ = 0;
  bool wrong_ = false;
};

}  // namespace

int run_deck_demo(const DemoOptions& options) {
  engine::EngineOptions engine_options;
  engine_options.seed = options.seed;
  engine::Engine engine(engine_options);
  // Set by the scene builder below, so it is null until that has run.
  CardDeck* deck = nullptr;
  engine.register_scene(3, [&deck](engine::SceneBuilder& scene) {
    platform::Object& object = scene.add_object("Deck");
    deck = &object.add<CardDeck>();
    deck->card = [](platform::Object& root) { root.set_name("Card"); };
    deck->cardDeck = scenes::card_assets().deck_list();
    deck->previousSelectedCard = &scenes::card_assets().starting_card;
  });

  for (int run = 1; run <= options.runs; ++run) {
    DemoPlayer player;
    // Subscribed before the scene loads, so that nothing raised during loading is missed.
    EventBroker::SetupCard.Subscribe<&DemoPlayer::SetupCard>(&player);
    EventBroker::ScoreSet.Subscribe<&DemoPlayer::ScoreSet>(&player);
    EventBroker::PlayerWasWrong.Subscribe<&DemoPlayer::PlayerWasWrong>(&player);
    std::printf("run %d\n", run);
    engine.load_scene(3);
    EventBroker::CallCheckResult();
    for (int round = 0; round < options.rounds && !player.wrong_ && deck != nullptr; ++round) {
      // A rank of 7 still answers higher; 8 answers lower.
      const std::string choice = deck->SelectedCard->roleNumber <= 7 ? "higher" : "lower";
      std::printf("    answer %s\n", choice.c_str());
      EventBroker::CallPlayerMadeChoice(choice);
      EventBroker::CallCheckResult();
      engine.step(1.0F / 60.0F);
    }
    // The player dies at the end of this pass, so the broker must drop its address before the next
    // run.
    EventBroker::SetupCard.Unsubscribe<&DemoPlayer::SetupCard>(&player);
    EventBroker::ScoreSet.Unsubscribe<&DemoPlayer::ScoreSet>(&player);
    EventBroker::PlayerWasWrong.Unsubscribe<&DemoPlayer::PlayerWasWrong>(&player);
  }
  return 0;
}

}  // namespace nextcard_app
