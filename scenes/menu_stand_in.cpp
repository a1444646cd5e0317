/*
 * Fills the scene with the table picture and one component that loads the game scene.
 */
#include "scenes/menu_stand_in.hpp"

#include "engine/scene_loader.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/layout.hpp"

namespace scenes {
namespace {

class DealAgain : public platform::Component {
 public:
  // The load hangs on the component's start; the builder itself only adds objects.
  void on_started() override { platform::scenes().load(kGameScene); }
};

}  // namespace

void build_menu_stand_in(engine::SceneBuilder& scene) {
  platform::Object& root = scene.add_object("MenuStandIn");
  image(root, "ui/table", kScreenWidth, kScreenHeight);
  root.add<DealAgain>();
}

}  // namespace scenes
