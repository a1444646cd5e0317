// Scene 2 until the main menu exists: a table that deals a new run at once.
#pragma once

namespace engine {
class SceneBuilder;
}

namespace scenes {

inline constexpr int kMenuScene = 2;

void build_menu_stand_in(engine::SceneBuilder& scene);

}  // namespace scenes
