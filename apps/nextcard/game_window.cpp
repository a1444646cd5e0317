#include "game_window.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/engine.hpp"
#include "frontend/art/picture_book.hpp"
#include "frontend/sdl/painter.hpp"
#include "frontend/sdl/window.hpp"
#include "headless_player.hpp"
#include "online/http_backend.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/loading_scene.hpp"
#include "scenes/network_popup.hpp"

namespace nextcard_app {
namespace {

constexpr int kFramesPerSecond = 60;
// Frames run after the window closes so the last posts reach the backend.
constexpr int kSettleFrames = 30;

// Pictures every run shows, made before the first frame so the first deal does not stall.
std::vector<std::string> pictures_to_preload() {
  std::vector<std::string> names = frontend::card_picture_names();
  for (const char* name : {"ui/table", "ui/glow", "ui/button", "ui/button/green", "ui/field", "ui/panel",
                           "ui/shield", "joker/back", "joker/shield", "fx/glow", "fx/card_shadow",
                           "effect/low", "effect/mid", "effect/high"}) {
    names.emplace_back(name);
  }
  return names;
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int run_window_game(const GameOptions& options) {
  const std::optional<GameBackend> backend = start_game_backend(options);
  if (!backend) return 1;

  engine::EngineOptions engine_options;
  engine_options.data_dir = backend->data_dir;
  engine_options.seed = options.seed;
  engine::Engine engine(engine_options);

  frontend::WindowOptions window_options;
  window_options.width = options.window_width;
  window_options.height = options.window_height;
  std::unique_ptr<frontend::Window> window;
  try {
    window = std::make_unique<frontend::Window>(window_options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "nextcard: %s\n", failure.what());
    return 1;
  }
  // Dealt cards and celebrations are made at the top level during play; the game menu (pause
  // button, joker panel) and the overlay panels stay above them, and problem popups above all.
  window->set_front_roots({std::string(scenes::game_objects::kGameMenu), "Overlays",
                           std::string(scenes::kNetworkMessagerObject)});
  window->painter().preload(pictures_to_preload());

  int exit_code = 0;
  {
    online::HttpBackendSettings client_settings;
    client_settings.base_url = backend->base_url;
    online::HttpBackend client(client_settings);
    engine.set_backend(&client);
    register_game_scenes(engine);

    std::unique_ptr<HeadlessPlayer> player;
    if (options.autoplay) player = std::make_unique<HeadlessPlayer>(1'000'000, nullptr, options.name);
    bool open = true;
    bool drawing = true;
    int frames = 0;
    engine.add_frame_start_hook([&] {
      if (drawing && !window->poll(engine.input())) open = false;
    });
    engine.add_frame_end_hook([&] {
      if (!drawing) return;
      if (player) player->on_frame();
      window->draw(engine.objects());
      ++frames;
      if (!options.screenshot.empty() && frames == options.screenshot_frames) {
        std::string error;
        if (!window->screenshot(options.screenshot, error)) {
          std::fprintf(stderr, "nextcard: screenshot %s: %s\n", options.screenshot.c_str(), error.c_str());
          exit_code = 1;
        }
        if (!options.layout_dump.empty() && !write_text(options.layout_dump, window->layout_dump())) {
          std::fprintf(stderr, "nextcard: cannot write %s\n", options.layout_dump.c_str());
          exit_code = 1;
        }
        open = false;
      }
      window->present();
    });
    // The loading scene logs in (and asks a new player for a name), then opens the menu's
    // stand-in, which deals a run; leaving a run goes back to it.
    engine.load_scene(options.start_scene);

    // A screenshot run steps game time by whole frames so frame N always shows the same moment.
    const bool fixed_step = !options.screenshot.empty();
    using Clock = std::chrono::steady_clock;
    const auto frame_length =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFramesPerSecond));
    float dt = 1.0F / kFramesPerSecond;
    auto last = Clock::now();
    while (open && frames < options.max_frames && !engine.device().quit_requested()) {
      const auto started = Clock::now();
      engine.step(dt);
      // Present waits for vsync only when a frame was drawn; on a still screen the loop sleeps
      // here until the next frame, woken by input so that a press is answered sooner, but
      // never running frames faster than twice the rate.
      const auto next = started + frame_length;
      const double left = std::chrono::duration<double>(next - Clock::now()).count();
      if (window->wait(left)) {
        std::this_thread::sleep_until(started + frame_length / 2);
      } else {
        std::this_thread::sleep_until(next);
      }
      const auto now = Clock::now();
      if (!fixed_step) dt = std::min(std::chrono::duration<float>(now - last).count(), 0.25F);
      last = now;
    }
    drawing = false;
    for (int settle = 0; settle < kSettleFrames; ++settle) engine.step(1.0F / kFramesPerSecond);
    engine.set_backend(nullptr);
  }
  return exit_code;
}

}  // namespace nextcard_app
