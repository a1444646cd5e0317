// The joker offer on the real engine: the deal onto shuffled places, choosing one joker, the
// effect a second of game time later, and the end of the offer when play comes back.
#include "cardtable/joker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cardtable/joker_panel.hpp"
#include "engine/seeded_random.hpp"
#include "platform/animation.hpp"
#include "platform/widgets.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace {

using platform::LogLevel;
using scene_test::FaceOf;
using scene_test::kFrame;
using Lines = std::vector<std::string>;

// Builds a joker panel from a template, opens it under a menu and takes it through an offer on a
// real engine. RandomizeJoker deals places, modes and shield counts, CallCards shows the cards, a
// button press chooses one, and EndJoker starts the one-second wait before the effect is raised
// through the broker. That effect triggers "End" on the panel's animators, whose clip events hide
// the cards and remove the panel. The tests call these steps by name where an animation would, and
// step frames and animators by hand. Reseeding the engine's random source makes a deal repeatable.
const std::vector<std::string> kModes = {"RedBlack", "Prime", "EvenOdd", "Clubs", "HigherLower"};

// A controller that stays "Open" until the trigger "End", then plays "End" with `events`.
std::shared_ptr<platform::AnimatorController> EndController(std::vector<platform::ClipEvent> events) {
  auto controller = std::make_shared<platform::AnimatorController>();
  controller->states = {platform::Clip{"Open", 1.0F, true, {}},
                        platform::Clip{"End", 0.5F, false, std::move(events)}};
  controller->entry = "Open";
  // The trigger is the sole way out of "Open", so the state name alone tells a test whether the
  // end was requested.
  controller->transitions = {
      platform::Transition{"Open", "End", {{platform::Condition::Kind::Trigger, "End"}}}};
  return controller;
}

struct PanelData {
  // Entry i becomes the record of card i. A null entry builds a card without a record, which the
  // deal has to refuse.
  std::array<CardType*, 3> records{};
  std::vector<std::string> modes = kModes;
  bool own_animator = true;
};

// The joker panel as the game scene's template builds it: its own animator whose end calls
// CallOffCards and Die, a second animator on a frame, three places under a turned holder, and
// three inactive joker cards whose buttons call Clicked.
platform::Template PanelTemplate(const PanelData& data) {
  // Copies the data into the template, because callers pass a temporary PanelData and the template
  // must not refer back to it.
  return [data](platform::Object& root) {
    root.set_name("JokerPanel");
    if (data.own_animator) {
      // The cards are called off at 0.1 s and the panel dies at 0.2 s, so hiding comes first,
      // while the panel is still there to do it.
      root.add<platform::Animator>().controller = EndController({{0.1F, "CallOffCards"}, {0.2F, "Die"}});
    }
    auto& panel = root.add<JokerPanel>();
    platform::Object& holder = root.add_child("Places");
    holder.set_local_position({0.0F, 40.0F, 0.0F});
    // The turned holder makes a place's local position differ from its scene position, so a deal
    // that copied local coordinates would put the cards in the wrong spot.
    holder.set_local_rotation(30.0F);
    for (int i = 0; i < 3; ++i) {
      platform::Object& place = holder.add_child("Place " + std::to_string(i));
      // Gives (-120, 0), (0, 10) and (120, 20). Both coordinates differ between places, so a
      // mix-up shows in x and in y.
      place.set_local_position(
          {-120.0F + 120.0F * static_cast<float>(i), 10.0F * static_cast<float>(i), 0.0F});
      panel.CardPlaces.push_back(&place);
    }
    for (int i = 0; i < 3; ++i) {
      platform::Object& card = root.add_child("Joker " + std::to_string(i));
      scene_test::AddCardMesh(card);
      auto& animator = card.add<platform::Animator>();
      auto& button = card.add<platform::Button>();
      auto& joker = card.add<Joker>();
      platform::Object& caption = card.add_child("Caption");
      joker.mtlText = &caption.add<platform::Label>();
      // The caption starts hidden, so seeing it active later proves that the press revealed it.
      caption.set_active(false);
      joker.jokerType = data.records[static_cast<std::size_t>(i)];
      joker.button = &button;
      joker.animator = &animator;
      // The handler refers to the joker component itself, which sits on the same card object as
      // the button.
      button.on_click.push_back([&joker] { joker.Clicked(); });
      // Cards start inactive and stay so through RandomizeJoker; CallCards is what shows them.
      card.set_active(false);
      panel.cards.push_back(&card);
    }
    platform::Object& frame = root.add_child("Frame");
    panel.animator = &frame.add<platform::Animator>();
    // No clip events here: only the panel's own animator calls CallOffCards and Die, so each runs
    // once per ending.
    panel.animator->controller = EndController({});
    panel.placeNumber = {0, 1, 2};
    panel.modes = data.modes;
    panel.jokerSprite = platform::Sprite{"shield face"};
    // Pictures run parallel to the modes, one per entry in the same order, and the panel pairs
    // them by index when it fills its map.
    for (const std::string& mode : data.modes) panel.sprites.push_back(platform::Sprite{"face " + mode});
  };
}

class JokerTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Only this record is marked as a mode changer. The shield record keeps the default, and that
    // flag decides which effect a card is dealt.
    mode_record.isModeChanger = true;
    mode_record.cardName = "mode joker";
    shield_record.cardName = "shield joker";
  }

  // The menu opens a panel copy under itself, as it does for a joker offer; the panel's first
  // frame fills its picture map.
  void open(const PanelData& data, bool with_buttons = false) {
    load([this, with_buttons](engine::SceneBuilder& scene) {
      if (with_buttons) buttons = &scene_test::AddAnswerButtons(scene.add_object("Buttons"));
      menu = &scene.add_object("Menu");
      menu->set_local_position({15.0F, -30.0F, 0.0F});
      // A moved and turned parent, for the same reason as the turned holder: scene and local
      // coordinates must not agree by chance.
      menu->set_local_rotation(90.0F);
    });
    panel =
        engine->objects().instantiate(PanelTemplate(data), menu->scene_position(), menu).get<JokerPanel>();
    // Needed before any deal, since the mode pictures are looked up in the map that this frame
    // fills.
    frames(1);
  }
  void open_and_deal(const PanelData& data, bool with_buttons = false) {
    open(data, with_buttons);
    // The order matters: the cards get their places, modes and faces first and are shown
    // afterwards.
    call(*panel, "RandomizeJoker");
    call(*panel, "CallCards");
  }

  // Deals `offers` times in a row as fresh panel copies would (places starting as 0, 1, 2),
  // drawing from the engine's source as it stands; the place order of each deal.
  std::vector<std::vector<int>> deal_offers(int offers) {
    std::vector<std::vector<int>> dealt;
    for (int i = 0; i < offers; ++i) {
      // The shuffle works in place, so without this reset each deal would start from the order the
      // last one left. The modes are not reset, which is harmless as only place orders are
      // compared.
      panel->placeNumber = {0, 1, 2};
      call(*panel, "RandomizeJoker");
      dealt.push_back(panel->placeNumber);
    }
    return dealt;
  }

  // Looks the joker up through its card object on each call, so it must not be used once that card
  // has been destroyed.
  Joker& joker(std::size_t i) const { return *panel->cards[i]->get<Joker>(); }
  static void call(platform::Component& component, const char* operation) {
    // Calls by name, as a clip event does, and fails the test if nothing on the object answers.
    // The assertion leaves only this helper, not the calling test.
    ASSERT_TRUE(platform::call_on_object(component, operation)) << operation;
  }
  // Runs the panel's two animators as the animation system does.
  void animate(float seconds) {
    platform::Animator* own = panel->object().get<platform::Animator>();
    platform::Animator* second = panel->animator;
    // Rounds up to whole frames: 0.3 s takes 20 steps (0.3125 s), and 0.05 s takes 4 (0.0625 s),
    // which is still short of the first clip event at 0.1 s.
    for (float t = 0.0F; t < seconds; t += kFrame) {
      // A panel built with own_animator false has none on its root, so just the frame's animator
      // moves.
      if (own != nullptr) own->advance(kFrame);
      second->advance(kFrame);
    }
  }
  bool subscribed(Joker& target) const {
    const auto handlers = EventBroker::NotChosenJokersDie.Handlers();
    // Binding the same method to the same target gives an equal handler, which is how one joker is
    // found in the broker's list.
    const auto handler = decltype(EventBroker::NotChosenJokersDie)::Bind<&Joker::NotChosen>(&target);
    return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
  }

  CardType mode_record;
  CardType shield_record;
  platform::Object* menu = nullptr;
  JokerPanel* panel = nullptr;
  PlayButtons* buttons = nullptr;
};

