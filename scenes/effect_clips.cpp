// The celebration effects' animation states.
#include "scenes/game_clips.hpp"

namespace scenes {
namespace {

using platform::Condition;
using Kind = platform::Condition::Kind;

}  // namespace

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

}  // namespace scenes
