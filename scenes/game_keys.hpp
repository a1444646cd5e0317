// Which keys press which controls of the game scene: arrows and letters for the answers, Enter
// and Space for the main button of a panel. Escape is the back key, which the score reads.
#pragma once

#include "platform/object.hpp"

namespace scenes {

// `buttons` carries the answer buttons, `overlays` the defeat and pause panels.
void bind_game_keys(platform::Object& buttons, platform::Object& overlays);

}  // namespace scenes
