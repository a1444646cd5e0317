// The dealt card objects, the archive row and the celebration effects' destroyer, on the real
// engine: setup of the newest card only, the judgement round trip, the hold-back rule for showing
// the answer buttons, the archive shift, and the effect's timing.
#include "cardtable/card.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cardtable/card_archive.hpp"
#include "cardtable/card_deck.hpp"
#include "cardtable/effect_destroyer.hpp"
#include "cardtable/game_menu.hpp"
#include "platform/animation.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace {

using platform::LogLevel;
using scene_test::FaceOf;
using scene_test::kFrame;
using Lines = std::vector<std::string>;

// The returned builder holds its own copy of the name, so it can be kept and run for later deals,
// as the deck does in the round trip test. It wires the renderer and animator into the card by
// hand; a card built without them takes the logging paths checked further down.
platform::Template CardTemplate(std::string name = "Card") {
  return [name](platform::Object& root) {
    root.set_name(name);
    auto& mesh = scene_test::AddCardMesh(root);
    auto& animator = root.add<platform::Animator>();
    auto& card = root.add<Card>();
    card.meshRenderer = &mesh;
    card.animator = &animator;
  };
}

// Base for all the suites here. It owns the card records and offers a deal in two steps,
// instantiate and then setup. Calls such as CheckResult or Die are made by name, because no
// animation clip in these scenes makes them for the card.
class CardTest : public scene_test::SceneTest {
 protected:
  // Returns a reference that stays good for the whole test, so callers can compare a card's
  // cardType with the record's address. Rank and suit only matter where cards are judged against
  // each other, hence the defaults.
  CardType& record(const std::string& name, int rank = 5, CardType::Type suit = CardType::Type::Clubs) {
    CardType& card = records_.emplace_back();
    card.cardName = name;
    card.cardType = suit;
    card.roleNumber = rank;
    // Hearts and Diamonds give "red". Every other value gives "black", including the NONE suit of
    // the starting record.
    card.color = (suit == CardType::Type::Hearts || suit == CardType::Type::Diamonds) ? "red" : "black";
    card.sprite.name = "face " + name;
    return card;
  }

  void empty_scene() {
    load([](engine::SceneBuilder& scene) { scene.add_object("Table"); });
  }

  // A card object as the deck makes it, then its setup raised as the deck raises it.
  Card& deal(CardType& card, int id) {
    platform::Object& object =
        engine->objects().instantiate(CardTemplate("Card " + card.cardName), {}, nullptr);
    // The object must exist before this call: setup goes to the newest card that has none yet. It
    // also writes the id into the record, so dealing one record twice would overwrite its first
    // number.
    EventBroker::CallSetupCard(card, id);
    return *object.get<Card>();
  }

  // What the card's animation does at its moments: call an operation by name.
  static void animate(Card& card, const char* operation) {
    // A failed ASSERT leaves only this helper, not the calling test. The check makes sure the
    // operation name was found on the object, so a misspelt name cannot pass as "nothing
    // happened".
    ASSERT_TRUE(platform::call_on_object(card, operation));
  }

  // A deque, not a vector, because cards and decks keep pointers to these records. Adding at the
  // end of a deque leaves references to earlier elements valid, while a growing vector would move
  // them.
  std::deque<CardType> records_;
};

// Each deal raises the same broker event with the older cards still in the scene. If a card kept
// listening after its own setup, the last deal would put "face C" on all three.
TEST_F(CardTest, OnlyTheNewestCardTakesTheSetup) {
  empty_scene();
  CardType& a = record("A");
  CardType& b = record("B");
  CardType& c = record("C");
  Card& first = deal(a, 1);
  Card& second = deal(b, 2);
  Card& third = deal(c, 3);

  EXPECT_EQ(first.cardType, &a);
  EXPECT_EQ(second.cardType, &b);
  EXPECT_EQ(third.cardType, &c);
  EXPECT_EQ(FaceOf(*first.meshRenderer), "face A");
  EXPECT_EQ(FaceOf(*second.meshRenderer), "face B");
  EXPECT_EQ(FaceOf(*third.meshRenderer), "face C");
  // The deal number lands in the shared record.
  EXPECT_EQ(a.id, 1);
  EXPECT_EQ(b.id, 2);
  EXPECT_EQ(c.id, 3);

  // A setup with no new card object reaches none of the old ones.
  CardType& d = record("D");
  EventBroker::CallSetupCard(d, 4);
  EXPECT_EQ(third.cardType, &c);
  EXPECT_EQ(FaceOf(*third.meshRenderer), "face C");
}

