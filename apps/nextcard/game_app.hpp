// The game program's run: the engine, the backend (embedded unless a URL is given), the
// scenes, and either the window or the headless player. main() only reads the flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace nextcard_app {

struct GameOptions {
  bool headless = false;
  int runs = 1;
  // The display name a headless or autoplayed first run chooses; empty: a default.
  std::string name;
  // Headless: stop once the loading scene has opened the main menu (times the sign-in alone).
  bool until_menu = false;
  // The scene the game opens on: the loading scene (0), or the account scene (1), which no
  // other scene opens.
  int start_scene = 0;
  std::optional<std::uint32_t> seed;
  // Empty: start the embedded backend.
  std::string backend_url;
  // Preferences, device identifier and the embedded backend's records; empty: the user's
  // data folder.
  std::filesystem::path data_dir;
  // A headless run gives up after this many frames, so a stuck scene cannot hang it.
  int max_frames = 2'000'000;
  // Window: write a screenshot after this many frames (0: never) and quit.
  std::string screenshot;
  int screenshot_frames = 0;
  // Window: after the screenshot frame, each drawn button's name and rectangle as JSON lines.
  std::string layout_dump;
  // Window: the headless player's strategy presses the buttons (a demonstration, and a way to
  // take screenshots mid-run).
  bool autoplay = false;
  // Window size in screen points; 0 fits the display.
  int window_width = 0;
  int window_height = 0;
};

// The data folder and the backend a game talks to: the embedded one, started here, unless
// the options name a URL.
struct GameBackend {
  std::filesystem::path data_dir;
  std::string base_url;
  std::shared_ptr<void> embedded;  // keeps the embedded backend running
};

// Writes why to standard error and returns nothing when there is no data folder or the
// embedded backend cannot start.
std::optional<GameBackend> start_game_backend(const GameOptions& options);
// The scenes the game plays: loading (log-in and naming), the menu's stand-in and the game.
void register_game_scenes(engine::Engine& engine);

// Parses the flags; on a bad flag writes the reason to `error` and returns nothing.
std::optional<GameOptions> parse_game_options(int argc, const char* const* argv, std::string& error);
const char* game_usage();

// Plays runs with the headless player, printing to `out`. Returns the process exit code.
int run_headless_game(const GameOptions& options, std::FILE* out);

}  // namespace nextcard_app