TEST_F(JokerTest, DealPutsEachJokerOnItsPlaceWithItsModeAndFace) {
  open_and_deal({{&mode_record, &shield_record, &mode_record}});
  EXPECT_EQ(panel->tmpList, &panel->CardPlaces);
  std::vector<int> places = panel->placeNumber;
  std::sort(places.begin(), places.end());
  // Sorted back to 0, 1, 2, the list names each place once, so no two cards lie on top of each
  // other.
  EXPECT_EQ(places, (std::vector<int>{0, 1, 2}));

  for (std::size_t i = 0; i < 3; ++i) {
    // Positions compared in the engine's own scene space.
    const auto* card = static_cast<const engine::Node*>(panel->cards[i]);
    // placeNumber maps card to place: with {2, 0, 1}, card 0 lies on place 2 and card 1 on place
    // 0.
    const auto* place =
        static_cast<const engine::Node*>(panel->CardPlaces[static_cast<std::size_t>(panel->placeNumber[i])]);
    EXPECT_NEAR(card->world_position().x, place->world_position().x, 1e-3) << i;
    EXPECT_NEAR(card->world_position().y, place->world_position().y, 1e-3) << i;
    EXPECT_TRUE(card->active_self()) << i;
    // The mode follows the card's index, not its place, so shuffling the places doesn't change
    // which mode a card holds.
    EXPECT_EQ(joker(i).mode, panel->modes[i]) << i;
  }
  EXPECT_EQ(FaceOf(*panel->cards[0]->get<platform::MeshRenderer>()), "face " + panel->modes[0]);
  EXPECT_EQ(FaceOf(*panel->cards[2]->get<platform::MeshRenderer>()), "face " + panel->modes[2]);
  // A shield card shows the common shield picture, although it is given a mode like the others.
  EXPECT_EQ(FaceOf(*panel->cards[1]->get<platform::MeshRenderer>()), "shield face");
  EXPECT_GE(shield_record.roleNumber, 1);
  EXPECT_LE(shield_record.roleNumber, 3);
  // The modes are the configured ones, reordered.
  std::vector<std::string> modes = panel->modes;
  std::vector<std::string> configured = kModes;
  std::sort(modes.begin(), modes.end());
  std::sort(configured.begin(), configured.end());
  EXPECT_EQ(modes, configured);
}

TEST_F(JokerTest, CallCardsSendsEffectsOutBeforeShowingTheCards) {
  open({{&mode_record, &shield_record, &shield_record}});
  call(*panel, "RandomizeJoker");
  // Marked after the deal, so the single event listed below belongs to CallCards.
  const auto mark = traffic.mark();
  call(*panel, "CallCards");
  EXPECT_EQ(traffic.since(mark), (Lines{"AllEffectsGetDestroyed"}));
  for (platform::Object* card : panel->cards) EXPECT_TRUE(card->active_self());
}