// One accepted judgement: the score that is raised and whether the card should then count as the
// opening one. Score 0 marks the opening card, score 1 an ordinary correct answer.
struct AcceptCase {
  const char* name;
  int score;
  bool first_card;
};

class CardAcceptTest : public CardTest, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(CardAcceptTest, AcceptedCardGoesOnAndStopsListening) {
  empty_scene();
  Card& card = deal(record("A"), 1);
  EventBroker::CallScoreSet(GetParam().score);
  EXPECT_EQ(card.firstCard, GetParam().first_card);
  EXPECT_TRUE(card.animator->get_bool("okToGo"));

  // A later outcome belongs to a later card.
  EventBroker::CallPlayerWasWrong();
  // In the correct_answer case this 0 would turn firstCard from false to true if the card still
  // listened. In the opening_card case the flag is true already, so there only the "wrong" flag
  // can show a leftover handler.
  EventBroker::CallScoreSet(0);
  EXPECT_FALSE(card.animator->get_bool("wrong"));
  EXPECT_EQ(card.firstCard, GetParam().first_card);
}

INSTANTIATE_TEST_SUITE_P(Scores, CardAcceptTest,
                         ::testing::Values(AcceptCase{"opening_card", 0, true},
                                           AcceptCase{"correct_answer", 1, false}),
                         scene_test::CaseName());

// A wrong answer, unlike an accepted one, must leave the card subscribed to ScoreSet. Dropping
// both handlers at the first outcome would break the later switch to okToGo.
TEST_F(CardTest, WrongCardStillTakesALaterPoint) {
  empty_scene();
  Card& card = deal(record("A"), 2);
  EventBroker::CallPlayerWasWrong();
  EXPECT_TRUE(card.animator->get_bool("wrong"));
  EXPECT_FALSE(card.animator->get_bool("okToGo"));
  // A shield turns the wrong answer into a point: the card shows that too.
  EventBroker::CallScoreSet(1);
  EXPECT_TRUE(card.animator->get_bool("okToGo"));
  EXPECT_FALSE(card.firstCard);
}

// The order of the two lines matters: judgement is asked for first, then the number is reported.
// Ids 1, 2 and 9 give DestroyCard 0, 1 and 8. No menu is in the scene, so no score or wrong answer
// appears between them.
TEST_F(CardTest, CheckResultAsksForJudgementThenReportsDealNumberMinusOne) {
  empty_scene();
  for (const int id : {1, 2, 9}) {
    Card& card = deal(record("card" + std::to_string(id)), id);
    const auto mark = traffic.mark();
    animate(card, "CheckResult");
    EXPECT_EQ(traffic.since(mark), (Lines{"CheckResult", "DestroyCard " + std::to_string(id - 1)})) << id;
  }
}

// The two flags are the joker and effect holds, in that order. The card passes false for both, so
// its own hiding does not block the EnableButtons call that follows later in its animation.
TEST_F(CardTest, DisableButtonsOnlyHides) {
  empty_scene();
  Card& card = deal(record("A"), 1);
  const auto mark = traffic.mark();
  animate(card, "DisableButtons");
  EXPECT_EQ(traffic.since(mark), (Lines{"DisableButtons false false"}));
}

// The two flags handed to CallDisableButtons, and whether the card's later request to show the
// buttons should be refused. Either flag alone is enough to refuse.
struct HoldCase {
  const char* name;
  bool joker;
  bool effect;
  bool refused;
};

class CardEnableTest : public CardTest, public ::testing::WithParamInterface<HoldCase> {};

