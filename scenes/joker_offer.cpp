#include "scenes/joker_offer.hpp"

#include <array>
#include <string>

#include "cardtable/joker.hpp"
#include "cardtable/joker_panel.hpp"
#include "events/event_broker.hpp"
#include "scenes/card_assets.hpp"
#include "scenes/game_clips.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/layout.hpp"
#include "scenes/offer_stage.hpp"

namespace scenes {
namespace {

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
constexpr platform::Color kDim{0.0F, 0.0F, 0.0F, 0.6F};
constexpr platform::Color kLineColor{0.95F, 0.95F, 0.9F, 1.0F};

// The offer in the logical layout, relative to the panel (which stands at the screen's
// centre): the jokers in a row below the band a celebration's caption takes (between the score
// header and the title), their lines and the chosen one's caption under them. Each text gets
// the width of one joker's column, so neighbours never run into each other.
constexpr float kJokerRowY = 120.0F;
constexpr float kJokerSpacing = 340.0F;
constexpr float kJokerWidth = 300.0F;
constexpr float kJokerHeight = 430.0F;
constexpr float kColumnWidth = 330.0F;
constexpr float kTitleY = 400.0F;
constexpr float kLineY = -275.0F;  // relative to the joker
constexpr float kCaptionY = -385.0F;

// The label's box narrowed to one joker's column.
platform::Label& in_column(platform::Label& text) {
  auto* box = text.object().get<platform::RectArea>();
  box->width = kColumnWidth;
  box->height = 100.0F;
  return text;
}

// A joker card on the panel: its press (once it lies face up) chooses it, its animation
// applies it.
platform::Object& joker_card(platform::Object& panel_root, int index, CardType& record, OfferStage& stage) {
  platform::Object& object = place(panel_root, "Joker" + std::to_string(index), 0.0F, kJokerRowY);
  area(object, kJokerWidth, kJokerHeight);
  card_mesh(object, "joker", record.isModeChanger ? "joker/back" : "joker/shield");
  auto& joker = object.add<Joker>();
  joker.jokerType = &record;
  joker.button = &object.add<platform::Button>();
  joker.button->interactable = false;  // dealt face down; the stage frees it once face up
  joker.button->on_click.push_back([&stage, &joker] { stage.Pick(joker); });
  joker.animator = &object.add<platform::Animator>();
  joker.animator->controller = joker_controller();

  platform::Label& line = in_column(label(object, "Line", 0.0F, kLineY, "", 30.0F, kLineColor));
  line.object().set_active(false);
  platform::Label& caption = in_column(label(object, "Caption", 0.0F, kCaptionY, "", 40.0F, kGold));
  caption.object().set_active(false);
  joker.mtlText = &caption;

  stage.jokers.push_back(&joker);
  stage.lines.push_back(&line);
  object.set_active(false);
  return object;
}

}  // namespace

void OfferHold::on_created() {
  EventBroker::DisableButtons.Subscribe<&OfferHold::Offered>(this);
  EventBroker::EnableButtons.Subscribe<&OfferHold::Released>(this);
}

void OfferHold::on_destroyed() {
  EventBroker::DisableButtons.Unsubscribe<&OfferHold::Offered>(this);
  EventBroker::EnableButtons.Unsubscribe<&OfferHold::Released>(this);
}

void OfferHold::Offered(bool joker, bool /*effect*/) {
  if (joker) open_ = true;
}

void OfferHold::Released(int shieldNumber) {
  if (shieldNumber != 0) {
    open_ = false;
  } else if (open_) {
    EventBroker::CallDisableButtons(false, false);
  }
}

void joker_panel_template(platform::Object& root) {
  root.set_name(std::string(game_objects::kJokerPanel));
  platform::Object& dim = panel(root, "Dim", "ui/panel", true, kDim);
  auto& dim_animator = dim.add<platform::Animator>();
  dim_animator.controller = dim_controller();
  auto& stage = root.add<OfferStage>();
  // Under a holder of its own: the deal's look gathers the panel's children on its centre.
  platform::Object& heading = place(root, "Heading", 0.0F, 0.0F);
  stage.title = &label(heading, "Title", 0.0F, kTitleY, "Choose a joker", 72.0F, kGold).object();

  auto& jokers = root.add<JokerPanel>();
  root.add<platform::Animator>().controller = panel_controller();
  jokers.animator = &dim_animator;
  for (int i = 0; i < 3; ++i)
    jokers.CardPlaces.push_back(&place(root, "Place" + std::to_string(i),
                                       kJokerSpacing * static_cast<float>(i - 1), kJokerRowY));
  CardAssets& assets = card_assets();
  // Two mode jokers and one shield joker; the deal decides where each lands.
  std::array<CardType*, 3> records{&assets.mode_joker, &assets.shield_joker, &assets.mode_joker};
  for (int i = 0; i < 3; ++i)
    jokers.cards.push_back(&joker_card(root, i, *records[static_cast<std::size_t>(i)], stage));
  jokers.placeNumber = {0, 1, 2};
  // Lower-cased, each name is a mode key; the caption shows it as written.
  jokers.modes = {"RedBlack", "Prime", "EvenOdd", "Clubs", "Spades", "Hearts", "Diamonds"};
  jokers.jokerSprite = {"joker/shield"};
  for (const std::string& mode : jokers.modes) jokers.sprites.push_back({"joker/mode/" + mode});
}

}  // namespace scenes