TEST_F(JokerTest, ModeShuffleFollowsTheEngineRandomSource) {
  open({{&mode_record, &mode_record, &mode_record}});
  std::set<std::vector<std::string>> orders;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    // Both runs must start from the configured order, because Shuffle reorders the list in place
    // and the result depends on where it began.
    panel->modes = kModes;
    engine->random().reseed(seed);
    panel->Shuffle();
    const std::vector<std::string> first = panel->modes;
    panel->modes = kModes;
    engine->random().reseed(seed);
    panel->Shuffle();
    EXPECT_EQ(panel->modes, first) << "seed " << seed;
    orders.insert(first);
  }
  // Five different modes have 120 orders. Asking for more than 10 from 30 seeds leaves room for
  // repeats but rules out a shuffle that hardly varies.
  EXPECT_GT(orders.size(), 10U);
}

TEST_F(JokerTest, PlaceOrderFollowsTheEngineRandomSource) {
  open({{&mode_record, &shield_record, &mode_record}});
  engine->random().reseed(11);
  // Sixty deals are ample for all six orders to come up, and the fixed seed keeps the outcome the
  // same on every run.
  const std::vector<std::vector<int>> first = deal_offers(60);
  const std::set<std::vector<int>> orders(first.begin(), first.end());
  EXPECT_EQ(orders,
            (std::set<std::vector<int>>{{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}));
  // The shield joker (card 1) is not tied to one place.
  std::set<int> shield_places;
  // An order is indexed by card, so order[1] is the place the shield card was given.
  for (const std::vector<int>& order : first) shield_places.insert(order[1]);
  EXPECT_EQ(shield_places, (std::set<int>{0, 1, 2}));

  engine->random().reseed(11);
  EXPECT_EQ(deal_offers(60), first) << "the same seed deals the same offers";
  engine->random().reseed(12);
  EXPECT_NE(deal_offers(60), first) << "another seed deals other offers";
}

TEST_F(JokerTest, ExplicitShuffleSeedDealsItsOwnOrderWhateverTheEngineSource) {
  open({{&mode_record, &shield_record, &mode_record}});
  // Once set, this seed replaces the one otherwise drawn from the engine, so the place order no
  // longer depends on the reseeding below.
  panel->shuffleSeed = 5;
  std::set<std::vector<int>> orders;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    engine->random().reseed(seed);
    orders.insert(deal_offers(1).front());
  }
  // Checked with an assertion because the set's first element is read further down.
  ASSERT_EQ(orders.size(), 1U);
  // The order a panel off any engine deals with that seed.
  JokerPanel alone;
  alone.placeNumber = {0, 1, 2};
  alone.shuffleSeed = 5;
  // ShuffleInt needs just the numbers and the seed, so it works on a panel attached to no object.
  alone.ShuffleInt();
  EXPECT_EQ(*orders.begin(), alone.placeNumber);
}

struct ChoiceCase {
  const char* name;
  std::size_t pressed;
};

class JokerChoiceTest : public JokerTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(JokerChoiceTest, PressingOneJokerClosesTheOthersButNeverItself) {
  const std::size_t pressed = GetParam().pressed;
  open_and_deal({{&mode_record, &shield_record, &mode_record}});
  // Confirms that all three listen beforehand; otherwise the later check on the pressed joker
  // could pass without it ever having subscribed.
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(subscribed(joker(i)));

