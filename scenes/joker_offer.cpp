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

namespace scenes {
namespace {

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
constexpr platform::Color kDim{0.0F, 0.0F, 0.0F, 0.6F};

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

}  // namespace scenes
