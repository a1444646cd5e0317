#include "scenes/game_keys.hpp"

namespace scenes {

void bind_game_keys(platform::Object& /*buttons*/, platform::Object& /*overlays*/) {}

}  // namespace scenes
