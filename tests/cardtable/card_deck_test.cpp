// The deck through the real engine: opening deal, no-repeat draws, every judge, the return from
// special modes, where the cards are made, and decks that cannot deal.
#include "cardtable/card_deck.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/node.hpp"
#include "events/event_broker.hpp"
#include "platform/object.hpp"

namespace {

using platform::LogLevel;

// Everything the deck raises, in order, as short texts.
struct Traffic {
  // All events share this one list, so tests can check the order between different kinds of event.
  std::vector<std::string> lines;
  // Runs parallel to ids: the same index in both belongs to the same deal. The pointers refer to
  // cards owned by the fixture.
  std::vector<CardType*> dealt;
  std::vector<int> ids;

  void SetupCard(CardType& card, int id) {
    dealt.push_back(&card);
    ids.push_back(id);
    lines.push_back("SetupCard " + std::to_string(id));
  }
  void ScoreSet(int number) { lines.push_back("ScoreSet " + std::to_string(number)); }
  void PlayerWasWrong() { lines.push_back("PlayerWasWrong"); }
  void PlaySound(const std::string& name) { lines.push_back("PlaySound " + name); }
  void ChangeGameMode(const std::string& mode) { lines.push_back("ChangeGameMode " + mode); }

  // The broker keeps this object's address, so it must stay in place until unsubscribe(). Each
  // subscription here needs its match there.
  void subscribe() {
    EventBroker::SetupCard.Subscribe<&Traffic::SetupCard>(this);
    EventBroker::ScoreSet.Subscribe<&Traffic::ScoreSet>(this);
    EventBroker::PlayerWasWrong.Subscribe<&Traffic::PlayerWasWrong>(this);
    EventBroker::PlaySound.Subscribe<&Traffic::PlaySound>(this);
    EventBroker::ChangeGameMode.Subscribe<&Traffic::ChangeGameMode>(this);
  }
  void unsubscribe() {
    EventBroker::SetupCard.Unsubscribe<&Traffic::SetupCard>(this);
    EventBroker::ScoreSet.Unsubscribe<&Traffic::ScoreSet>(this);
    EventBroker::PlayerWasWrong.Unsubscribe<&Traffic::PlayerWasWrong>(this);
    EventBroker::PlaySound.Unsubscribe<&Traffic::PlaySound>(this);
    EventBroker::ChangeGameMode.Unsubscribe<&Traffic::ChangeGameMode>(this);
  }
  // Lines after the given count, for "what did this step raise".
  std::vector<std::string> since(std::size_t from) const {
    // The count must come from an earlier lines.size(). If nothing was raised since, the result is
    // empty.
    return {lines.begin() + static_cast<long>(from), lines.end()};
  }
};

struct CardSpec {
  CardType::Type suit;
  int rank;
};

// Builds a real engine with one scene and one deck, and records what the deck raises. Tests either
// play through the broker or set the deck's public fields to reach an exact situation.
class DeckTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The engine goes first, while the recorder and the cards its deck points to still exist.
    engine_.reset();
    traffic_.unsubscribe();
  }

  CardType& make_card(CardType::Type suit, int rank) {
    // A deque keeps references to its elements valid as it grows at the end. In a vector, later
    // cards could move the ones already handed out.
    CardType& card = cards_.emplace_back();
    card.cardType = suit;
    card.roleNumber = rank;
    // Every suit other than Diamonds and Hearts becomes black, which includes Joker and NONE.
    card.color = (suit == CardType::Type::Diamonds || suit == CardType::Type::Hearts) ? "red" : "black";
    card.cardName = std::to_string(rank);
    card.sprite.name = "face " + std::to_string(rank);
    return card;
  }

  // A full deck: four suits of ranks 1 to 13.
  std::vector<CardType*> standard_deck() {
    // Positions follow the suit order below, 13 to a suit: Clubs take 0 to 12, and the five of
    // Hearts is at 2 * 13 + 4 = 30.
    std::vector<CardType*> list;
    for (auto suit :
         {CardType::Type::Clubs, CardType::Type::Diamonds, CardType::Type::Hearts, CardType::Type::Spades}) {
      for (int rank = 1; rank <= 13; ++rank) list.push_back(&make_card(suit, rank));
    }
    return list;
  }

  // Makes the object the deck goes on.
  using PlaceDeck = std::function<platform::Object&(engine::SceneBuilder&)>;

  // Loads a scene with one deck object holding `list` (a top-level object unless `place_deck`
  // makes another); the deck deals its opening card.
  void start(std::vector<CardType*> list, std::uint32_t seed = 1, CardType* starting = nullptr,
             PlaceDeck place_deck = nullptr) {
    // Rank 0 matches no card of the standard deck, so this starting card rules out none of them.
    if (starting == nullptr) starting = &make_card(CardType::Type::NONE, 0);
    if (!place_deck) {
      place_deck = [](engine::SceneBuilder& scene) -> platform::Object& { return scene.add_object("Deck"); };
    }
    // Must happen before the scene loads, because the opening deal is raised during the load and
    // would otherwise be missed.
    traffic_.subscribe();
    engine::EngineOptions options;
    // A fixed seed makes the draws repeatable.
    options.seed = seed;
    engine_ = std::make_unique<engine::Engine>(options);
    // The list and the starting card are captured by value, so the builder does not depend on
    // start()'s parameters still being there when it runs.
    engine_->register_scene(3, [this, list, starting, place_deck](engine::SceneBuilder& scene) {
      platform::Object& object = place_deck(scene);
      deck_ = &object.add<CardDeck>();
      // Names every object made for a card, which lets the placement tests find them among the
      // scene's objects.
      deck_->card = [](platform::Object& root) { root.set_name("Card"); };
      deck_->cardDeck = list;
      // Set while the scene is being built, so the opening draw already has a rank to avoid.
      deck_->previousSelectedCard = starting;
    });
    // A failure here ends start() only. The calling test carries on.
    ASSERT_TRUE(engine_->load_scene(3));
  }

  // One answer and its judgement, as the buttons and the card object would raise them.
  void answer(const std::string& choice) {
    // The order matters: the choice stores the answer and deals the next card, and the check then
    // judges that card.
    EventBroker::CallPlayerMadeChoice(choice);
    EventBroker::CallCheckResult();
  }

  // Declared before the engine and so destroyed after it, since the deck holds pointers into this
  // container.
  std::deque<CardType> cards_;
  Traffic traffic_;
  std::unique_ptr<engine::Engine> engine_;
  // Owned by the scene. It dangles once engine_ is reset.
  CardDeck* deck_ = nullptr;
};

