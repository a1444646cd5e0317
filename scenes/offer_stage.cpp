#include "scenes/offer_stage.hpp"

#include <array>
#include <string_view>

#include "cardtable/game_modes.hpp"
#include "cardtable/joker.hpp"
#include "platform/animation.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "scenes/game_clips.hpp"

namespace scenes {
namespace {

struct ModeLine {
  std::string_view mode;  // as the panel configures it
  std::string_view says;
};

constexpr std::array kModeLines{
    ModeLine{"RedBlack", "Red or black"},   ModeLine{"Prime", "Prime or not"},
    ModeLine{"EvenOdd", "Even or odd"},     ModeLine{"Clubs", "Clubs or not"},
    ModeLine{"Spades", "Spades or not"},    ModeLine{"Hearts", "Hearts or not"},
    ModeLine{"Diamonds", "Diamonds or not"},
};

std::string mode_says(const std::string& mode) {
  for (const ModeLine& line : kModeLines) {
    if (line.mode == mode) return std::string(line.says);
  }
  return mode;
}

}  // namespace

std::string joker_line(const Joker& joker) {
  if (joker.jokerType == nullptr) return {};
  if (joker.jokerType->isModeChanger) {
    return mode_says(joker.mode) + " \u00B7 " + std::to_string(kSpecialModeAnswers) + " answers";
  }
  const int shields = joker.jokerType->roleNumber;
  return "+" + std::to_string(shields) + (shields == 1 ? " shield" : " shields");
}

const platform::CallTable& OfferStage::calls() const {
  static const auto table = platform::CallTable::of<OfferStage>(
      {{"RevealJokers", &OfferStage::RevealJokers}, {"EndOffer", &OfferStage::EndOffer}});
  return table;
}

void OfferStage::RevealJokers() {
  for (std::size_t i = 0; i < jokers.size(); ++i) {
    Joker* joker = jokers[i];
    // A joker already chosen or turned down keeps its button as the joker left it.
    if (joker == nullptr || joker->animator == nullptr || joker->animator->get_bool("Chosen")) continue;
    if (joker->button != nullptr) joker->button->interactable = true;
    if (i < lines.size() && lines[i] != nullptr) {
      lines[i]->text = joker_line(*joker);
      lines[i]->object().set_active(true);
    }
  }
}

void OfferStage::EndOffer() {
  if (title != nullptr) title->set_active(false);
}

void OfferStage::Pick(Joker& joker) {
  if (joker.animator == nullptr) {
    platform::log().error("offer stage: joker '" + joker.object().name() + "' has no animator");
  } else {
    joker.animator->set_bool(kPickedBool, true);
  }
  if (title != nullptr) title->set_active(false);
  joker.Clicked();
}

}  // namespace scenes
