#include "scenes/celebrations.hpp"

#include <tuple>

#include "cardtable/effect_destroyer.hpp"
#include "platform/animation.hpp"
#include "platform/renderers.hpp"
#include "scenes/game_clips.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/layout.hpp"

namespace scenes {
namespace {

constexpr float kCaptionBandY = 575.0F;

}  // namespace

platform::Template effect_template(const std::string& name, const std::string& sprite, float size) {
  return [name, sprite, size](platform::Object& root) {
    root.set_name(name);
    root.set_local_position(kDeckPlace);
    image(root, sprite, size, size);
    root.add<platform::Animator>().controller = effect_controller();
    root.add<EffectDestroyer>().delay = timing::kEffectStay;
  };
}

// The caption pair stands in the band between the mode line under the score header (down to
// y 693) and the joker offer's title (up to y 458), so a goal met on a fifth point and the offer
// it brings are both seen; the bursts stay behind the offer's jokers.
void text_effect_template(platform::Object& root) {
  root.set_name("TextEffect");
  root.set_local_position({0.0F, kCaptionBandY, 0.0F});
  root.add<platform::Animator>().controller = text_effect_controller();
  auto& destroyer = root.add<EffectDestroyer>();
  destroyer.delay = timing::kEffectStay;
  for (const auto& [name, y, height] :
       {std::tuple{"Big", 40.0F, 150.0F}, std::tuple{"Small", -75.0F, 80.0F}}) {
    platform::Object& text = place(root, name, 0.0F, y);
    area(text, 900.0F, height);
    destroyer.texts.push_back(&text.add<platform::SpriteRenderer>());
  }
}

}  // namespace scenes