TEST_F(DeckTest, OpeningCardScoresZeroWhateverTheChoice) {
  start(standard_deck());
  // Written straight into the field, so no new card is dealt and the check meets the opening card
  // with an answer in place.
  deck_->playerChoice = "higher";
  const auto before = traffic_.lines.size();
  EventBroker::CallCheckResult();
  // No right or wrong is raised for the opening card, just the starting score.
  EXPECT_EQ(traffic_.since(before), (std::vector<std::string>{"ScoreSet 0"}));
  // The check judges without dealing, so the opening card is still the only one.
  ASSERT_EQ(traffic_.ids, (std::vector<int>{1}));
  EXPECT_EQ(deck_->round, 1);
  EXPECT_EQ(deck_->currentGameMode, GameMode::HigherLower);
}

TEST_F(DeckTest, OpeningCardAvoidsPositionZeroAndTheStartingRankOverManySeeds) {
  // Draws are random, so a single seed could miss the forbidden cards by luck. Two hundred seeds
  // make a broken exclusion very likely to show.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    // Allowed because the engine of the previous round is already gone, and with it the deck that
    // pointed to these cards.
    cards_.clear();
    // Assigning keeps the object's address and drops the recorded pointers to the cleared cards.
    traffic_ = {};
    std::vector<CardType*> list = standard_deck();
    CardType& starting = make_card(CardType::Type::NONE, 7);
    start(list, seed, &starting);
    ASSERT_EQ(traffic_.dealt.size(), 1U);
    EXPECT_NE(traffic_.dealt[0], list[0]) << "seed " << seed;
    EXPECT_NE(traffic_.dealt[0]->roleNumber, 7) << "seed " << seed;
    EXPECT_NE(deck_->previousSelected, 0);
    // TearDown runs once for the whole test, so each seed cleans up here. Otherwise the next
    // start() would subscribe the same recorder a second time.
    engine_.reset();
    traffic_.unsubscribe();
  }
}