  const auto mark = traffic.mark();
  ASSERT_TRUE(joker(pressed).button->press());
  EXPECT_EQ(traffic.since(mark), (Lines{"PlaySound button", "NotChosenJokersDie"}));
  for (std::size_t i = 0; i < 3; ++i) {
    // The field tells the jokers apart afterwards, since the "Chosen" animator flag is set on all
    // three.
    EXPECT_EQ(joker(i).choosen, i == pressed) << i;
    EXPECT_FALSE(joker(i).button->interactable) << i;
    EXPECT_TRUE(joker(i).animator->get_bool("Chosen")) << i;
    // The pressed joker left the raise before it was made; the others are still listed.
    EXPECT_EQ(subscribed(joker(i)), i != pressed) << i;
    EXPECT_EQ(joker(i).mtlText->object().active_self(), i == pressed) << i;
  }
  // Nothing else can be chosen.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(joker(i).button->press()) << i;
  EXPECT_EQ(traffic.since(mark).size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(EachJoker, JokerChoiceTest,
                         ::testing::Values(ChoiceCase{"first", 0}, ChoiceCase{"middle", 1},
                                           ChoiceCase{"last", 2}),
                         scene_test::CaseName());

TEST_F(JokerTest, ModeJokerForTheCurrentModeStillChangesModeThenEndsTheOffer) {
  // Exactly three modes for three cards, so the shuffle must give "HigherLower" to one of them and
  // the search below comes to an end.
  open_and_deal({{&mode_record, &mode_record, &mode_record}, {"HigherLower", "RedBlack", "Prime"}}, true);
  EventBroker::CallDisableButtons(true, false);  // the offer holds the answer buttons back
  std::size_t current = 0;
  while (joker(current).mode != "HigherLower") ++current;

  ASSERT_TRUE(joker(current).button->press());
  EXPECT_EQ(joker(current).mtlText->text, "CHANGE MODE To HigherLower");
  const auto mark = traffic.mark();
  call(joker(current), "EndJoker");
  // One second is 64 frames, so 63 pass in silence and the effect arrives on the 64th.
  frames(static_cast<int>(1.0F / kFrame) - 1);
  EXPECT_EQ(traffic.since(mark), Lines{});
  frames(1);
  // The mode changes before the buttons are enabled, so the buttons that appear are those of the
  // new mode. The -1 marks a mode joker, which grants no shields.
  EXPECT_EQ(traffic.since(mark), (Lines{"ChangeGameMode higherlower", "EnableButtons -1"}));
  EXPECT_EQ(scene_test::ShownButtons(buttons->object()), (Lines{"higher", "lower"}));
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());

  // Both animators took the end trigger; the panel's end hides the cards and removes the panel.
  animate(0.3F);
  EXPECT_EQ(panel->animator->state(), "End");
  // The cards can still be read although Die has been called, because the panel is removed only by
  // the next frame.
  for (platform::Object* card : panel->cards) EXPECT_FALSE(card->active_self());
  frames(1);
  EXPECT_EQ(engine->objects().find("JokerPanel"), nullptr);
}

TEST_F(JokerTest, ModeJokerSendsTheKeyInLowerCaseAndCaptionsTheConfiguredName) {
  open_and_deal({{&mode_record, &mode_record, &mode_record}, {"EvenOdd", "Clubs", "Diamonds"}}, true);
  ASSERT_TRUE(joker(1).button->press());
  EXPECT_EQ(joker(1).mtlText->text, "CHANGE MODE To " + joker(1).mode);
  const auto mark = traffic.mark();
  call(joker(1), "EndJoker");
  frames(static_cast<int>(1.0F / kFrame));
  std::string key = joker(1).mode;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  EXPECT_EQ(traffic.since(mark), (Lines{"ChangeGameMode " + key, "EnableButtons -1"}));
  // The answer buttons must understand the key that was sent, not merely receive it.
  EXPECT_EQ(KeyOfMode(buttons->currentButtons), key);
}

// The two shield counts a deal draws from the engine's source after its place seed and its mode
// shuffle, for the first seed where they differ, so a test can tell which card drew which.
struct ShieldDraws {
  std::uint32_t seed;
  int first;
  int second;
};

ShieldDraws DistinctShieldDraws() {
  for (std::uint32_t seed = 1;; ++seed) {
    // Follows the same sequence as an engine reseeded with this seed. The draws below must match
    // the deal call for call, so a change to the deal's draws has to be repeated here.
    engine::SeededRandom replay(seed);
    replay.next_u32();  // the place shuffle's seed
    const int count = static_cast<int>(kModes.size());
    // One call per mode. The last, range(4, 5), can only give 4 but is made all the same to keep
    // step with the shuffle.
    for (int i = 0; i < count; ++i) replay.range(i, count);
    // The upper bound is excluded, so a count is 1, 2 or 3.
    const int first = replay.range(1, 4);
    const int second = replay.range(1, 4);
    // Equal counts would hide which card drew first, so such seeds are passed over.
    if (first != second) return {seed, first, second};
  }
}

TEST_F(JokerTest, DealRunsFromTheLastCardToTheFirst) {
  CardType other_shield;
  open({{&mode_record, &shield_record, &other_shield}});
  const ShieldDraws draws = DistinctShieldDraws();
  engine->random().reseed(draws.seed);
  call(*panel, "RandomizeJoker");
  // Card 2 takes the first count and card 1 the second, which shows that the deal walks down the
  // list.
  EXPECT_EQ(other_shield.roleNumber, draws.first);
  EXPECT_EQ(shield_record.roleNumber, draws.second);
}

struct SharedShieldCase {
  const char* name;
  std::size_t pressed;
};

class SharedShieldTest : public JokerTest, public ::testing::WithParamInterface<SharedShieldCase> {};

// Cards 1 and 2 share one shield record; the deal runs from card 2 down, so card 1 draws last.
TEST_P(SharedShieldTest, BothShowAndGrantTheCountDrawnLast) {
  // Two cards write to one record: card 2 stores the first count, then card 1 overwrites it with
  // the second.
  open({{&mode_record, &shield_record, &shield_record}});
  const ShieldDraws draws = DistinctShieldDraws();
  const int drawn_last = draws.second;
  engine->random().reseed(draws.seed);
  call(*panel, "RandomizeJoker");
  call(*panel, "CallCards");
  ASSERT_EQ(shield_record.roleNumber, drawn_last);

  Joker& pressed = joker(GetParam().pressed);
  ASSERT_TRUE(pressed.button->press());
  // The caption reads the shared record, so even the card that drew the other count shows the last
  // one.
  EXPECT_EQ(pressed.mtlText->text, "Shield  " + std::to_string(drawn_last) + " X");
  const auto mark = traffic.mark();
  call(pressed, "EndJoker");
  frames(static_cast<int>(1.0F / kFrame));
  EXPECT_EQ(traffic.since(mark), (Lines{"EnableButtons " + std::to_string(drawn_last)}));
}

INSTANTIATE_TEST_SUITE_P(EitherCard, SharedShieldTest,
                         ::testing::Values(SharedShieldCase{"dealt_last", 1},
                                           SharedShieldCase{"dealt_first", 2}),
                         scene_test::CaseName());

TEST_F(JokerTest, ShieldEffectReadsTheRecordWhenItComes) {
  open_and_deal({{&mode_record, &shield_record, &mode_record}});
  ASSERT_TRUE(joker(1).button->press());
  call(joker(1), "EndJoker");
  // A later offer writes the shared record before this effect is due.
  shield_record.roleNumber = 3;
  const auto mark = traffic.mark();
  // The effect must carry the 3 written after EndJoker, so the count is read when the wait ends
  // and not when it begins.
  frames(static_cast<int>(1.0F / kFrame));
  EXPECT_EQ(traffic.since(mark), (Lines{"EnableButtons 3"}));
}

TEST_F(JokerTest, EffectWaitsOneSecondOfGameTime) {
  open_and_deal({{&shield_record, &shield_record, &shield_record}});
  ASSERT_TRUE(joker(0).button->press());
  call(joker(0), "EndJoker");
  const auto mark = traffic.mark();
  engine->clock().set_time_scale(0.0F);
  // At 64 frames a second this is almost eight seconds of frames, far beyond the wait, yet none of
  // it counts.
  frames(500);  // paused: game time stands still
  EXPECT_EQ(traffic.since(mark), Lines{});
  engine->clock().set_time_scale(1.0F);
  // The full second is still to run after the pause: again 63 silent frames and the effect on the
  // next.
  frames(static_cast<int>(1.0F / kFrame) - 1);
  EXPECT_EQ(traffic.since(mark), Lines{});
  frames(1);
  EXPECT_EQ(traffic.since(mark), (Lines{"EnableButtons " + std::to_string(shield_record.roleNumber)}));
}

TEST_F(JokerTest, EndJokerOnAJokerNotChosenDoesNothing) {
  open_and_deal({{&mode_record, &shield_record, &mode_record}});
  ASSERT_TRUE(joker(0).button->press());
  const auto mark = traffic.mark();
  call(joker(1), "EndJoker");
  call(joker(2), "EndJoker");
  // Each joker is asked about the call that fits its record: card 1 holds a shield, card 2 a mode
  // change.
  EXPECT_FALSE(engine->clock().is_invoking(joker(1), "ShieldEndjoker"));
  EXPECT_FALSE(engine->clock().is_invoking(joker(2), "changeModeEndjoker"));
  // Twice the wait, so a late effect would show. The chosen joker stays silent too, as its own
  // EndJoker was never called.
  frames(static_cast<int>(2.0F / kFrame));
  EXPECT_EQ(traffic.since(mark), Lines{});
}

struct EndCase {
  const char* name;
  int shields;
  bool ends;
};

class EndAnimationTest : public JokerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndAnimationTest, OnlyAJokerEffectEndsTheOffer) {
  open_and_deal({{&mode_record, &shield_record, &mode_record}});
  // Raised directly, without a joker, so only the number decides: 0 keeps the offer open, while -1
  // and 2 end it.
  EventBroker::CallEnableButtons(GetParam().shields);
  animate(0.05F);
  const char* expected = GetParam().ends ? "End" : "Open";
  EXPECT_EQ(panel->object().get<platform::Animator>()->state(), expected);
  EXPECT_EQ(panel->animator->state(), expected);
  // The animation has run 0.0625 s, before the clip calls CallOffCards at 0.1 s, so the cards are
  // still shown even when the end has begun.
  for (platform::Object* card : panel->cards) EXPECT_TRUE(card->active_self());
}

