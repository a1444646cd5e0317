/*
 * Builds the object tree of the card table and wires its components together; play itself then
 * runs inside those components. build_game_scene goes roughly from back to front: sounds, table
 * picture, archive, score, answer buttons, deck, menu, then the overlays. The helpers above it
 * each make one group and store pointers to the made objects in that group's component. Those
 * pointers and the references held by button presses are plain links between scene objects, so the
 * linked objects have to live equally long. The creation order also decides who hears an event
 * first, so moving a step can change behaviour as well as looks.
 */
#include "scenes/game_scene.hpp"

#include <array>
#include <memory>
#include <string>

#include "cardtable/card.hpp"
#include "cardtable/card_archive.hpp"
#include "cardtable/card_deck.hpp"
#include "cardtable/game_menu.hpp"
#include "cardtable/play_buttons.hpp"
#include "cardtable/score.hpp"
#include "engine/scene_loader.hpp"
#include "events/event_broker.hpp"
#include "platform/animation.hpp"
#include "platform/component.hpp"
#include "platform/renderers.hpp"
#include "scenes/card_assets.hpp"
#include "scenes/celebrations.hpp"
#include "scenes/feedback_signs.hpp"
#include "scenes/game_panels.hpp"
#include "scenes/game_clips.hpp"
#include "scenes/game_keys.hpp"
#include "scenes/joker_offer.hpp"
#include "scenes/layout.hpp"
#include "scenes/network_popup.hpp"
#include "scenes/scene_sounds.hpp"

