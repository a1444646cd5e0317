// The game in its window: the same set-up as a headless run (the backend, the engine, the
// scenes), then the real-time frame loop drawing into the SDL window until it is closed.
#pragma once

#include "game_app.hpp"

namespace nextcard_app {

// Returns the process exit code.
int run_window_game(const GameOptions& options);

}  // namespace nextcard_app