TEST_F(DeckTest, ConsecutiveDealsNeverShareRankPositionOrRecord) {
  // The same record stands at two positions, so only the rank rule keeps it from coming twice.
  CardType& twice = make_card(CardType::Type::Hearts, 5);
  // Positions 0 and 2 hold the same record, and positions 1 and 4 share rank 2. With a 5 face up,
  // only positions 1, 3 and 4 may follow. With a 2 face up, only 0, 2 and 3 may.
  std::vector<CardType*> list{&twice, &make_card(CardType::Type::Clubs, 2), &twice,
                              &make_card(CardType::Type::Spades, 9), &make_card(CardType::Type::Diamonds, 2)};
  start(list, 42);
  // Judges the opening card first, so the loop contains ordinary turns.
  EventBroker::CallCheckResult();
  int last_position = deck_->previousSelected;
  // "red" and "yes" belong to other modes. Dealing has to go on after them as well.
  const char* choices[] = {"higher", "lower", "red", "yes"};
  for (int turn = 0; turn < 400; ++turn) {
    const CardType* face_up = deck_->SelectedCard;
    answer(choices[turn % 4]);
    const CardType* dealt = deck_->SelectedCard;
    ASSERT_NE(dealt, face_up);
    // The strictest of the three checks for this deck, as two different records can share a rank.
    ASSERT_NE(dealt->roleNumber, face_up->roleNumber);
    ASSERT_NE(deck_->previousSelected, last_position);
    last_position = deck_->previousSelected;
  }
  // Deal numbers run from 1 without gaps.
  for (std::size_t i = 0; i < traffic_.ids.size(); ++i) EXPECT_EQ(traffic_.ids[i], static_cast<int>(i) + 1);
}

// A situation for the judge: the card compared with, the card just dealt, the stored answer and
// what must come of it.
struct JudgeCase {
  const char* name;
  GameMode mode;
  CardSpec face_up;
  CardSpec dealt;
  const char* choice;
  const char* outcome;  // "right", "wrong" or "" for ignored
};

class JudgeTest : public DeckTest, public ::testing::WithParamInterface<JudgeCase> {};

// The state is written directly into the deck instead of being drawn, so each case judges exactly
// the two cards it names.
TEST_P(JudgeTest, JudgesTheStoredAnswer) {
  const JudgeCase& c = GetParam();
  start(standard_deck());
  // Gets the opening card's own result out of the way, since it does not depend on the answer.
  EventBroker::CallCheckResult();
  deck_->currentGameMode = c.mode;
  deck_->previousSelectedCard = &make_card(c.face_up.suit, c.face_up.rank);
  deck_->SelectedCard = &make_card(c.dealt.suit, c.dealt.rank);
  deck_->playerChoice = c.choice;
  // Past the opening round, so that the answer is judged.
  deck_->round = 2;

  const auto before = traffic_.lines.size();
  // Called directly, because a choice sent through the broker would deal a new card over the one
  // set above.
  deck_->DetermineResult();
  // Stays empty for an ignored answer, which must raise nothing at all.
  std::vector<std::string> expected;
  // The score is 1 because this is the first right answer after the opening's 0.
  if (std::string(c.outcome) == "right") expected = {"PlaySound right", "ScoreSet 1"};
  if (std::string(c.outcome) == "wrong") expected = {"PlayerWasWrong"};
  EXPECT_EQ(traffic_.since(before), expected);
  // Holds for wrong and ignored answers too, not just for right ones.
  EXPECT_EQ(deck_->previousSelectedCard, deck_->SelectedCard)
      << "the dealt card becomes the one compared with";
}

constexpr auto C = CardType::Type::Clubs;
constexpr auto D = CardType::Type::Diamonds;
constexpr auto H = CardType::Type::Hearts;
constexpr auto S = CardType::Type::Spades;
constexpr auto J = CardType::Type::Joker;

