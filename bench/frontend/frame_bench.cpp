// One frame of the game in the window: the engine's update of the game scene mid-run (the
// headless player answering as a player would) and the painter drawing it, with the software
// renderer at a small and at a full phone resolution. Separate figures for the update alone and
// the draw alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/embedded-backend/embedded_backend.hpp"
#include "engine/engine.hpp"
#include "frontend/sdl/painter.hpp"
#include "frontend/sdl/window.hpp"
#include "game_app.hpp"
#include "headless_player.hpp"
#include "online/http_backend.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/loading_scene.hpp"

namespace {

constexpr float kFrame = 1.0F / 60.0F;
// Ten seconds of play: logged in, a few answers given, cards in the archive row.
constexpr int kWarmUpFrames = 600;

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<nextcard_app::EmbeddedBackend> backend;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<online::HttpBackend> client;
  std::unique_ptr<frontend::Window> window;
  std::unique_ptr<nextcard_app::HeadlessPlayer> player;
  bool drawing = true;

  Game(int width, int height) {
    // NEXTCARD_BENCH_ACCELERATED=1 measures the accelerated renderer on the display instead.
    const char* accelerated_env = std::getenv("NEXTCARD_BENCH_ACCELERATED");
    const bool accelerated = accelerated_env != nullptr && std::string(accelerated_env) == "1";
    if (!accelerated) setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char folder[] = "/tmp/nextcard-frame-bench-XXXXXX";
    dir = mkdtemp(folder);
    nextcard_app::EmbeddedBackendOptions backend_options;
    backend_options.data_dir = dir;
    backend_options.log = [](std::string_view) {};
    backend = std::make_unique<nextcard_app::EmbeddedBackend>(std::move(backend_options));
    engine::EngineOptions engine_options;
    engine_options.seed = 11;
    engine = std::make_unique<engine::Engine>(engine_options);
    online::HttpBackendSettings settings;
    settings.base_url = backend->base_url();
    client = std::make_unique<online::HttpBackend>(settings);
    engine->set_backend(client.get());
    nextcard_app::register_game_scenes(*engine);

    frontend::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.software = !accelerated;
    options.vsync = false;
    window = std::make_unique<frontend::Window>(options);
    window->set_front_roots({std::string(scenes::game_objects::kGameMenu), "Overlays"});
    player = std::make_unique<nextcard_app::HeadlessPlayer>(1'000'000, nullptr);
    engine->add_frame_start_hook([this] { window->poll(engine->input()); });
    engine->add_frame_end_hook([this] {
      player->on_frame();
      if (!drawing) return;
      window->draw(engine->objects());
      window->present();
    });
    engine->load_scene(scenes::kLoadingScene);
    engine->run_frames(kWarmUpFrames, kFrame);
  }

  ~Game() {
    drawing = false;
    engine->set_backend(nullptr);
    engine.reset();
    client.reset();
    window.reset();
    backend.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

void BM_GameFrame(benchmark::State& state) {
  Game game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (game.engine->active_index() != scenes::kGameScene) {
    state.SkipWithError("the game scene did not start");
    return;
  }
  for (auto _ : state) game.engine->step(kFrame);
  state.counters["textures"] = static_cast<double>(game.window->painter().texture_count());
}
BENCHMARK(BM_GameFrame)->Args({432, 936})->Args({1080, 2340})->Unit(benchmark::kMillisecond);

// The engine's part of a frame alone, the window not drawn: what BM_GameFrame adds to the draw.
void BM_UpdateOnly(benchmark::State& state) {
  Game game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  game.drawing = false;
  for (auto _ : state) game.engine->step(kFrame);
}
BENCHMARK(BM_UpdateOnly)->Args({432, 936})->Unit(benchmark::kMillisecond);

void BM_DrawOnly(benchmark::State& state) {
  Game game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    game.window->draw(game.engine->objects());
    game.window->present();
  }
}
BENCHMARK(BM_DrawOnly)->Args({432, 936})->Args({1080, 2340})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