// The card asks the real answer buttons whether they are held back before showing them.
TEST_P(CardEnableTest, ShowsTheButtonsUnlessHeldBack) {
  const HoldCase& c = GetParam();
  // Filled in by the scene builder through the reference capture, so it may only be used after
  // load has run.
  PlayButtons* buttons = nullptr;
  load([&](engine::SceneBuilder& scene) {
    buttons = &scene_test::AddAnswerButtons(scene.add_object("Buttons"));
  });
  Card& card = deal(record("A"), 1);
  EventBroker::CallDisableButtons(c.joker, c.effect);
  // Checks the starting point: the buttons must be hidden already, or the refused cases would
  // prove nothing and the allowed case could pass without the card doing anything.
  ASSERT_EQ(scene_test::ShownButtons(buttons->object()), Lines{});

  const auto mark = traffic.mark();
  animate(card, "EnableButtons");
  if (c.refused) {
    // A refusal happens before the event is raised. The traffic stays empty, so no other listener
    // is told that play is open.
    EXPECT_EQ(traffic.since(mark), Lines{});
    EXPECT_EQ(scene_test::ShownButtons(buttons->object()), Lines{});
  } else {
    EXPECT_EQ(traffic.since(mark), (Lines{"EnableButtons 0"}));
    EXPECT_EQ(scene_test::ShownButtons(buttons->object()), (Lines{"higher", "lower"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Holds, CardEnableTest,
                         ::testing::Values(HoldCase{"card_on_its_way", false, false, false},
                                           HoldCase{"joker_offer", true, false, true},
                                           HoldCase{"celebration_effect", false, true, true},
                                           HoldCase{"both", true, true, true}),
                         scene_test::CaseName());

// There are no answer buttons in this scene, so nobody replies to the question about a hold. No
// reply has to count as "not held back", or the card would never raise EnableButtons.
TEST_F(CardTest, EnableButtonsWithNobodyAnsweringReenables) {
  empty_scene();
  Card& card = deal(record("A"), 1);
  const auto mark = traffic.mark();
  animate(card, "EnableButtons");
  EXPECT_EQ(traffic.since(mark), (Lines{"EnableButtons 0"}));
}

TEST_F(CardTest, DieRetiresTheFaceAndTheCardLeavesTheBroker) {
  empty_scene();
  CardType& a = record("A");
  Card& card = deal(a, 1);
  const auto mark = traffic.mark();
  animate(card, "Die");
  EXPECT_EQ(traffic.since(mark), (Lines{"EnterCardToArchive face A"}));
  // The object is looked up only after a frame has run, since its removal need not be complete
  // when Die returns.
  frames(1);
  EXPECT_EQ(engine->objects().find("Card A"), nullptr);
  // Raising what a card listens to must not reach the destroyed one.
  EventBroker::CallScoreSet(1);
  EventBroker::CallPlayerWasWrong();
  EventBroker::CallDeActivateCard();
  EventBroker::CallSetupCard(record("B"), 2);
  // Only the recorder is left on the events a card listens to.
  EXPECT_EQ(EventBroker::ScoreSet.Handlers().size(), 1U);
  EXPECT_EQ(EventBroker::PlayerWasWrong.Handlers().size(), 1U);
  EXPECT_EQ(EventBroker::SetupCard.Handlers().size(), 1U);
  // The recorder does not subscribe to this event, so the list must be empty here, where the other
  // three keep one handler.
  EXPECT_TRUE(EventBroker::DeActivateCard.Handlers().empty());
}

// Deactivating clears the card's record and hides its object, yet operations called by name still
// arrive. Each of them therefore has to cope with a null cardType.
TEST_F(CardTest, DeActivatedCardHidesAndLaterCallsLogInsteadOfCrashing) {
  empty_scene();
  Card& card = deal(record("A"), 3);
  EventBroker::CallDeActivateCard();
  EXPECT_EQ(card.cardType, nullptr);
  EXPECT_FALSE(card.object().active_self());

  const auto mark = traffic.mark();
  animate(card, "CheckResult");
  animate(card, "Die");
  // The judgement is still asked for; nothing is reported about a card that is not there.
  EXPECT_EQ(traffic.since(mark), (Lines{"CheckResult"}));
  EXPECT_TRUE(logged(LogLevel::Error, "asks for its result but shows no card"));
  EXPECT_TRUE(logged(LogLevel::Error, "nothing goes to the archive"));
  frames(1);
  // Die still removes the object when there is no face to hand over; only the archive step is
  // skipped.
  EXPECT_EQ(engine->objects().find("Card A"), nullptr);
}

TEST_F(CardTest, CardWithoutRendererOrAnimatorLogsAndStillPlays) {
  empty_scene();
  CardType& a = record("A");
  // Built without CardTemplate so that both pointers on the card stay unset. Setup must still
  // store the record and number, and the score must still be handled, with an error logged in
  // place of the missing part.
  platform::Object& object = engine->objects().instantiate(
      [](platform::Object& root) {
        root.set_name("Bare card");
        root.add<Card>();
      },
      {}, nullptr);
  EventBroker::CallSetupCard(a, 4);
  Card& card = *object.get<Card>();
  EXPECT_EQ(card.cardType, &a);
  EXPECT_EQ(a.id, 4);
  EXPECT_TRUE(logged(LogLevel::Error, "no mesh renderer"));
  EventBroker::CallScoreSet(1);
  EXPECT_TRUE(logged(LogLevel::Error, "no animator"));
  // It stopped listening all the same.
  EventBroker::CallSetupCard(record("B"), 5);
  EXPECT_EQ(card.cardType, &a);
}

TEST_F(CardTest, OneAnswerRoundTripThroughDeckButtonsAndArchive) {
  std::vector<CardType*> deck;
  // Two suits of thirteen ranks make 26 records. Each rank occurs twice, so a second card equal in
  // rank to the first is possible.
  for (int rank = 1; rank <= 13; ++rank) {
    deck.push_back(&record("C" + std::to_string(rank), rank, CardType::Type::Clubs));
    deck.push_back(&record("H" + std::to_string(rank), rank, CardType::Type::Hearts));
  }
  // Rank 0 lies below every rank in the deck, so this placeholder cannot be mistaken for a dealt
  // card.
  CardType& starting = record("start", 0, CardType::Type::NONE);
  PlayButtons* buttons = nullptr;
  CardArchive* archive = nullptr;
  load([&](engine::SceneBuilder& scene) {
    buttons = &scene_test::AddAnswerButtons(scene.add_object("Buttons"));
    platform::Object& row = scene.add_object("Archive");
    archive = &row.add<CardArchive>();
    for (int i = 0; i < 3; ++i) {
      platform::Object& display = row.add_child("Display " + std::to_string(i));
      scene_test::AddCardMesh(display);
      archive->archiveDisplay.push_back(&display);
      archive->archive.push_back(platform::Sprite{"blank " + std::to_string(i)});
    }
    scene.add_object("Menu").add<GameMenu>();
    auto& deck_component = scene.add_object("Deck").add<CardDeck>();
    // Every card the deck makes carries the default name "Card". With two on the table a name no
    // longer tells them apart, so the second one is found below by excluding the first object.
    deck_component.card = CardTemplate();
    deck_component.cardDeck = deck;
    deck_component.previousSelectedCard = &starting;
  });
  // The menu hid the buttons; the deck dealt the opening card onto a fresh card object.
  EXPECT_EQ(scene_test::ShownButtons(buttons->object()), Lines{});
  platform::Object* opening_object = engine->objects().find("Card");
  ASSERT_NE(opening_object, nullptr);
  Card& opening = *opening_object->get<Card>();
  ASSERT_NE(opening.cardType, nullptr);
  EXPECT_EQ(FaceOf(*opening.meshRenderer), opening.cardType->sprite.name);
  frames(1);

  // The opening card's animation: hide, ask, show.
  auto mark = traffic.mark();
  animate(opening, "DisableButtons");
  animate(opening, "CheckResult");
  animate(opening, "EnableButtons");
  // ScoreSet 0 stands between CheckResult and DestroyCard because the judgement is made while the
  // CheckResult event is still being raised. DestroyCard 0 is deal number 1 minus one.
  EXPECT_EQ(traffic.since(mark), (Lines{"DisableButtons false false", "CheckResult", "ScoreSet 0",
                                        "DestroyCard 0", "EnableButtons 0"}));
  EXPECT_TRUE(opening.firstCard);
  EXPECT_TRUE(opening.animator->get_bool("okToGo"));
  EXPECT_EQ(scene_test::ShownButtons(buttons->object()), (Lines{"higher", "lower"}));

  // The player answers: a second card object is dealt and set up; the first keeps its face.
  const std::string opening_face = opening.cardType->sprite.name;
  // The press deals the next card within the call itself; no frame is run before the new object is
  // looked for.
  ASSERT_TRUE(buttons->higher->get<platform::Button>()->press());
  Card* next = nullptr;
  for (const engine::Node* top : engine->objects().roots()) {
    if (top->name() == "Card" && static_cast<const platform::Object*>(top) != opening_object)
      next = top->get<Card>();
  }
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next->cardType, nullptr);
  EXPECT_EQ(next->cardType->id, 2);
  EXPECT_EQ(FaceOf(*opening.meshRenderer), opening_face);

  // The opening card retires to the end of the row.
  animate(opening, "Die");
  std::vector<std::string> row;
  for (platform::Object* display : archive->archiveDisplay)
    row.push_back(FaceOf(*display->get<platform::MeshRenderer>()));
  // The row began as blank 0, blank 1, blank 2. One retired face pushes out blank 0 and takes the
  // last place.
  EXPECT_EQ(row, (Lines{"blank 1", "blank 2", opening_face}));

  // The second card is judged against the first.
  const bool right = next->cardType->roleNumber > opening.cardType->roleNumber;
  mark = traffic.mark();
  animate(*next, "CheckResult");
  const Lines raised = traffic.since(mark);
  // Only the last line is compared, since what is raised before it depends on whether the answer
  // was right. The second card has id 2, so it reports 1.
  EXPECT_EQ(raised.back(), "DestroyCard 1");
  EXPECT_EQ(next->animator->get_bool("okToGo"), right);
  EXPECT_EQ(next->animator->get_bool("wrong"), !right);
  frames(2);
}

class ArchiveTest : public CardTest {
 protected:
  // A row of `displays` display objects and `faces` starting pictures.
  void start(int displays, int faces) {
    // The number of displays and of faces is chosen separately, so a test can make the list longer
    // or shorter than the row. The archive shows its starting faces during load, without waiting
    // for an event.
    load([this, displays, faces](engine::SceneBuilder& scene) {
      platform::Object& row = scene.add_object("Archive");
      archive = &row.add<CardArchive>();
      for (int i = 0; i < displays; ++i) {
        platform::Object& display = row.add_child("Display " + std::to_string(i));
        scene_test::AddCardMesh(display);
        archive->archiveDisplay.push_back(&display);
      }
      for (int i = 0; i < faces; ++i)
        archive->archive.push_back(platform::Sprite{"start " + std::to_string(i)});
    });
  }
  Lines row() const {
    Lines shown;
    for (platform::Object* display : archive->archiveDisplay) {
      shown.push_back(FaceOf(*display->get<platform::MeshRenderer>()));
    }
    return shown;
  }

  CardArchive* archive = nullptr;
};

// Each retirement drops the front entry and appends the new face, so the length stays at 5. After
// A, B and C, start 0 to start 2 are gone and start 3 has moved from the fourth place to the
// first.
TEST_F(ArchiveTest, RetiredCardsShiftTheRowTowardsTheFront) {
  start(5, 5);
  EXPECT_EQ(row(), (Lines{"start 0", "start 1", "start 2", "start 3", "start 4"}));
  for (const char* name : {"A", "B", "C"}) animate(deal(record(name), 1), "Die");
  EXPECT_EQ(row(), (Lines{"start 3", "start 4", "face A", "face B", "face C"}));
  EXPECT_EQ(archive->archive.size(), 5U);
}

TEST_F(ArchiveTest, LongerListShowsItsFrontEntries) {
  // Faces beyond the displays are kept, not shown: the newest face is off the row.
  start(2, 4);
  EventBroker::CallEnterCardToArchive(platform::Sprite{"new"});
  // The list goes from start 0..3 to start 1, start 2, start 3, new. Two displays show entries 0
  // and 1 of it, so "new" sits at index 3, out of sight.
  EXPECT_EQ(row(), (Lines{"start 1", "start 2"}));
  EXPECT_EQ(archive->archive.back().name, "new");
}

// With no front entry to drop, the new face is refused rather than appended, so the list stays
// empty and no display changes.
TEST_F(ArchiveTest, EmptyListLogsAndChangesNothing) {
  start(2, 0);
  EXPECT_TRUE(logged(LogLevel::Error, "card archive holds 0 faces for 2 displays"));
  EventBroker::CallEnterCardToArchive(platform::Sprite{"A"});
  EXPECT_TRUE(logged(LogLevel::Error, "card archive is empty"));
  EXPECT_TRUE(archive->archive.empty());
  EXPECT_EQ(row(), (Lines{"<none>", "<none>"}));
}

TEST_F(ArchiveTest, ShortListShowsWhatItHas) {
  start(3, 2);
  EXPECT_EQ(row(), (Lines{"start 0", "start 1", "<none>"}));
  EventBroker::CallEnterCardToArchive(platform::Sprite{"A"});
  // The list keeps its length of two: start 0 leaves and A joins. The third display has no entry
  // and is left as it was, so a short list never fills up to the width of the row.
  EXPECT_EQ(row(), (Lines{"start 1", "A", "<none>"}));
  EXPECT_TRUE(logged(LogLevel::Error, "card archive holds 2 faces for 3 displays"));
}

TEST_F(ArchiveTest, MissingDisplayIsSkipped) {
  load([this](engine::SceneBuilder& scene) {
    platform::Object& row = scene.add_object("Archive");
    archive = &row.add<CardArchive>();
    platform::Object& display = row.add_child("Display");
    scene_test::AddCardMesh(display);
    // A null first display must not move the others up. The list x, y becomes y, A, and the
    // remaining display at index 1 still shows entry 1, which is A.
    archive->archiveDisplay = {nullptr, &display};
    archive->archive = {platform::Sprite{"x"}, platform::Sprite{"y"}};
  });
  EXPECT_TRUE(logged(LogLevel::Error, "card archive display 0 is missing"));
  EventBroker::CallEnterCardToArchive(platform::Sprite{"A"});
  EXPECT_EQ(FaceOf(*archive->archiveDisplay[1]->get<platform::MeshRenderer>()), "A");
}

// Disabling the component has to cut it off from the broker event, so the list does not shift and
// the row keeps its starting faces.
TEST_F(ArchiveTest, DisabledArchiveTakesNoFaces) {
  start(2, 2);
  archive->set_enabled(false);
  EventBroker::CallEnterCardToArchive(platform::Sprite{"A"});
  EXPECT_EQ(row(), (Lines{"start 0", "start 1"}));
}

// The celebration effect as the score makes it: an animator with a "GoOut" state and the destroyer.
platform::Template EffectTemplate(float delay, bool with_animator = true, float exit_length = 0.5F) {
  return [delay, with_animator, exit_length](platform::Object& root) {
    root.set_name("Effect");
    if (with_animator) {
      auto controller = std::make_shared<platform::AnimatorController>();
      // GoOut calls DestroySelf by name at the very end of its clip, so exit_length sets how long
      // the effect object lives on after it starts to leave.
      controller->states = {platform::Clip{"Show", 1.0F, true, {}},
                            platform::Clip{"GoOut", exit_length, false, {{exit_length, "DestroySelf"}}}};
      controller->entry = "Show";
      root.add<platform::Animator>().controller = controller;
    }
    root.add<EffectDestroyer>().delay = delay;
  };
}

// One delay and the moment play should come back. The expected time is the delay less 0.1 s but
// not below zero: 1.0 gives 0.9, while 0.05 would give -0.05 and becomes 0.
struct EffectCase {
  const char* name;
  float delay;
  float enable_after;  // game seconds from the effect's start to EnableButtons(0)
};

class EffectTimingTest : public CardTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectTimingTest, HoldsPlayBackThenGivesItBackBeforeGoingOut) {
  const EffectCase& c = GetParam();
  empty_scene();
  platform::Object& effect = engine->objects().instantiate(EffectTemplate(c.delay), {}, nullptr);
  auto* animator = effect.get<platform::Animator>();
  const auto mark = traffic.mark();
  ASSERT_EQ(traffic.since(mark), Lines{}) << "nothing happens before the effect's first frame";

  double started = -1.0;
  double enabled = -1.0;
  double out = -1.0;
  // Steps one frame at a time and notes the first time each thing is seen. The loop ends once
  // GoOut is seen, well before that clip's 0.5 s are over, so the animator pointer is not used
  // after the effect is gone. The 200 frame limit stops a run in which it never leaves.
  for (int frame = 0; frame < 200 && out < 0.0; ++frame) {
    frames(1);
    const double now = engine->clock().time();
    const Lines raised = traffic.since(mark);
    if (started < 0.0 && !raised.empty()) {
      // The second flag marks the hold as an effect's, the kind that makes a card's EnableButtons
      // request be refused until play is given back.
      ASSERT_EQ(raised.front(), "DisableButtons false true");
      started = now;
    }
    if (enabled < 0.0 && std::find(raised.begin(), raised.end(), "EnableButtons 0") != raised.end())
      enabled = now;
    if (out < 0.0 && animator->state() == "GoOut") out = now;
  }
  ASSERT_GE(started, 0.0);
  ASSERT_GE(enabled, 0.0);
  ASSERT_GE(out, 0.0);
  // Absorbs rounding between the float delays and the clock's double time, so a call that lands
  // exactly on its due time is not counted as early or as a frame late.
  constexpr double kSlack = 1e-5;
  EXPECT_GE(enabled - started, c.enable_after - kSlack);
  // A scheduled call can only come on a frame, so it may be late by less than one frame. Together
  // with the line above, this pins it to the first frame at or after its due time.
  EXPECT_LT(enabled - started, c.enable_after + kFrame - kSlack);
  EXPECT_GE(out - started, c.delay - kSlack);
  EXPECT_LT(out - started, std::max(c.delay, 0.0F) + kFrame - kSlack);
}

INSTANTIATE_TEST_SUITE_P(Delays, EffectTimingTest,
                         ::testing::Values(EffectCase{"one_second", 1.0F, 0.9F},
                                           EffectCase{"half", 0.5F, 0.4F},
                                           EffectCase{"below_a_tenth", 0.05F, 0.0F},
                                           EffectCase{"zero", 0.0F, 0.0F}),
                         scene_test::CaseName());

TEST_F(CardTest, AllEffectsGoOutAtOnceAndStillGivePlayBackOnTime) {
  empty_scene();
  // Exits longer than the wait, so both effects are still there when their calls come.
  platform::Object& first = engine->objects().instantiate(EffectTemplate(2.0F, true, 5.0F), {}, nullptr);
  platform::Object& second = engine->objects().instantiate(EffectTemplate(3.0F, true, 5.0F), {}, nullptr);
  // Both effects need their first frame before the shared exit is raised. Their DisableButtons
  // calls happen here too, ahead of the mark, so they do not show up in the traffic checked below.
  frames(1);
  EventBroker::CallAllEffectsGetDestroyed();
  EXPECT_EQ(first.get<platform::Animator>()->state(), "GoOut");
  EXPECT_EQ(second.get<platform::Animator>()->state(), "GoOut");

  // The scheduled calls still come: play is given back 0.1 s before each planned exit.
  const auto mark = traffic.mark();
  // The first effect is due at 2.0 - 0.1 = 1.9 s. This stretch stops at about 1.85 s and must be
  // silent; the next ends near 1.95 s and holds exactly one call, as the second effect is not due
  // until 2.9 s. The cast rounds the frame count down, so neither stretch runs over.
  frames(static_cast<int>(1.85F / kFrame));
  EXPECT_EQ(traffic.since(mark), Lines{});
  frames(static_cast<int>(0.1F / kFrame));
  EXPECT_EQ(traffic.since(mark), (Lines{"EnableButtons 0"}));
}

TEST_F(CardTest, DestroySelfRemovesTheEffectAndItsHandler) {
  empty_scene();
  platform::Object& effect = engine->objects().instantiate(EffectTemplate(1.0F), {}, nullptr);
  frames(1);
  ASSERT_EQ(EventBroker::AllEffectsGetDestroyed.Handlers().size(), 2U);  // the recorder and the effect
  // Called directly, in place of the event at the end of the GoOut clip, so the test need not play
  // through the delay and the exit.
  ASSERT_TRUE(platform::call_on_object(*effect.get<EffectDestroyer>(), "DestroySelf"));
  frames(1);
  EXPECT_EQ(engine->objects().find("Effect"), nullptr);
  EXPECT_EQ(EventBroker::AllEffectsGetDestroyed.Handlers().size(), 1U);
  // Raised once more with the effect gone: a handler left behind would now be called on a
  // destroyed object.
  EventBroker::CallAllEffectsGetDestroyed();
}

TEST_F(CardTest, EffectWithoutAnimatorLogsWhenItShouldGoOut) {
  empty_scene();
  engine->objects().instantiate(EffectTemplate(0.25F, false), {}, nullptr);
  // Half a second covers both moments of a 0.25 s delay: play is given back at 0.15 s and the exit
  // is tried at 0.25 s. The missing animator may only cost the exit animation, not the return of
  // play.
  frames(static_cast<int>(0.5F / kFrame));
  EXPECT_TRUE(logged(LogLevel::Error, "effect 'Effect' has no animator to go out"));
  EXPECT_NE(std::find(traffic.lines.begin(), traffic.lines.end(), "EnableButtons 0"), traffic.lines.end());
}

}  // namespace
