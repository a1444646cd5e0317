#include "scenes/game_scene.hpp"

#include <array>
#include <memory>
#include <string>

#include "cardtable/card.hpp"
#include "cardtable/card_archive.hpp"
#include "cardtable/card_deck.hpp"
#include "cardtable/effect_destroyer.hpp"
#include "cardtable/game_menu.hpp"
#include "cardtable/joker.hpp"
#include "cardtable/joker_panel.hpp"
#include "cardtable/play_buttons.hpp"
#include "cardtable/rotator.hpp"
#include "cardtable/score.hpp"
#include "engine/scene_loader.hpp"
#include "events/event_broker.hpp"
#include "platform/animation.hpp"
#include "platform/component.hpp"
#include "platform/renderers.hpp"
#include "scenes/card_assets.hpp"
#include "scenes/layout.hpp"
#include "scenes/network_popup.hpp"
#include "scenes/scene_sounds.hpp"

namespace scenes {
namespace {

using platform::Condition;
using Kind = platform::Condition::Kind;

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
constexpr platform::Color kDim{0.0F, 0.0F, 0.0F, 0.6F};

// Clip lengths and the moments the animations call the components; the front end draws each
// clip from its name, so only the timing lives here.
namespace timing {
constexpr float kDeal = 0.6F;        // slides in and turns face up, then asks for its judgement
constexpr float kOutcome = 0.45F;    // right or wrong
constexpr float kToArchive = 0.45F;  // flies to the archive row
constexpr float kDealJokers = 0.9F;
constexpr float kCallCards = 0.3F;
constexpr float kPanelEnd = 0.5F;
constexpr float kJokerChosen = 0.8F;
// An effect gives play back (kEffectStay - 0.1 s after it starts) by a call that dies with it,
// and it dies at the end of "GoOut", which a pause or a joker deal may start at any moment.
// "GoOut" is therefore longer than that by more than the longest frame (0.25 s), so play always
// comes back before the effect is gone.
constexpr float kEffectStay = 1.0F;
constexpr float kEffectOut = 1.2F;
static_assert(kEffectOut - 0.25F >= kEffectStay - 0.1F);
// Nor does play come back while a card dealt during the effect is still on its way.
static_assert(kEffectStay - 0.1F >= kDeal);
}  // namespace timing

constexpr platform::Vec3 kDeckPlace{0.0F, 250.0F, 0.0F};

// Keeps the answer buttons hidden while a joker offer waits for its joker. A goal met on a
// fifth point starts a celebration right after the offer, and the celebration gives play back
// (EnableButtons 0) by its own scheduled call while the offer is still open; the offer ends only
// with the chosen joker's EnableButtons (-1 or a shield count). Subscribed after the answer
// buttons, so in the same raise it hides again what they have just shown.
class OfferHold : public platform::Component {
 public:
  void on_created() override {
    EventBroker::DisableButtons.Subscribe<&OfferHold::Offered>(this);
    EventBroker::EnableButtons.Subscribe<&OfferHold::Released>(this);
  }
  void on_destroyed() override {
    EventBroker::DisableButtons.Unsubscribe<&OfferHold::Offered>(this);
    EventBroker::EnableButtons.Unsubscribe<&OfferHold::Released>(this);
  }

  void Offered(bool joker, bool /*effect*/) {
    if (joker) open_ = true;
  }
  void Released(int shieldNumber) {
    if (shieldNumber != 0) {
      open_ = false;
    } else if (open_) {
      EventBroker::CallDisableButtons(false, false);
    }
  }

