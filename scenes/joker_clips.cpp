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

}  // namespace scenes