namespace scenes {
namespace {

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
// The card being judged against, large in the middle of the table (the dealt card's size), and
// the row of the cards before it.
constexpr float kCardWidth = 560.0F;
constexpr float kCardHeight = 800.0F;
// The archive lists get one entry more than this, because the large current card follows the row.
constexpr int kHistorySlots = 5;
constexpr float kHistoryRowY = -330.0F;

// Given to the deck as a function, not as a finished object: each call dresses the root it
// receives. The root must be fresh, since the function adds components to it.
void card_template(platform::Object& root) {
  root.set_name(std::string(game_objects::kCard));
  area(root, kCardWidth, kCardHeight);
  auto& card = root.add<Card>();
  card.meshRenderer = &card_mesh(root, "card", "card/back");
  card.animator = &root.add<platform::Animator>();
  card.animator->controller = card_controller();
}

struct Pair {
  const char* first_name;
  const char* first_caption;
  const char* second_name;
  const char* second_caption;
};

// Makes all answer buttons and suit questions under one root and hands them to PlayButtons. The
// pairs lie on top of each other, for example Higher, Red, Prime and Even all at x -255, so only
// one pair may be active at a time.
void add_answer_buttons(platform::Object& canvas) {
  platform::Object& root = place(canvas, std::string(game_objects::kButtons), 0.0F, 0.0F);
  auto& buttons = root.add<PlayButtons>();
  // Takes a pointer to a PlayButtons method and holds it by value in the press handler, while the
  // component is held by reference and must outlive the button.
  const auto make = [&](const char* name, const char* caption, float x, void (PlayButtons::*answer)()) {
    platform::Button& made =
        button(root, name, x, -800.0F, 460.0F, 260.0F, caption, [&buttons, answer] { (buttons.*answer)(); });
    // Hidden from the start, or the stacked pairs would all show before any question is put.
    made.object().set_active(false);
    return &made.object();
  };
  const auto question = [&](const char* name, const char* text) {
    platform::Label& made = label(root, name, 0.0F, -560.0F, text, 64.0F, kGold);
    made.object().set_active(false);
    return &made.object();
  };
  // With a width of 460 the left button spans -485 to -25 and the right one 25 to 485, leaving a
  // gap of 50 and staying inside the screen's half width of 540.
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
  // All four suits share the Yes and No handlers, which take no argument, so a press does not say
  // which suit was asked about.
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

// The row of played cards under the table's middle, oldest on the left, and last the large
// face in the middle: the card the next answer is judged against. A retired card's face enters
// there, and the one it replaces moves into the row.
void add_archive(platform::Object& canvas) {
  platform::Object& root = place(canvas, "Archive", 0.0F, 0.0F);
  auto& archive = root.add<CardArchive>();
  // Five cards of width 170 stand at x -400, -200, 0, 200 and 400, so 30 units stay free between
  // neighbours. Their top edge is at -210, below the large card's bottom edge at -150.
  for (int i = 0; i < kHistorySlots; ++i) {
    platform::Object& display = place(root, "Played" + std::to_string(i),
                                      -400.0F + 200.0F * static_cast<float>(i), kHistoryRowY);
    area(display, 170.0F, 240.0F);
    card_mesh(display, "card", "card/back");
    // archiveDisplay and archive are filled in step, so one index means the same card in both.
    // Adding to one list alone would shift every later pair.
    archive.archiveDisplay.push_back(&display);
    archive.archive.push_back({"card/back"});
  }
  platform::Object& current = place(root, std::string(game_objects::kCurrentCard), kDeckPlace.x, kDeckPlace.y);
  area(current, kCardWidth, kCardHeight);
  card_mesh(current, "card", "card/back");
  // Has to be pushed after the row: its place at the end, index 5, is what marks it as the current
  // card.
  archive.archiveDisplay.push_back(&current);
  archive.archive.push_back({"card/back"});
}

// Fills in the Score component's goals, effects and labels, and returns it because the pause
// button, the panels and the feedback need it later.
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
  // Gives the names caption/0 to caption/13, in number order, so the index in the list equals the
  // number in the name.
  for (int i = 0; i < 14; ++i) score.textSpritesEnglishBase.push_back({"caption/" + std::to_string(i)});

  label(root, "ScoreCaption", 0.0F, 1095.0F, "SCORE", 40.0F, kGold);
  score.scoreText = &label(root, "ScoreText", 0.0F, 1000.0F, "0", 120.0F);
  narrow(*score.scoreText, 500.0F);
  constexpr std::array<const char*, 4> kTableCaptions{"3rd best", "2nd best", "Best run", "Top three"};
  // Four columns at x -375, -125, 125 and 375. Each box is narrowed to 240, which leaves 10 units
  // between columns; a label's default width would run across its neighbours.
  for (std::size_t i = 0; i < 4; ++i) {
    const float x = -375.0F + 250.0F * static_cast<float>(i);
    narrow(label(root, std::string("TableCaption") + std::to_string(i), x, 890.0F, kTableCaptions[i], 34.0F, kGold), 240.0F);
    score.HighScores[i] = &label(root, "HighScores" + std::to_string(i), x, 830.0F, "0", 58.0F);
    narrow(*score.HighScores[i], 240.0F);
  }
  platform::Object& shield = place(root, "Shield", 455.0F, 1060.0F);
  image(shield, "ui/shield", 120.0F, 120.0F);
  score.ShieldAnimation = &shield.add<platform::AnimationPlayer>();
  score.ShieldAnimation->clips = {{"AddShield", 0.6F, false, {}}, {"SubtractShield", 0.6F, false, {}}};
  // Beside the shield, not under it, so that neither the shield's swell nor the count reaches
  // the table's captions.
  score.jokerShieldText = &label(shield, "ShieldCount", -105.0F, 0.0F, "0", 60.0F);
  // The count is centred at 455 - 105 = 350 on the screen, so a box of 90 ends at 395, exactly
  // where the shield's picture begins.
  narrow(*score.jokerShieldText, 90.0F);
  platform::Object& minus = place(root, "MinusOne", 350.0F, 960.0F);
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
  // A still halo under the card: nothing on a waiting table moves, so nothing is redrawn.
  platform::Object& glow = place(canvas, "Glow", kDeckPlace.x, kDeckPlace.y);
  // The halo reaches 210 units past the card at each side and 90 above and below. It is placed
  // before the archive so that it lies behind the cards.
  image(glow, "ui/glow", 980.0F, 980.0F);

  add_archive(canvas);
  Score& score = add_score(canvas);
  platform::Label& mode_line = label(canvas, "ModeLine", 0.0F, 735.0F, "", 52.0F, kGold);
  add_answer_buttons(canvas);

  platform::Object& deck_object = scene.add_object(std::string(game_objects::kDeck));
  // The same place as the archive's current card, so a dealt card and the face it leaves behind
  // coincide. This holds while the canvas and the archive root stay at the origin.
  deck_object.set_local_position(kDeckPlace);
  auto& deck = deck_object.add<CardDeck>();
  deck.display = &deck_object;
  deck.card = card_template;
  CardAssets& assets = card_assets();
  deck.cardDeck = assets.deck_list();
  // The deck keeps the address of this card, so the shared assets must outlive it.
  deck.previousSelectedCard = &assets.starting_card;

  platform::Object& menu_object = scene.add_object(std::string(game_objects::kGameMenu));
  auto& menu = menu_object.add<GameMenu>();
  menu.jokerPanel = joker_panel_template;
  // Must come after add_answer_buttons: the hold relies on hearing EnableButtons later than the
  // buttons do, so that it can hide them again.
  menu_object.add<OfferHold>();
  button(menu_object, "PauseButton", -440.0F, 1060.0F, 140.0F, 140.0F, "II", [&score] { score.Pause(); });

  platform::Object& overlays = scene.add_object("Overlays");
  // After the score, so that its handlers see each outcome already decided.
  PlayFeedback& feedback = add_feedback_signs(overlays);
  // The result is split: the score gets the root, while the feedback gets the entrance and the
  // labels further down.
  const DefeatPanel defeat = add_defeat_panel(overlays, menu);
  score.defeatPanel = defeat.root;
  score.PausePanel = &add_pause_panel(overlays, score, menu);
  score.panelblock = &add_panel_block(overlays);
  menu.loadingUI = &add_loading_cover(overlays);

  // The feedback was created before the defeat panel, so its links can only be completed here,
  // once both exist.
  feedback.score = &score;
  feedback.deck = &deck;
  feedback.modeLine = &mode_line;
  feedback.scorePop = &score.scoreText->object().add<platform::AnimationPlayer>();
  feedback.scorePop->clips = {{"ScorePop", 0.75F, false, {}}};
  feedback.defeatIn = defeat.entrance;
  feedback.runScore = defeat.runScore;
  feedback.bestTotal = defeat.bestTotal;
  feedback.newBest = defeat.newBest;

  // Finds the answer buttons by name, so add_answer_buttons must already have placed that root
  // directly under the canvas.
  bind_game_keys(*canvas.child(game_objects::kButtons), overlays);

  // Last, so its popups lie over everything else.
  add_network_messager(scene);
}

}  // namespace scenes
