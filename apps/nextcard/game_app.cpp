/*
 * Sets up the backend and plays the game without a window. start_game_backend settles the data
 * folder and either takes the given URL or starts an embedded server; run_headless_game then ties
 * an engine, an HTTP client and a HeadlessPlayer together and steps frames until the player
 * finishes, the menu is reached when that was asked for, or the frame limit runs out. The objects
 * point at one another, so the order in which they are made and released matters.
 */
#include "game_app.hpp"

#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

#include "apps/embedded-backend/embedded_backend.hpp"
#include "engine/curl_transport.hpp"
#include "engine/engine.hpp"
#include "headless_player.hpp"
#include "online/http_backend.hpp"
#include "scenes/account_scene.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/loading_scene.hpp"
#include "scenes/menu_scene.hpp"

namespace nextcard_app {
namespace {

// A fixed step instead of measured time: 120 steps are two seconds of game time, however fast they
// run.
constexpr float kFrame = 1.0F / 60.0F;

}  // namespace

std::optional<GameBackend> start_game_backend(const GameOptions& options) {
  GameBackend backend;
  // Needed even with a backend URL, because the engine is given this folder as well.
  backend.data_dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
  if (backend.data_dir.empty()) {
    std::fprintf(stderr, "nextcard: no data folder: set HOME or XDG_DATA_HOME, or give --data-dir\n");
    return std::nullopt;
  }
  backend.base_url = options.backend_url;
  if (backend.base_url.empty()) {
    try {
      EmbeddedBackendOptions backend_options;
      backend_options.data_dir = backend.data_dir;
      backend_options.log = [](std::string_view) {};  // the game prints its own lines
      auto embedded = std::make_shared<EmbeddedBackend>(std::move(backend_options));
      // Read before the move below leaves `embedded` empty.
      backend.base_url = embedded->base_url();
      backend.embedded = std::move(embedded);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "nextcard: cannot start the embedded backend: %s\n", failure.what());
      return std::nullopt;
    }
  }
  return backend;
}

void register_game_scenes(engine::Engine& engine) {
  engine.register_scene(scenes::kLoadingScene, scenes::build_loading_scene);
  engine.register_scene(scenes::kAccountScene, scenes::build_account_scene);
  engine.register_scene(scenes::kMenuScene, scenes::build_menu_scene);
  engine.register_scene(scenes::kGameScene, scenes::build_game_scene);
}

int run_headless_game(const GameOptions& options, std::FILE* out) {
  // Declared before the engine and the client and so destroyed after them: an embedded server is
  // still there while they shut down.
  const std::optional<GameBackend> backend = start_game_backend(options);
  if (!backend) return 1;
  const std::filesystem::path& data_dir = backend->data_dir;
  const std::string& base_url = backend->base_url;

  engine::EngineOptions engine_options;
  engine_options.data_dir = data_dir;
  engine_options.seed = options.seed;
  engine::Engine engine(engine_options);
  {
    online::HttpBackendSettings client_settings;
    client_settings.base_url = base_url;
    online::HttpBackend client(client_settings, engine::make_curl_transport);
    engine.set_backend(&client);
    register_game_scenes(engine);

    HeadlessPlayer player(options.runs, out, options.name);
    player.set_network_idle([&client] { return client.in_flight() == 0; });
    bool playing = true;
    // The hook refers to locals of this block and stays registered, so no step may run once the
    // block has ended.
    engine.add_frame_end_hook([&player, &playing] {
      if (playing) player.on_frame();
    });
    engine.load_scene(scenes::kLoadingScene);
    int frames = 0;
    const auto done = [&] {
      return player.finished() || (options.until_menu && engine.active_index() == scenes::kMenuScene);
    };
    while (!done() && frames < options.max_frames) {
      engine.step(kFrame);
      ++frames;
    }
    // Decided before the settling steps, so that they cannot turn a run that hit the frame limit
    // into one that ended.
    const bool ended = done();
    playing = false;
    // Let the last posts reach the backend before it stops. Stopped at the menu, the loading
    // scene has nothing left in flight that the menu would not post again.
    if (!options.until_menu)
      for (int settle = 0; settle < 120; ++settle) engine.step(kFrame);
    // The engine outlives the client, so it must let go of the pointer before this block ends.
    engine.set_backend(nullptr);
    if (player.failed()) return 1;
    if (!ended) {
      std::fprintf(stderr, "nextcard: the runs did not end within %d frames\n", options.max_frames);
      return 1;
    }
  }
  return 0;
}

}  // namespace nextcard_app
