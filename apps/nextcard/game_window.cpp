#include "game_window.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/curl_transport.hpp"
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

// The window a run is drawn in, with its front roots and the pictures every run shows made;
// nullptr (the reason told) when no window opens.
std::unique_ptr<frontend::Window> open_game_window(const GameOptions& options) {
  frontend::WindowOptions window_options;
  window_options.width = options.window_width;
  window_options.height = options.window_height;
  std::unique_ptr<frontend::Window> window;
  try {
    window = std::make_unique<frontend::Window>(window_options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "nextcard: %s\n", failure.what());
    return nullptr;
  }
  // Dealt cards and celebrations are made at the top level during play; the game menu (pause
  // button, joker panel) and the overlay panels stay above them, and problem popups above all.
  window->set_front_roots({std::string(scenes::game_objects::kGameMenu), "Overlays",
                           std::string(scenes::kNetworkMessagerObject)});
  window->painter().preload(pictures_to_preload());
  return window;
}

// What the frame hooks and the frame loop share while the window is open.
struct WindowSession {
  frontend::Window& window;
  const GameOptions& options;
  std::unique_ptr<HeadlessPlayer> player;
  bool open = true;
  bool drawing = true;
  int frames = 0;
  int exit_code = 0;
};

// Writes the screenshot (and the layout dump) asked for; false when either cannot be written.
bool take_screenshot(frontend::Window& window, const GameOptions& options) {
  bool written = true;
  std::string error;
  if (!window.screenshot(options.screenshot, error)) {
    std::fprintf(stderr, "nextcard: screenshot %s: %s\n", options.screenshot.c_str(), error.c_str());
    written = false;
  }
  if (!options.layout_dump.empty() && !write_text(options.layout_dump, window.layout_dump())) {
    std::fprintf(stderr, "nextcard: cannot write %s\n", options.layout_dump.c_str());
    written = false;
  }
  return written;
}

// Each frame starts with the window's events and ends with the player's move and the draw; the
// screenshot frame closes the window.
void hook_window(engine::Engine& engine, WindowSession& session) {
  engine.add_frame_start_hook([&engine, &session] {
    if (session.drawing && !session.window.poll(engine.input())) session.open = false;
  });
  engine.add_frame_end_hook([&engine, &session] {
    if (!session.drawing) return;
    if (session.player) session.player->on_frame();
    session.window.draw(engine.objects());
    ++session.frames;
    const GameOptions& options = session.options;
    if (!options.screenshot.empty() && session.frames == options.screenshot_frames) {
      if (!take_screenshot(session.window, options)) session.exit_code = 1;
      session.open = false;
    }
    session.window.present();
  });
}

// Runs frames until the window closes, the frame limit or the device asks to quit.
void run_frames(engine::Engine& engine, WindowSession& session) {
  const GameOptions& options = session.options;
  // A screenshot run steps game time by whole frames so frame N always shows the same moment.
  const bool fixed_step = !options.screenshot.empty();
  using Clock = std::chrono::steady_clock;
  const auto frame_length =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFramesPerSecond));
  float dt = 1.0F / kFramesPerSecond;
  auto last = Clock::now();
  while (session.open && session.frames < options.max_frames && !engine.device().quit_requested()) {
    const auto started = Clock::now();
    engine.step(dt);
    // Present waits for vsync only when a frame was drawn; on a still screen the loop sleeps
    // here until the next frame, woken by input so that a press is answered sooner, but
    // never running frames faster than twice the rate.
    const auto next = started + frame_length;
    const double left = std::chrono::duration<double>(next - Clock::now()).count();
    if (session.window.wait(left)) {
      std::this_thread::sleep_until(started + frame_length / 2);
    } else {
      std::this_thread::sleep_until(next);
    }
    const auto now = Clock::now();
    if (!fixed_step) dt = std::min(std::chrono::duration<float>(now - last).count(), 0.25F);
    last = now;
  }
}

// Frames run undrawn after the window closes so the last posts reach the backend.
void settle(engine::Engine& engine, WindowSession& session) {
  session.drawing = false;
  for (int frame = 0; frame < kSettleFrames; ++frame) engine.step(1.0F / kFramesPerSecond);
}

}  // namespace

int run_window_game(const GameOptions& options) {
  const std::optional<GameBackend> backend = start_game_backend(options);
  if (!backend) return 1;

  engine::EngineOptions engine_options;
  engine_options.data_dir = backend->data_dir;
  engine_options.seed = options.seed;
  engine::Engine engine(engine_options);

  const std::unique_ptr<frontend::Window> window = open_game_window(options);
  if (!window) return 1;

  online::HttpBackendSettings client_settings;
  client_settings.base_url = backend->base_url;
  online::HttpBackend client(client_settings, engine::make_curl_transport);
  engine.set_backend(&client);
  register_game_scenes(engine);

  WindowSession session{
      *window, options,
      options.autoplay ? std::make_unique<HeadlessPlayer>(1'000'000, nullptr, options.name) : nullptr};
  hook_window(engine, session);
  // The loading scene logs in (and asks a new player for a name), then opens the menu's
  // stand-in, which deals a run; leaving a run goes back to it.
  engine.load_scene(options.start_scene);
  run_frames(engine, session);
  settle(engine, session);
  engine.set_backend(nullptr);
  return session.exit_code;
}

}  // namespace nextcard_app
