#include "scenes/offer_stage.hpp"

#include <algorithm>
#include <cctype>

#include "cards/game_modes.hpp"
#include "cardtable/joker.hpp"
#include "platform/animation.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "scenes/game_clips.hpp"
#include "scenes/play_feedback.hpp"

namespace scenes {
namespace {

// The mode as the table's mode line names it, by the key the joker switches to.
std::string mode_says(const std::string& mode) {
  std::string key = mode;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string title = ModeTitle(key);
  return title.empty() ? mode : title;
}

}  // namespace

std::string joker_line(const Joker& joker) {
  if (joker.jokerType == nullptr) return {};
  if (joker.jokerType->isModeChanger) {
    // Two lines on purpose: a joker's column is too narrow for both at a readable size.
    return mode_says(joker.mode) + "\n" + std::to_string(kSpecialModeAnswers) + " answers";
  }
  const int shields = joker.jokerType->roleNumber;
  return std::string("+").append(std::to_string(shields)).append(shields == 1 ? " shield" : " shields");
}

const platform::CallTable& OfferStage::calls() const {
  static const auto table = platform::CallTable::of<OfferStage>(
      {{"RevealJokers", &OfferStage::RevealJokers}, {"EndOffer", &OfferStage::EndOffer}});
  return table;
}

void OfferStage::RevealJokers() {
  NumberJokers();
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

// Keys 1, 2 and 3 choose the jokers as they lie from left to right, wherever the deal put them.
void OfferStage::NumberJokers() {
  std::vector<Joker*> in_order;
  for (Joker* joker : jokers) {
    if (joker != nullptr && joker->button != nullptr) in_order.push_back(joker);
  }
  std::sort(in_order.begin(), in_order.end(), [](const Joker* a, const Joker* b) {
    return a->object().local_position().x < b->object().local_position().x;
  });
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i]->button->keys = {std::to_string(i + 1)};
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