INSTANTIATE_TEST_SUITE_P(Shields, EndAnimationTest,
                         ::testing::Values(EndCase{"effect_gives_play_back", 0, false},
                                           EndCase{"mode_joker", -1, true}, EndCase{"two_shields", 2, true}),
                         scene_test::CaseName());

TEST_F(JokerTest, CallOffCardsSkipsJokersThatAreGone) {
  open_and_deal({{&mode_record, &shield_record, &mode_record}});
  call(joker(1), "Die");
  // The card leaves the scene by the next frame, while the panel's list keeps its three entries,
  // and CallOffCards has to cope with that.
  frames(1);
  ASSERT_EQ(panel->object().child("Joker 1"), nullptr);
  call(*panel, "CallOffCards");
  EXPECT_FALSE(panel->cards[0]->active_self());
  EXPECT_FALSE(panel->cards[2]->active_self());
  call(*panel, "Die");
  frames(1);
  EXPECT_EQ(engine->objects().find("JokerPanel"), nullptr);
}

TEST_F(JokerTest, EndWithoutItsOwnAnimatorIsLoggedAndIgnored) {
  PanelData data{{&mode_record, &shield_record, &mode_record}};
  data.own_animator = false;
  open_and_deal(data);
  EventBroker::CallEnableButtons(-1);
  EXPECT_TRUE(logged(LogLevel::Error, "no animator of its own for 'End'"));
  animate(0.05F);
  // The frame's animator stays open as well, so a panel that can't finish its ending doesn't play
  // half of it.
  EXPECT_EQ(panel->animator->state(), "Open");
}

