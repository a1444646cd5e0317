#include "scenes/game_clips.hpp"

namespace scenes {
namespace {

using platform::Condition;
using Kind = platform::Condition::Kind;

}  // namespace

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

}  // namespace scenes
