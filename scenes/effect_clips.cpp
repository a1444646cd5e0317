// The celebration effects' animation states.
#include "scenes/game_clips.hpp"

namespace scenes {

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

std::shared_ptr<const platform::AnimatorController> text_effect_controller() {
  static const auto controller = [] {
    auto made = std::make_shared<platform::AnimatorController>();
    // The caption pops in and holds still (the bursts spin); it leaves by the same "GoOut".
    made->states = {{"TextShow", timing::kEffectStay, false, {}},
                    {"GoOut", timing::kEffectOut, false, {{timing::kEffectOut, "DestroySelf"}}}};
    made->entry = "TextShow";
    return made;
  }();
  return controller;
}

}  // namespace scenes
