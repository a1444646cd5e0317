// The start of the game until the loading and menu scenes exist: scene 0 logs in with the
// device identifier, stores the player's identifier and country, and opens the game scene;
// scene 2 (leaving a run) deals a new run at once.
#pragma once

namespace engine {
class SceneBuilder;
}

namespace scenes {

inline constexpr int kStartScene = 0;
inline constexpr int kMenuScene = 2;

void build_start_scene(engine::SceneBuilder& scene);
void build_menu_stand_in(engine::SceneBuilder& scene);

}  // namespace scenes
