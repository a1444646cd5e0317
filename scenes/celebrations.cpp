#include "scenes/celebrations.hpp"

#include <tuple>

#include "cardtable/effect_destroyer.hpp"
#include "platform/animation.hpp"
#include "platform/renderers.hpp"
#include "scenes/game_clips.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/layout.hpp"

namespace scenes {

platform::Template effect_template(const std::string& name, const std::string& sprite, float size) {
  return [name, sprite, size](platform::Object& root) {
    root.set_name(name);
    root.set_local_position(kDeckPlace);
    image(root, sprite, size, size);
    root.add<platform::Animator>().controller = effect_controller();
    root.add<EffectDestroyer>().delay = timing::kEffectStay;
  };
}

void text_effect_template(platform::Object& root) {
  root.set_name("TextEffect");
  root.set_local_position({0.0F, 620.0F, 0.0F});
  root.add<platform::Animator>().controller = effect_controller();
  auto& destroyer = root.add<EffectDestroyer>();
  destroyer.delay = timing::kEffectStay;
  for (const auto& [name, y, height] :
       {std::tuple{"Big", 60.0F, 220.0F}, std::tuple{"Small", -110.0F, 120.0F}}) {
    platform::Object& text = place(root, name, 0.0F, y);
    area(text, 900.0F, height);
    destroyer.texts.push_back(&text.add<platform::SpriteRenderer>());
  }
}

}  // namespace scenes
