// One frame of the game in the window: the engine's update of the game scene mid-run (the
// headless player answering as a player would) and the painter drawing it, at a small and at
// a full phone resolution, with the software renderer (SDL's dummy video driver, any machine)
// and with the OpenGL one (a hidden window on $DISPLAY, else SDL's offscreen driver; skipped,
// saying why, where no GL context can be made). Figures for a frame as the game runs (a frame
// that looks as the last is walked, not drawn), for a moving frame (always drawn), for a still
// screen (the player waiting to answer), and for the update alone and the draw alone.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "apps/embedded-backend/embedded_backend.hpp"
#include "engine/curl_transport.hpp"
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
// Frames at most for the last answer's animations to end while the player waits, and how many
// undrawn frames in a row make a still table.
constexpr int kSettleFrames = 300;
constexpr int kStillFrames = 30;
constexpr int kStillAttempts = 10;

enum Renderer { kSoftware = 0, kOpenGl = 1 };

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<nextcard_app::EmbeddedBackend> backend;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<online::HttpBackend> client;
  std::unique_ptr<frontend::Window> window;
  std::unique_ptr<nextcard_app::HeadlessPlayer> player;
  bool drawing = true;
  bool playing = true;
  // Every frame drawn, as if it had changed.
  bool always_draw = false;
  int drawn = 0;
  std::string failure;

  Game(int width, int height, Renderer renderer) {
    if (renderer == kSoftware) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
    } else {
      const char* display = std::getenv("DISPLAY");
      setenv("SDL_VIDEODRIVER", display != nullptr && *display != '\0' ? "x11" : "offscreen", 1);
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    }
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
    client = std::make_unique<online::HttpBackend>(settings, engine::make_curl_transport);
    engine->set_backend(client.get());
    nextcard_app::register_game_scenes(*engine);

    frontend::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.software = renderer == kSoftware;
    options.vsync = false;
    options.audio = false;
    try {
      window = std::make_unique<frontend::Window>(options);
    } catch (const std::exception& error) {
      failure = std::string("no window: ") + error.what();
      return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    const std::string name = window->renderer_name();
    if (renderer == kOpenGl && name != "opengl") {
      failure = "no OpenGL context could be made (the renderer is \"" + name + "\"); GL cases skipped";
      return;
    }
    window->set_front_roots({std::string(scenes::game_objects::kGameMenu), "Overlays"});
    player = std::make_unique<nextcard_app::HeadlessPlayer>(1'000'000, nullptr);
    engine->add_frame_start_hook([this] { window->poll(engine->input()); });
    engine->add_frame_end_hook([this] {
      if (playing) player->on_frame();
      if (!drawing) return;
      if (always_draw) window->painter().invalidate();
      window->draw(engine->objects());
      drawn += window->drew() ? 1 : 0;
      window->present();
    });
    engine->load_scene(scenes::kLoadingScene);
    engine->run_frames(kWarmUpFrames, kFrame);
  }

  // Whether the game scene is up; skips the benchmark, saying why, when not.
  bool ready(benchmark::State& state) {
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return false;
    }
    if (engine->active_index() != scenes::kGameScene) {
      state.SkipWithError("the game scene did not start");
      return false;
    }
    return true;
  }

  // Stops the player where the table then stands still (waiting for an answer; a joker offer
  // keeps its jokers moving, so the player plays on past it). Whether it found such a place.
  bool stand_still() {
    for (int attempt = 0; attempt < kStillAttempts; ++attempt) {
      playing = false;
      int still = 0;
      for (int frame = 0; frame < kSettleFrames && still < kStillFrames; ++frame) {
        drawn = 0;
        engine->step(kFrame);
        still = drawn == 0 ? still + 1 : 0;
      }
      if (still >= kStillFrames) return true;
      playing = true;
      engine->run_frames(kSettleFrames, kFrame);
    }
    return false;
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

Game make_game(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
          static_cast<Renderer>(state.range(2))};
}

void sizes_and_renderers(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"w", "h", "gl"});
  for (const int gl : {kSoftware, kOpenGl}) {
    bench->Args({432, 936, gl});
    bench->Args({1080, 2340, gl});
  }
  bench->Unit(benchmark::kMillisecond);
}

// Frames as the game runs them: the player answering, the cards moving most of the time.
void BM_GameFrame(benchmark::State& state) {
  Game game = make_game(state);
  if (!game.ready(state)) return;
  game.drawn = 0;
  for (auto _ : state) game.engine->step(kFrame);
  state.counters["drawn"] = benchmark::Counter(game.drawn, benchmark::Counter::kAvgIterations);
  state.counters["textures"] = static_cast<double>(game.window->painter().texture_count());
}
BENCHMARK(BM_GameFrame)->Apply(sizes_and_renderers);

// As BM_GameFrame with every frame drawn: what a moving screen costs, against the 16.7 ms of a
// frame at 60 Hz.
void BM_MovingFrame(benchmark::State& state) {
  Game game = make_game(state);
  if (!game.ready(state)) return;
  game.always_draw = true;
  for (auto _ : state) game.engine->step(kFrame);
}
BENCHMARK(BM_MovingFrame)->Apply(sizes_and_renderers);

// The player waiting for an answer, nothing moving: the walk of the tree and the update, no draw.
void BM_StillFrame(benchmark::State& state) {
  Game game = make_game(state);
  if (!game.ready(state)) return;
  if (!game.stand_still()) {
    state.SkipWithError("the table never stood still with the player waiting");
    return;
  }
  game.drawn = 0;
  for (auto _ : state) game.engine->step(kFrame);
  state.counters["drawn"] = benchmark::Counter(game.drawn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StillFrame)->Apply(sizes_and_renderers);

// The engine's part of a frame alone, the window not drawn: what BM_GameFrame adds to the draw.
void BM_UpdateOnly(benchmark::State& state) {
  Game game = make_game(state);
  if (!game.ready(state)) return;
  game.drawing = false;
  for (auto _ : state) game.engine->step(kFrame);
}
BENCHMARK(BM_UpdateOnly)->Args({432, 936, kSoftware})->Unit(benchmark::kMillisecond);

// The draw alone of one mid-run frame, drawn every time.
void BM_DrawOnly(benchmark::State& state) {
  Game game = make_game(state);
  if (!game.ready(state)) return;
  for (auto _ : state) {
    game.window->painter().invalidate();
    game.window->draw(game.engine->objects());
    game.window->present();
  }
}
BENCHMARK(BM_DrawOnly)->Apply(sizes_and_renderers);

}  // namespace

BENCHMARK_MAIN();
