// One frame of the main menu with the world board shown: 101 rows (the first 100 places of a
// board of 150 seeded players and the player's own row under them) in the leaderboards panel,
// updated by the engine and drawn by the software renderer into a hidden window, at a small
// and at a full phone resolution; with separate figures for the update alone and the draw
// alone. The player signs in through the loading scene, presses the leaderboards tab and then
// "World", as a player would, against the embedded backend.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "frontend/sdl/painter.hpp"
#include "frontend/sdl/window.hpp"
#include "menu_session.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/network_popup.hpp"

namespace {

constexpr float kFrame = bench_menu::MenuSession::kFrame;
constexpr int kPlayers = 150;
constexpr auto kTimeout = std::chrono::seconds(30);
// A second of frames drawn before timing, so every picture and text is made.
constexpr int kWarmUpFrames = 60;

struct Menu {
  std::filesystem::path dir;
  std::unique_ptr<bench_menu::MenuSession> session;
  std::unique_ptr<frontend::Window> window;
  bool drawing = false;
  std::string error;
  int rows = 0;

  Menu(int width, int height) {
    // NEXTCARD_BENCH_ACCELERATED=1 measures the accelerated renderer on the display instead.
    const char* accelerated_env = std::getenv("NEXTCARD_BENCH_ACCELERATED");
    const bool accelerated = accelerated_env != nullptr && std::string(accelerated_env) == "1";
    if (!accelerated) setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char folder[] = "/tmp/nextcard-menu-bench-XXXXXX";
    dir = mkdtemp(folder);
    bench_menu::ensure_seeded_board(dir, kPlayers);
    bench_menu::SessionOptions options;
    options.backend_dir = dir;
    session = std::make_unique<bench_menu::MenuSession>(options);

    frontend::WindowOptions window_options;
    window_options.width = width;
    window_options.height = height;
    window_options.hidden = true;
    window_options.software = !accelerated;
    window_options.vsync = false;
    window = std::make_unique<frontend::Window>(window_options);
    window->set_front_roots({"Overlays", std::string(scenes::kNetworkMessagerObject)});
    engine::Engine& engine = session->engine();
    engine.add_frame_start_hook([this, &engine] { window->poll(engine.input()); });
    engine.add_frame_end_hook([this, &engine] {
      if (!drawing) return;
      window->draw(engine.objects());
      window->present();
    });

    if (!session->reach_menu(kTimeout)) {
      error = "the sign-in did not reach the main menu";
      return;
    }
    if (!session->open_boards(kTimeout)) {
      error = "the own country's board did not settle";
      return;
    }
    const bench_menu::BoardArrival world = session->press_world(kTimeout, false);
    if (!world.arrived) {
      error = "the world board did not arrive";
      return;
    }
    rows = world.rows;
    drawing = true;
    engine.run_frames(kWarmUpFrames, kFrame);
    if (static_cast<int>(bench_menu::MenuSession::rows().size()) != rows)
      error = "the board changed after it arrived";
  }

  ~Menu() {
    drawing = false;
    session.reset();
    window.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  bool ready(benchmark::State& state) const {
    if (error.empty()) return true;
    state.SkipWithError(error.c_str());
    return false;
  }
};

void BM_MenuFrame(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!menu.ready(state)) return;
  for (auto _ : state) menu.session->engine().step(kFrame);
  state.counters["rows"] = menu.rows;
  state.counters["textures"] = static_cast<double>(menu.window->painter().texture_count());
}
BENCHMARK(BM_MenuFrame)->Args({432, 936})->Args({1080, 2340})->Unit(benchmark::kMillisecond);

// The engine's part of a frame alone, the window not drawn: what BM_MenuFrame adds to the draw.
void BM_MenuUpdateOnly(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!menu.ready(state)) return;
  menu.drawing = false;
  for (auto _ : state) menu.session->engine().step(kFrame);
  state.counters["rows"] = menu.rows;
}
BENCHMARK(BM_MenuUpdateOnly)->Args({432, 936})->Unit(benchmark::kMillisecond);

void BM_MenuDrawOnly(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!menu.ready(state)) return;
  for (auto _ : state) {
    // Drawn though the menu stands still: the cost of a frame that changed.
    menu.window->painter().invalidate();
    menu.window->draw(menu.session->engine().objects());
    menu.window->present();
  }
  state.counters["rows"] = menu.rows;
}
BENCHMARK(BM_MenuDrawOnly)->Args({432, 936})->Args({1080, 2340})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
