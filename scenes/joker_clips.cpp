// The joker panel's and the jokers' animation states.
#include "scenes/game_clips.hpp"

namespace scenes {
namespace {

using platform::Condition;
using Kind = platform::Condition::Kind;

}  // namespace

std::shared_ptr<const platform::AnimatorController> panel_controller() {
  static const auto controller = [] {
    auto made = std::make_shared<platform::AnimatorController>();
    // "RevealJokers" and "EndOffer" go to the scene's offer stage: the jokers can be chosen
    // only once they lie face up, and the title goes as soon as the panel starts to leave.
    made->states = {
        {"DealJokers",
         timing::kDealJokers,
         false,
         {{0.0F, "RandomizeJoker"}, {timing::kCallCards, "CallCards"}, {timing::kDealJokers, "RevealJokers"}}},
        {"Waiting", 1.0F, true, {}},
        {"End",
         timing::kPanelEnd,
         false,
         {{0.0F, "EndOffer"}, {timing::kPanelEnd * 0.5F, "CallOffCards"}, {timing::kPanelEnd, "Die"}}},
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
    // The dim comes in slowly, so a celebration raised with the offer is seen before it darkens.
    made->states = {{"DimIn", timing::kDimIn, false, {}},
                    {"Shown", 1.0F, true, {}},
                    {"Hidden", timing::kPanelEnd, false, {}}};
    made->entry = "DimIn";
    made->transitions = {{"DimIn", "Shown", {}, true, 1.0F},
                         {"", "Hidden", {{Kind::Trigger, "End"}}, false, 1.0F}};
    return made;
  }();
  return controller;
}

std::shared_ptr<const platform::AnimatorController> joker_controller() {
  static const auto controller = [] {
    auto made = std::make_shared<platform::AnimatorController>();
    // Every joker of the offer gets "Chosen" when one is pressed; only the pressed one also has
    // "Picked". Both ways call EndJoker at the same moment, which acts for the chosen one alone.
    made->states = {{"Idle", 1.0F, true, {}},
                    {"Chosen", timing::kJokerChosen, false, {{timing::kJokerChosen, "EndJoker"}}},
                    {"NotChosen", timing::kJokerChosen, false, {{timing::kJokerChosen, "EndJoker"}}}};
    made->entry = "Idle";
    made->transitions = {
        {"Idle", "Chosen", {{Kind::IfTrue, "Chosen"}, {Kind::IfTrue, std::string(kPickedBool)}}, false, 1.0F},
        {"Idle", "NotChosen", {{Kind::IfTrue, "Chosen"}, {Kind::IfFalse, std::string(kPickedBool)}}, false, 1.0F}};
    return made;
  }();
  return controller;
}

}  // namespace scenes