TEST_F(JokerTest, RepeatedModeKeepsItsFirstPicture) {
  open({{&mode_record, &mode_record, &mode_record}, {"Prime", "Prime", "Clubs"}});
  EXPECT_TRUE(logged(LogLevel::Error, "mode 'Prime' is listed twice"));
  // Three modes with one repeated leave two keys in the map.
  EXPECT_EQ(panel->spriteDic.size(), 2U);
  EXPECT_EQ(panel->spriteDic.at("Prime").name, "face Prime");
}

TEST_F(JokerTest, MissingCardObjectIsLoggedAndTheOthersAreDealt) {
  open({{&mode_record, &shield_record, &mode_record}});
  // Leaves two cards for three place numbers. The deal starts at the last card, so it meets the
  // gap first and must carry on to cards 1 and 0.
  panel->cards.pop_back();
  call(*panel, "RandomizeJoker");
  EXPECT_TRUE(logged(LogLevel::Error, "card 2 not dealt: no card object"));
  EXPECT_EQ(joker(0).mode, panel->modes[0]);
  EXPECT_EQ(joker(1).mode, panel->modes[1]);
}

TEST_F(JokerTest, PlaceOutsideTheListIsLoggedAndNothingMoves) {
  open({{&mode_record, &shield_record, &mode_record}});
  // Three equal numbers stay the same however they are shuffled, so each card is sure to get a
  // place that doesn't exist.
  panel->placeNumber = {7, 7, 7};
  call(*panel, "RandomizeJoker");
  EXPECT_EQ(engine->log().count(LogLevel::Error), 3U);
  EXPECT_TRUE(logged(LogLevel::Error, "card 0 not dealt: no place 7"));
  for (std::size_t i = 0; i < 3; ++i) {
    // The place is checked before anything is written, so a refused card keeps its empty mode and
    // its starting position.
    EXPECT_EQ(joker(i).mode, "") << i;
    EXPECT_EQ(panel->cards[i]->local_position(), platform::Vec3{}) << i;
  }
}