 private:
  bool open_ = false;
};

std::shared_ptr<const platform::AnimatorController> card_controller() {
  static const auto controller = [] {
    auto made = std::make_shared<platform::AnimatorController>();
    // The buttons hide before the judgement and come back as the outcome starts, the frame after
    // the judgement; Die retires the face. Giving play back any later would let a card that was
    // answered early (the return to higher-or-lower shows its buttons at the judgement) show the
    // buttons again while the next card is still on its way.
    made->states = {
        {"Deal", timing::kDeal, false, {{0.0F, "DisableButtons"}, {timing::kDeal, "CheckResult"}}},
        {"Waiting", 1.0F, true, {}},
        {"Right", timing::kOutcome, false, {{0.0F, "EnableButtons"}}},
        {"Wrong", timing::kOutcome * 1.3F, false, {{0.0F, "EnableButtons"}}},
        {"ToArchive", timing::kToArchive, false, {{timing::kToArchive, "Die"}}},
    };
    made->entry = "Deal";
    made->transitions = {
        {"Deal", "Right", {{Kind::IfTrue, "okToGo"}, {Kind::IfFalse, "wrong"}}, true, 1.0F},
        {"Deal", "Wrong", {{Kind::IfTrue, "wrong"}}, true, 1.0F},
        {"Deal", "Waiting", {}, true, 1.0F},
        {"Waiting", "Right", {{Kind::IfTrue, "okToGo"}}, false, 1.0F},
        {"Waiting", "Wrong", {{Kind::IfTrue, "wrong"}}, false, 1.0F},
        {"Right", "ToArchive", {}, true, 1.0F},
        {"Wrong", "ToArchive", {}, true, 1.0F},
    };
    return made;
  }();
  return controller;
}

std::shared_ptr<const platform::AnimatorController> panel_controller() {
  static const auto controller = [] {
    auto made = std::make_shared<platform::AnimatorController>();
    made->states = {
        {"DealJokers",
         timing::kDealJokers,
         false,
         {{0.0F, "RandomizeJoker"}, {timing::kCallCards, "CallCards"}}},
        {"Waiting", 1.0F, true, {}},
        {"End",
         timing::kPanelEnd,
         false,
         {{timing::kPanelEnd * 0.5F, "CallOffCards"}, {timing::kPanelEnd, "Die"}}},
    };
    made->entry = "DealJokers";
    made->transitions = {{"DealJokers", "Waiting", {}, true, 1.0F},
                         {"", "End", {{Kind::Trigger, "End"}}, false, 1.0F}};
    return made;
  }();
  return controller;
}

std::shared_ptr<const platform::AnimatorController> dim_controller() {
  static const auto controller = [] {
    auto made = std::make_shared<platform::AnimatorController>();
    made->states = {{"Shown", 1.0F, true, {}}, {"Hidden", timing::kPanelEnd, false, {}}};
    made->entry = "Shown";
    made->transitions = {{"", "Hidden", {{Kind::Trigger, "End"}}, false, 1.0F}};
    return made;
  }();
  return controller;
}

std::shared_ptr<const platform::AnimatorController> joker_controller() {
  static const auto controller = [] {
    auto made = std::make_shared<platform::AnimatorController>();
    made->states = {{"Idle", 1.0F, true, {}},
                    {"Chosen", timing::kJokerChosen, false, {{timing::kJokerChosen, "EndJoker"}}}};
    made->entry = "Idle";
    made->transitions = {{"Idle", "Chosen", {{Kind::IfTrue, "Chosen"}}, false, 1.0F}};
    return made;
  }();
  return controller;
}

std::shared_ptr<const platform::AnimatorController> effect_controller() {
  static const auto controller = [] {
    auto made = std::make_shared<platform::AnimatorController>();
    made->states = {{"Play", 1.0F, true, {}},
                    {"GoOut", timing::kEffectOut, false, {{timing::kEffectOut, "DestroySelf"}}}};
    made->entry = "Play";
    return made;
  }();
  return controller;
}

void card_template(platform::Object& root) {
  root.set_name(std::string(game_objects::kCard));
  area(root, 520.0F, 740.0F);
  auto& card = root.add<Card>();
  card.meshRenderer = &card_mesh(root, "card", "card/back");
  card.animator = &root.add<platform::Animator>();
  card.animator->controller = card_controller();
}

platform::Template effect_template(const std::string& name, const std::string& sprite, float size) {
  return [name, sprite, size](platform::Object& root) {
    root.set_name(name);
    root.set_local_position(kDeckPlace);
    image(root, sprite, size, size);
    root.add<platform::Animator>().controller = effect_controller();
    root.add<EffectDestroyer>().delay = timing::kEffectStay;
  };
}

void text_effect_template(platform::Object& root) {
  root.set_name("TextEffect");
  root.set_local_position({0.0F, 620.0F, 0.0F});
  root.add<platform::Animator>().controller = effect_controller();
  auto& destroyer = root.add<EffectDestroyer>();
  destroyer.delay = timing::kEffectStay;
  for (const auto& [name, y, height] :
       {std::tuple{"Big", 60.0F, 220.0F}, std::tuple{"Small", -110.0F, 120.0F}}) {
    platform::Object& text = place(root, name, 0.0F, y);
    area(text, 900.0F, height);
    destroyer.texts.push_back(&text.add<platform::SpriteRenderer>());
  }
}

// A joker card on the panel: its press chooses it, its animation applies it.
platform::Object& joker_card(platform::Object& panel_root, int index, CardType& record) {
  platform::Object& object = place(panel_root, "Joker" + std::to_string(index), 0.0F, 200.0F);
  area(object, 300.0F, 430.0F);
  card_mesh(object, "joker", record.isModeChanger ? "joker/back" : "joker/shield");
  auto& joker = object.add<Joker>();
  joker.jokerType = &record;
  joker.button = &object.add<platform::Button>();
  joker.button->on_click.push_back([&joker] { joker.Clicked(); });
  joker.animator = &object.add<platform::Animator>();
  joker.animator->controller = joker_controller();
  platform::Label& caption = label(object, "Caption", 0.0F, -290.0F, "", 44.0F, kGold);
  caption.object().set_active(false);
  joker.mtlText = &caption;
  object.set_active(false);
  return object;
}

void joker_panel_template(platform::Object& root) {
  root.set_name(std::string(game_objects::kJokerPanel));
  platform::Object& dim = panel(root, "Dim", "ui/panel", true, kDim);
  auto& dim_animator = dim.add<platform::Animator>();
  dim_animator.controller = dim_controller();
  label(root, "Title", 0.0F, 620.0F, "Choose a joker", 72.0F, kGold);

  auto& jokers = root.add<JokerPanel>();
  root.add<platform::Animator>().controller = panel_controller();
  jokers.animator = &dim_animator;
  for (int i = 0; i < 3; ++i)
    jokers.CardPlaces.push_back(
        &place(root, "Place" + std::to_string(i), -340.0F + 340.0F * static_cast<float>(i), 200.0F));
  CardAssets& assets = card_assets();
  // Two mode jokers and one shield joker; the deal decides where each lands.
  std::array<CardType*, 3> records{&assets.mode_joker, &assets.shield_joker, &assets.mode_joker};
  for (int i = 0; i < 3; ++i)
    jokers.cards.push_back(&joker_card(root, i, *records[static_cast<std::size_t>(i)]));
  jokers.placeNumber = {0, 1, 2};
  // Lower-cased, each name is a mode key; the caption shows it as written.
  jokers.modes = {"RedBlack", "Prime", "EvenOdd", "Clubs", "Spades", "Hearts", "Diamonds"};
  jokers.jokerSprite = {"joker/shield"};
  for (const std::string& mode : jokers.modes) jokers.sprites.push_back({"joker/mode/" + mode});
}

struct Pair {
  const char* first_name;
  const char* first_caption;
  const char* second_name;
  const char* second_caption;
};

void add_answer_buttons(platform::Object& canvas) {
  platform::Object& root = place(canvas, std::string(game_objects::kButtons), 0.0F, 0.0F);
  auto& buttons = root.add<PlayButtons>();
  const auto make = [&](const char* name, const char* caption, float x, void (PlayButtons::*answer)()) {
    platform::Button& made =
        button(root, name, x, -800.0F, 460.0F, 260.0F, caption, [&buttons, answer] { (buttons.*answer)(); });
    made.object().set_active(false);
    return &made.object();
  };
  const auto question = [&](const char* name, const char* text) {
    platform::Label& made = label(root, name, 0.0F, -560.0F, text, 64.0F, kGold);
    made.object().set_active(false);
    return &made.object();
  };
  constexpr float kLeft = -255.0F;
  constexpr float kRight = 255.0F;
  buttons.higher = make("Higher", "Higher", kLeft, &PlayButtons::Higher);
  buttons.lower = make("Lower", "Lower", kRight, &PlayButtons::Lower);
  buttons.red = make("Red", "Red", kLeft, &PlayButtons::Red);
  buttons.black = make("Black", "Black", kRight, &PlayButtons::Black);
  buttons.prime = make("Prime", "Prime", kLeft, &PlayButtons::Prime);
  buttons.notPrime = make("NotPrime", "Not prime", kRight, &PlayButtons::NotPrime);
  buttons.even = make("Even", "Even", kLeft, &PlayButtons::Even);
  buttons.odd = make("Odd", "Odd", kRight, &PlayButtons::Odd);
  buttons.clubsQ = question("ClubsQuestion", "Is it a club?");
  buttons.clubs = make("Clubs", "Yes", kLeft, &PlayButtons::Yes);
  buttons.notClubs = make("NotClubs", "No", kRight, &PlayButtons::No);
  buttons.spadesQ = question("SpadesQuestion", "Is it a spade?");
  buttons.spades = make("Spades", "Yes", kLeft, &PlayButtons::Yes);
  buttons.notSpades = make("NotSpades", "No", kRight, &PlayButtons::No);
  buttons.heartsQ = question("HeartsQuestion", "Is it a heart?");
  buttons.hearts = make("Hearts", "Yes", kLeft, &PlayButtons::Yes);
  buttons.notHearts = make("NotHearts", "No", kRight, &PlayButtons::No);
  buttons.diamondsQ = question("DiamondsQuestion", "Is it a diamond?");
  buttons.diamonds = make("Diamonds", "Yes", kLeft, &PlayButtons::Yes);
  buttons.notDiamonds = make("NotDiamonds", "No", kRight, &PlayButtons::No);
}

void add_archive(platform::Object& canvas) {
  platform::Object& root = place(canvas, "Archive", 0.0F, -330.0F);
  auto& archive = root.add<CardArchive>();
  for (int i = 0; i < 5; ++i) {
    platform::Object& display =
        place(root, "Played" + std::to_string(i), -400.0F + 200.0F * static_cast<float>(i), 0.0F);
    area(display, 170.0F, 240.0F);
    card_mesh(display, "card", "card/back");
    archive.archiveDisplay.push_back(&display);
    archive.archive.push_back({"card/back"});
  }
}

Score& add_score(platform::Object& canvas) {
  platform::Object& root = place(canvas, std::string(game_objects::kScore), 0.0F, 0.0F);
  auto& score = root.add<Score>();
  // No goal until the leaderboard lookups find some.
  for (std::int32_t* goal : {&score.notbadScoreGoal, &score.goodScoreGoal, &score.greatScoreGoal,
                             &score.fantasticScoreGoal, &score.amazingScoreGoal, &score.awesomeScoreGoal,
                             &score.topRankInCountryGoal, &score.topRankGloballyGoal}) {
    *goal = -1;
  }
  score.scoreEffectLOW = effect_template("EffectLow", "effect/low", 700.0F);
  score.scoreEffectMID = effect_template("EffectMid", "effect/mid", 850.0F);
  score.scoreEffectHIGH = effect_template("EffectHigh", "effect/high", 1000.0F);
  score.textEffect = text_effect_template;
  for (int i = 0; i < 14; ++i) score.textSpritesEnglishBase.push_back({"caption/" + std::to_string(i)});

  label(root, "ScoreCaption", 0.0F, 1095.0F, "SCORE", 40.0F, kGold);
  score.scoreText = &label(root, "ScoreText", 0.0F, 1000.0F, "0", 120.0F);
  constexpr std::array<const char*, 4> kTableCaptions{"3rd best", "2nd best", "Best run", "Top three"};
  for (std::size_t i = 0; i < 4; ++i) {
    const float x = -375.0F + 250.0F * static_cast<float>(i);
    label(root, std::string("TableCaption") + std::to_string(i), x, 890.0F, kTableCaptions[i], 34.0F, kGold);
    score.HighScores[i] = &label(root, "HighScores" + std::to_string(i), x, 830.0F, "0", 58.0F);
  }
  platform::Object& shield = place(root, "Shield", 420.0F, 1050.0F);
  image(shield, "ui/shield", 130.0F, 130.0F);
  score.ShieldAnimation = &shield.add<platform::AnimationPlayer>();
  score.ShieldAnimation->clips = {{"AddShield", 0.6F, false, {}}, {"SubtractShield", 0.6F, false, {}}};
  score.jokerShieldText = &label(shield, "ShieldCount", 0.0F, -95.0F, "0", 48.0F);
  platform::Object& minus = place(root, "MinusOne", 420.0F, 880.0F);
  area(minus, 160.0F, 80.0F);
  score.negatveJoker = &minus.add<platform::AnimationPlayer>();
  score.negatveJoker->clips = {{"-1Joker", 0.8F, false, {}}};
  return score;
}

}  // namespace

void build_game_scene(engine::SceneBuilder& scene) {
  // Created in this order: the sounds and buttons listen before anything raises to them.
  add_audio_manager(scene.add_object("AudioManager"),
                    {"game", "button", "draw", "right", "wrong", "Effect1"});
  platform::Object& canvas = scene.add_object("Canvas");
  image(canvas, "ui/table", kScreenWidth, kScreenHeight);
  platform::Object& glow = place(canvas, "Glow", kDeckPlace.x, kDeckPlace.y);
  image(glow, "ui/glow", 820.0F, 820.0F);
  glow.add<rotator>().speed = 12.0F;

  add_archive(canvas);
  Score& score = add_score(canvas);
  add_answer_buttons(canvas);

  platform::Object& deck_object = scene.add_object(std::string(game_objects::kDeck));
  deck_object.set_local_position(kDeckPlace);
  auto& deck = deck_object.add<CardDeck>();
  deck.display = &deck_object;
  deck.card = card_template;
  CardAssets& assets = card_assets();
  deck.cardDeck = assets.deck_list();
  deck.previousSelectedCard = &assets.starting_card;

  platform::Object& menu_object = scene.add_object(std::string(game_objects::kGameMenu));
  auto& menu = menu_object.add<GameMenu>();
  menu.jokerPanel = joker_panel_template;
  menu_object.add<OfferHold>();
  button(menu_object, "PauseButton", -440.0F, 1060.0F, 140.0F, 140.0F, "II", [&score] { score.Pause(); });

  platform::Object& overlays = scene.add_object("Overlays");
  platform::Object& defeat =
      panel(overlays, std::string(game_objects::kDefeatPanel), "ui/panel", false, kDim);
  label(defeat, "Title", 0.0F, 300.0F, "Run over", 110.0F, kGold);
  button(defeat, "PlayAgain", 0.0F, 0.0F, 620.0F, 200.0F, "Play again", [&menu] { menu.Restart(); });
  button(defeat, "Menu", 0.0F, -260.0F, 620.0F, 200.0F, "Main menu", [&menu] { menu.GoToMainmenu(); });
  score.defeatPanel = &defeat;

  platform::Object& pause = panel(overlays, std::string(game_objects::kPausePanel), "ui/panel", false, kDim);
  label(pause, "Title", 0.0F, 560.0F, "Paused", 110.0F, kGold);
  button(pause, "Resume", 0.0F, 280.0F, 620.0F, 190.0F, "Resume", [&score] { score.Resume(); });
  // A restart does not touch the time scale: leave the pause first, or the new run stands still.
  button(pause, "Restart", 0.0F, 50.0F, 620.0F, 190.0F, "Restart", [&score, &menu] {
    score.Resume();
    menu.Restart();
  });
  button(pause, "MainMenu", 0.0F, -180.0F, 620.0F, 190.0F, "Main menu", [&score] { score.GoToMainmenu(); });
  button(pause, "Music", -165.0F, -430.0F, 290.0F, 170.0F, "Music", [&menu] { menu.OffMusic(); });
  button(pause, "Sound", 165.0F, -430.0F, 290.0F, 170.0F, "Sound", [&menu] { menu.OffSfx(); });
  score.PausePanel = &pause;

  platform::Object& block = panel(overlays, "PanelBlock", "ui/panel", false, kDim);
  score.panelblock = &block;
  platform::Object& loading = panel(overlays, "LoadingUI", "ui/panel", false, kDim);
  label(loading, "Text", 0.0F, 0.0F, "Dealing a new run...", 70.0F, kGold);
  menu.loadingUI = &loading;

  // Last, so its popups lie over everything else.
  add_network_messager(scene);
}

}  // namespace scenes
