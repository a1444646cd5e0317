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

constexpr float kFrame = 1.0F / 60.0F;

bool parse_int(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

const char* game_usage() {
  return "usage: nextcard [--headless] [--runs N] [--seed S] [--name NAME] [--backend URL] [--data-dir DIR]\n"
         "                [--screenshot FILE [--screenshot-frames N] [--layout-dump FILE]]\n"
         "                [--max-frames N] [--window-size WxH] [--autoplay] [--until-menu]\n"
         "                [--scene loading|account]\n"
         "  --headless        play runs without a window, printing every deal and answer\n"
         "  --runs N          runs to play headless (default 1)\n"
         "  --seed S          seed of the random source (default: from the clock)\n"
         "  --name NAME       the display name a first run types when headless or autoplayed\n"
         "                    (default: Player and four digits)\n"
         "  --until-menu      headless: sign in through the loading scene, stop at the main menu\n"
         "  --scene NAME      the scene the window opens on: loading (default) or account, the\n"
         "                    login and registration forms\n"
         "  --backend URL     use this backend instead of starting the embedded one\n"
         "  --data-dir DIR    preferences, device identifier and embedded records\n"
         "                    (default: $XDG_DATA_HOME/nextcard or ~/.local/share/nextcard)\n"
         "  --screenshot FILE write the window to FILE (PNG) after N frames (default 120), then quit\n"
         "  --screenshot-frames N  frames before the screenshot (--frames N says the same)\n"
         "  --layout-dump FILE after the screenshot frame, write each drawn button's name and\n"
         "                    window rectangle to FILE as JSON lines\n"
         "  --max-frames N    stop after N frames\n"
         "  --autoplay        the window plays by itself, as --headless does\n"
         "  --window-size WxH window size in screen points (default: fits the display)\n";
}

std::optional<GameOptions> parse_game_options(int argc, const char* const* argv, std::string& error) {
  GameOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long number = 0;
    auto needs = [&](const char* what) {
      error = "option " + std::string(flag) + " needs " + what;
      return std::nullopt;
    };
    if (flag == "--headless") {
      options.headless = true;
    } else if (flag == "--runs") {
      if (value == nullptr || !parse_int(value, 1, 1'000'000, number))
        return needs("a number of runs from 1");
      options.runs = static_cast<int>(number);
      ++i;
    } else if (flag == "--seed") {
      if (value == nullptr || !parse_int(value, 0, 4'294'967'295L, number))
        return needs("a seed from 0 to 4294967295");
      options.seed = static_cast<std::uint32_t>(number);
      ++i;
    } else if (flag == "--name") {
      if (value == nullptr || *value == '\0') return needs("a display name");
      options.name = value;
      ++i;
    } else if (flag == "--backend") {
      if (value == nullptr) return needs("a URL");
      options.backend_url = value;
      ++i;
    } else if (flag == "--data-dir") {
      if (value == nullptr) return needs("a folder");
      options.data_dir = value;
      ++i;
    } else if (flag == "--screenshot") {
      if (value == nullptr) return needs("a file name");
      options.screenshot = value;
      ++i;
    } else if (flag == "--scene") {
      const std::string_view scene = value == nullptr ? "" : value;
      if (scene == "loading") {
        options.start_scene = scenes::kLoadingScene;
      } else if (scene == "account") {
        options.start_scene = scenes::kAccountScene;
      } else {
        return needs("loading or account");
      }
      ++i;
    } else if (flag == "--until-menu") {
      options.until_menu = true;
    } else if (flag == "--autoplay") {
      options.autoplay = true;
    } else if (flag == "--max-frames") {
      if (value == nullptr || !parse_int(value, 1, 2'000'000'000, number))
        return needs("a number of frames from 1");
      options.max_frames = static_cast<int>(number);
      ++i;
    } else if (flag == "--layout-dump") {
      if (value == nullptr) return needs("a file name");
      options.layout_dump = value;
      ++i;
    } else if (flag == "--window-size") {
      long width = 0;
      long height = 0;
      const std::string text = value == nullptr ? "" : value;
      const auto cross = text.find('x');
      if (cross == std::string::npos || !parse_int(text.substr(0, cross).c_str(), 100, 16384, width) ||
          !parse_int(text.substr(cross + 1).c_str(), 100, 16384, height))
        return needs("a size like 432x936");
      options.window_width = static_cast<int>(width);
      options.window_height = static_cast<int>(height);
      ++i;
    } else if (flag == "--frames" || flag == "--screenshot-frames") {
      if (value == nullptr || !parse_int(value, 1, 100'000'000, number))
        return needs("a number of frames from 1");
      options.screenshot_frames = static_cast<int>(number);
      ++i;
    } else {
      error = "unknown option " + std::string(flag);
      return std::nullopt;
    }
  }
  if (!options.layout_dump.empty() && options.screenshot.empty()) {
    error = "option --layout-dump needs --screenshot (it is written after the screenshot frame)";
    return std::nullopt;
  }
  if (!options.screenshot.empty() && options.screenshot_frames == 0) options.screenshot_frames = 120;
  if (options.headless && options.start_scene != scenes::kLoadingScene) {
    error = "option --scene account needs the window (the headless player plays from the loading scene)";
    return std::nullopt;
  }
  return options;
}

std::optional<GameBackend> start_game_backend(const GameOptions& options) {
  GameBackend backend;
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
    bool playing = true;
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
    const bool ended = done();
    playing = false;
    // Let the last posts reach the backend before it stops. Stopped at the menu, the loading
    // scene has nothing left in flight that the menu would not post again.
    if (!options.until_menu)
      for (int settle = 0; settle < 120; ++settle) engine.step(kFrame);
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