// Equal ranks lose both ways: 6 after 6 is neither higher nor lower. Apart from higher-or-lower,
// the dealt card alone decides, so even_right puts a 12 after a 3 to expose a judge that looks at
// the wrong card. Rank 1 is not prime and rank 2 is, while 9 is odd but divisible by 3. A Joker
// belongs to no suit, so "no" is right for it in clubs.
INSTANTIATE_TEST_SUITE_P(
    EveryJudge, JudgeTest,
    ::testing::Values(JudgeCase{"higher_right", GameMode::HigherLower, {C, 4}, {H, 9}, "higher", "right"},
                      JudgeCase{"higher_wrong", GameMode::HigherLower, {C, 9}, {H, 4}, "higher", "wrong"},
                      JudgeCase{"lower_right", GameMode::HigherLower, {C, 9}, {H, 4}, "lower", "right"},
                      JudgeCase{"lower_wrong", GameMode::HigherLower, {C, 4}, {H, 9}, "lower", "wrong"},
                      JudgeCase{
                          "equal_higher_wrong", GameMode::HigherLower, {C, 6}, {H, 6}, "higher", "wrong"},
                      JudgeCase{"equal_lower_wrong", GameMode::HigherLower, {C, 6}, {H, 6}, "lower", "wrong"},
                      JudgeCase{"higherlower_ignores_red", GameMode::HigherLower, {C, 4}, {H, 9}, "red", ""},
                      JudgeCase{"red_right", GameMode::RedBlack, {C, 4}, {H, 9}, "red", "right"},
                      JudgeCase{"red_wrong", GameMode::RedBlack, {C, 4}, {S, 9}, "red", "wrong"},
                      JudgeCase{"black_right", GameMode::RedBlack, {C, 4}, {C, 9}, "black", "right"},
                      JudgeCase{"black_wrong", GameMode::RedBlack, {C, 4}, {D, 9}, "black", "wrong"},
                      JudgeCase{"redblack_ignores_higher", GameMode::RedBlack, {C, 4}, {D, 9}, "higher", ""},
                      JudgeCase{"prime_yes_right", GameMode::Prime, {C, 4}, {D, 7}, "yes", "right"},
                      JudgeCase{"prime_yes_wrong", GameMode::Prime, {C, 4}, {D, 9}, "yes", "wrong"},
                      JudgeCase{"prime_no_right", GameMode::Prime, {C, 4}, {D, 1}, "no", "right"},
                      JudgeCase{"prime_no_wrong", GameMode::Prime, {C, 4}, {D, 2}, "no", "wrong"},
                      JudgeCase{"prime_ignores_even", GameMode::Prime, {C, 4}, {D, 2}, "even", ""},
                      JudgeCase{"even_right", GameMode::EvenOdd, {C, 3}, {D, 12}, "even", "right"},
                      JudgeCase{"even_wrong", GameMode::EvenOdd, {C, 4}, {D, 13}, "even", "wrong"},
                      JudgeCase{"odd_right", GameMode::EvenOdd, {C, 4}, {D, 13}, "odd", "right"},
                      JudgeCase{"odd_wrong", GameMode::EvenOdd, {C, 3}, {D, 12}, "odd", "wrong"},
                      JudgeCase{"evenodd_ignores_yes", GameMode::EvenOdd, {C, 3}, {D, 12}, "yes", ""},
                      JudgeCase{"clubs_yes_right", GameMode::clubs, {H, 3}, {C, 12}, "yes", "right"},
                      JudgeCase{"clubs_yes_wrong", GameMode::clubs, {H, 3}, {S, 12}, "yes", "wrong"},
                      JudgeCase{"clubs_no_right", GameMode::clubs, {H, 3}, {D, 12}, "no", "right"},
                      JudgeCase{"clubs_no_wrong", GameMode::clubs, {H, 3}, {C, 12}, "no", "wrong"},
                      JudgeCase{"spades_yes_right", GameMode::spades, {H, 3}, {S, 12}, "yes", "right"},
                      JudgeCase{"spades_no_wrong", GameMode::spades, {H, 3}, {S, 12}, "no", "wrong"},
                      JudgeCase{"hearts_yes_right", GameMode::hearts, {C, 3}, {H, 12}, "yes", "right"},
                      JudgeCase{"hearts_yes_wrong", GameMode::hearts, {C, 3}, {D, 12}, "yes", "wrong"},
                      JudgeCase{"diamonds_yes_right", GameMode::diamonds, {C, 3}, {D, 12}, "yes", "right"},
                      JudgeCase{"diamonds_no_right", GameMode::diamonds, {C, 3}, {H, 12}, "no", "right"},
                      JudgeCase{"suit_ignores_odd", GameMode::diamonds, {C, 3}, {D, 12}, "odd", ""},
                      JudgeCase{"joker_is_no_suit", GameMode::clubs, {C, 3}, {J, 12}, "no", "right"},
                      JudgeCase{"none_judges_nothing", GameMode::NONE, {C, 3}, {D, 12}, "yes", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DeckTest, RedIsMatchedExactly) {
  start(standard_deck());
  EventBroker::CallCheckResult();
  CardType& odd_case = make_card(CardType::Type::Hearts, 3);
  // The suit is still Hearts, so this shows that the judge compares the colour text, including its
  // case, and does not look at the suit.
  odd_case.color = "Red";
  deck_->currentGameMode = GameMode::RedBlack;
  deck_->SelectedCard = &odd_case;
  deck_->playerChoice = "red";
  deck_->round = 2;
  const auto before = traffic_.lines.size();
  deck_->DetermineResult();
  EXPECT_EQ(traffic_.since(before), (std::vector<std::string>{"PlayerWasWrong"}));
}

TEST(IsPrime, SingleSquareRootLimit) {
  // The squares 4, 9, 25, 49 and 121 catch a search that stops just before the square root: 25 has
  // no divisor but 5 between 1 and itself. For 2147483647 the root lies between 46340 and 46341,
  // and 46341 squared no longer fits in an int, so a loop that multiplies its divisor must not
  // overflow. Numbers below 2 are not prime.
  struct Case {
    int number;
    bool prime;
  } cases[] = {{-7, false}, {0, false},   {1, false},   {2, true},         {3, true},
               {4, false},  {9, false},   {13, true},   {25, false},       {49, false},
               {97, true},  {121, false}, {7919, true}, {2147483647, true}};
  for (const Case& c : cases) EXPECT_EQ(CardDeck::IsPrime(c.number), c.prime) << c.number;
}

TEST_F(DeckTest, ThreeSpecialAnswersReturnToHigherLower) {
  start(standard_deck(), 5);
  EventBroker::CallCheckResult();
  // Sent as the key "redblack", the form the deck accepts. Display names are not accepted.
  EventBroker::CallChangeGameMode("redblack");
  ASSERT_EQ(deck_->currentGameMode, GameMode::RedBlack);

  for (int turn = 1; turn <= 3; ++turn) {
    EventBroker::CallPlayerMadeChoice("red");
    // The count goes up with the choice, before the card is judged.
    EXPECT_EQ(deck_->specialRound, turn);
    // Taken after the choice, so the deal it raised is not among the lines checked.
    const auto before = traffic_.lines.size();
    // Cleared on each turn, so a "change" entry found below belongs to this check.
    engine_->log().clear();
    EventBroker::CallCheckResult();
    const auto raised = traffic_.since(before);
    // Judged as red-or-black: the card's colour decides.
    const bool red = deck_->previousSelectedCard->color == "red";
    // A right answer raises its sound before the score, so the first line is enough to tell the
    // outcome.
    EXPECT_EQ(raised.front(), red ? "PlaySound right" : "PlayerWasWrong");
    if (turn < 3) {
      EXPECT_EQ(deck_->currentGameMode, GameMode::RedBlack);
      EXPECT_FALSE(engine_->log().contains(LogLevel::Info, "change"));
    } else {
      // The third answer is still judged by the old mode's rule. The return to higher-or-lower is
      // raised last.
      EXPECT_EQ(raised.back(), "ChangeGameMode higherlower");
      EXPECT_TRUE(engine_->log().contains(LogLevel::Info, "change"));
      EXPECT_EQ(deck_->currentGameMode, GameMode::HigherLower);
      // Starts from zero again, so the next special mode gets its full three answers.
      EXPECT_EQ(deck_->specialRound, 0);
    }
  }
  // Answers in higher-or-lower do not count.
  answer("higher");
  answer("lower");
  EXPECT_EQ(deck_->specialRound, 0);
}

TEST_F(DeckTest, ModeChangeKeepsTheSpecialCount) {
  start(standard_deck(), 9);
  EventBroker::CallCheckResult();
  EventBroker::CallChangeGameMode("redblack");
  answer("red");
  answer("black");
  ASSERT_EQ(deck_->specialRound, 2);
  // Switching from one special mode to another does not restart the count. With two answers
  // already given, the next one is the third.
  EventBroker::CallChangeGameMode("prime");
  EXPECT_EQ(deck_->specialRound, 2);

  EventBroker::CallPlayerMadeChoice("yes");
  const auto before = traffic_.lines.size();
  EventBroker::CallCheckResult();
  const auto raised = traffic_.since(before);
  const bool prime = CardDeck::IsPrime(deck_->previousSelectedCard->roleNumber);
  EXPECT_EQ(raised.front(), prime ? "PlaySound right" : "PlayerWasWrong") << "judged as prime";
  // A single answer in prime is enough to go back, because the two given in red-or-black still
  // count.
  EXPECT_EQ(raised.back(), "ChangeGameMode higherlower");
  EXPECT_EQ(deck_->currentGameMode, GameMode::HigherLower);
}

TEST_F(DeckTest, ForeignAnswerIsCountedButNotJudged) {
  start(standard_deck(), 3);
  EventBroker::CallCheckResult();
  EventBroker::CallChangeGameMode("evenodd");
  // "higher" means nothing in even-or-odd, but the card is dealt all the same.
  EventBroker::CallPlayerMadeChoice("higher");
  const auto before = traffic_.lines.size();
  EventBroker::CallCheckResult();
  EXPECT_TRUE(traffic_.since(before).empty());
  // An ignored answer still uses up one of the three special turns.
  EXPECT_EQ(deck_->specialRound, 1);
  // The opening made it 1 and this turn makes it 2, even though nothing was judged.
  EXPECT_EQ(deck_->round, 2);
  EXPECT_EQ(deck_->previousSelectedCard, deck_->SelectedCard);
}

TEST_F(DeckTest, UnknownModeKeysChangeNothing) {
  start(standard_deck());
  // Keys must match exactly: other capitals, the display text, an empty key and a trailing space
  // are all turned down.
  for (const char* key : {"RedBlack", "HigherLower", "Higher OR Lower", "", "prime "}) {
    EventBroker::CallChangeGameMode(key);
    EXPECT_EQ(deck_->currentGameMode, GameMode::HigherLower) << key;
  }
}

TEST_F(DeckTest, ReturnModeNamesTheFollowingMode) {
  start(standard_deck());
  // Each mode answers with the name of the one after it, and diamonds leads back to the start.
  // NONE is outside the cycle and has its own text. The spelling and capitals are part of what is
  // checked.
  const std::pair<GameMode, const char*> table[] = {
      {GameMode::HigherLower, "Red black"}, {GameMode::RedBlack, "Prime"},
      {GameMode::Prime, "Even OR Odd"},     {GameMode::EvenOdd, "clubs"},
      {GameMode::clubs, "spades"},          {GameMode::spades, "hearts"},
      {GameMode::hearts, "diamonds"},       {GameMode::diamonds, "Higher OR Lower"},
      {GameMode::NONE, "torobche"}};
  for (const auto& [mode, text] : table) {
    deck_->currentGameMode = mode;
    EXPECT_EQ(EventBroker::CallTellMeTheMode(), text);
  }
}

TEST_F(DeckTest, LifecycleSoundsAndUnsubscribesWhenDisabled) {
  start(standard_deck());
  EXPECT_EQ(traffic_.lines.front(), "SetupCard 1");
  // The sound is looked for anywhere in the list after one frame, so the test does not fix its
  // exact place in the order.
  engine_->step(1.0F / 60.0F);
  EXPECT_NE(std::find(traffic_.lines.begin(), traffic_.lines.end(), "PlaySound game"), traffic_.lines.end());
  deck_->object().set_active(false);
  // Counted after the deck is disabled, so anything raised by disabling it is left out.
  const auto before = traffic_.lines.size();
  EventBroker::CallPlayerMadeChoice("higher");
  EventBroker::CallCheckResult();
  EXPECT_TRUE(traffic_.since(before).empty());
  // A single space is what the call gives when the deck no longer answers it.
  EXPECT_EQ(EventBroker::CallTellMeTheMode(), " ");
}

TEST_F(DeckTest, DrawnCardObjectsAreMadeAtTheDeck) {
  start(standard_deck());
  answer("higher");
  int cards = 0;
  // Only top-level objects are counted, so the cards must not be made as children of the deck.
  for (const engine::Node* top : engine_->objects().roots()) cards += top->name() == "Card" ? 1 : 0;
  // One for the opening deal and one for the answer.
  EXPECT_EQ(cards, 2);
}

// A place for the deck. The table's position and turn have no effect when the deck is a top-level
// object.
struct DeckPlace {
  const char* name;
  bool under_table;  // the deck a child of a table object, else a top-level object
  platform::Vec3 table_at;
  float table_turn;
  platform::Vec3 deck_at;  // the deck's local position
};

void PrintTo(const DeckPlace& place, std::ostream* out) { *out << place.name; }

class DeckPlaceTest : public DeckTest, public ::testing::WithParamInterface<DeckPlace> {};

TEST_P(DeckPlaceTest, CardsAreMadeWhereTheDeckStandsInTheScene) {
  const DeckPlace& place = GetParam();
  start(standard_deck(), 1, nullptr, [&place](engine::SceneBuilder& scene) -> platform::Object& {
    platform::Object* deck = nullptr;
    if (place.under_table) {
      platform::Object& table = scene.add_object("Table");
      table.set_local_position(place.table_at);
      table.set_local_rotation(place.table_turn);
      deck = &table.add_child("Deck");
    } else {
      deck = &scene.add_object("Deck");
    }
    // This position is relative to the parent, so it equals the place in the scene only for a
    // top-level deck.
    deck->set_local_position(place.deck_at);
    return *deck;
  });
  answer("higher");
  // The cast is unchecked and relies on the engine's scene objects being nodes.
  const platform::Vec3 in_scene = static_cast<const engine::Node&>(deck_->object()).world_position();
  if (place.under_table) {
    // If both positions were equal, the case could not tell a card made at the local position from
    // one made at the right place.
    ASSERT_NE(in_scene, place.deck_at) << "the case must move the deck in the scene";
  }

  std::vector<platform::Vec3> made;
  for (const engine::Node* top : engine_->objects().roots()) {
    if (top->name() == "Card") made.push_back(top->world_position());
  }
  ASSERT_EQ(made.size(), 2U);
  for (const platform::Vec3& at : made) {
    // A small tolerance, because turning a position involves rounding.
    EXPECT_NEAR(at.x, in_scene.x, 1e-3);
    EXPECT_NEAR(at.y, in_scene.y, 1e-3);
    EXPECT_NEAR(at.z, in_scene.z, 1e-3);
  }
}

// With the table only moved, the offsets add up: 200 + 30, 120 - 50 and 1 + 2 put the deck at 230,
// 70, 3. The turned table also rotates the deck's offset, so plain addition would give the wrong
// place there.
INSTANTIATE_TEST_SUITE_P(
    Places, DeckPlaceTest,
    ::testing::Values(
        DeckPlace{"top_level", false, {}, 0.0F, {30.0F, -50.0F, 2.0F}},
        DeckPlace{"under_a_moved_table", true, {200.0F, 120.0F, 1.0F}, 0.0F, {30.0F, -50.0F, 2.0F}},
        DeckPlace{"under_a_moved_turned_table", true, {200.0F, 120.0F, 0.0F}, 90.0F, {30.0F, -50.0F, 0.0F}}),
    [](const auto& test) { return std::string(test.param.name); });

struct BadDeck {
  const char* name;
  std::vector<int> ranks;
};

class BadDeckTest : public DeckTest, public ::testing::WithParamInterface<BadDeck> {};

// The scene itself still loads. The deck reports the problem in the log instead of failing the
// load.
TEST_P(BadDeckTest, DealsNothingAndSaysWhy) {
  std::vector<CardType*> list;
  for (int rank : GetParam().ranks) list.push_back(&make_card(CardType::Type::Clubs, rank));
  start(list);
  EXPECT_TRUE(traffic_.dealt.empty());
  EXPECT_TRUE(engine_->log().contains(LogLevel::Error, "deck cannot deal"));
  // The game goes on running frames.
  engine_->run_frames(3, 1.0F / 60.0F);
}

// The single card sits at position 0, which the opening skips. The four fives are separate
// records, but none could follow another without repeating the rank.
INSTANTIATE_TEST_SUITE_P(CannotDeal, BadDeckTest,
                         ::testing::Values(BadDeck{"empty", {}}, BadDeck{"one_card", {5}},
                                           BadDeck{"single_rank", {5, 5, 5, 5}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DeckTest, OpeningDrawWithNoEligibleCardDealsNothing) {
  // Two ranks, but the only card of the other rank sits at position 0, which the opening skips.
  CardType& starting = make_card(CardType::Type::NONE, 8);
  // The 3 is ruled out by its position and the 8 by matching the starting card's rank, so no card
  // is left. Unlike the decks above, this one does hold two ranks.
  start({&make_card(CardType::Type::Clubs, 3), &make_card(CardType::Type::Clubs, 8)}, 1, &starting);
  EXPECT_TRUE(traffic_.dealt.empty());
  EXPECT_TRUE(engine_->log().contains(LogLevel::Error, "deck cannot deal"));
}

}  // namespace