TEST_F(JokerTest, ShieldJokerWithoutARecordIsLoggedNotDealt) {
  open({{&mode_record, nullptr, &mode_record}});
  call(*panel, "RandomizeJoker");
  EXPECT_TRUE(logged(LogLevel::Error, "card 1 not dealt: no card record on 'Joker 1'"));
  // No picture at all, not even the shield one: without a record the card can't be told to be a
  // shield or a mode joker.
  EXPECT_EQ(FaceOf(*panel->cards[1]->get<platform::MeshRenderer>()), "<none>");
}

struct PlaceCase {
  const char* name;
  std::vector<int> places;
};

class ShuffleIntTest : public ::testing::TestWithParam<PlaceCase> {};

// The deal's place order comes from a generator made afresh with the panel's seed: every seed
// gives a permutation of the same numbers, and over seeds every order of 0, 1, 2 comes up.
TEST_P(ShuffleIntTest, GivesAPermutationOfTheSameNumbers) {
  std::vector<int> sorted = GetParam().places;
  std::sort(sorted.begin(), sorted.end());
  std::set<std::vector<int>> orders;
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    JokerPanel panel;
    panel.placeNumber = GetParam().places;
    // Set explicitly, so no engine is needed and each of the 200 panels shuffles the same starting
    // order with another seed.
    panel.shuffleSeed = seed;
    panel.ShuffleInt();
    std::vector<int> result = panel.placeNumber;
    // Stored before sorting, as the sorted copy only serves the check that no number was lost or
    // doubled.
    orders.insert(result);
    std::sort(result.begin(), result.end());
    ASSERT_EQ(result, sorted) << "seed " << seed;
  }
  std::set<std::vector<int>> all;
  // next_permutation lists every order only when it starts from the sorted one. Repeats count
  // once: {1, 1, 0} has three orders, four different numbers have 24.
  std::vector<int> order = sorted;
  do all.insert(order);
  while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, all);
}

INSTANTIATE_TEST_SUITE_P(Places, ShuffleIntTest,
                         ::testing::Values(PlaceCase{"zero_one_two", {0, 1, 2}},
                                           PlaceCase{"two_one_zero", {2, 1, 0}},
                                           PlaceCase{"repeated", {1, 1, 0}}, PlaceCase{"four", {3, 0, 2, 1}}),
                         scene_test::CaseName());

}  // namespace
