// The game's flags, read through CLI11, and its --help text.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "game_app.hpp"
#include "scenes/account_scene.hpp"
#include "scenes/loading_scene.hpp"

namespace nextcard_app {
namespace {

// Succeeds only when the whole text is one base-10 number within the bounds. Empty text leaves
// `end` at the start, and "12x" leaves it on the x, so both are refused. A number too large for
// long comes back from strtol as the largest long, which the upper bound then has to reject.
// `value` is written even on failure, so callers use it only after true.
bool parse_int(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

// Like the other setters, returns false for a value it cannot take and leaves the options alone;
// apply_game_flags then words the error from the flag's table row. The upper bound keeps the cast
// to int exact.
bool set_runs(GameOptions& options, const std::string& value) {
  long number = 0;
  if (!parse_int(value.c_str(), 1, 1'000'000, number)) return false;
  options.runs = static_cast<int>(number);
  return true;
}

// The bounds are those of a 32-bit unsigned number, so the cast loses nothing, but the upper one
// needs a long wider than 32 bits. 0 is a seed like any other: the optional, not a special number,
// tells whether one was given.
bool set_seed(GameOptions& options, const std::string& value) {
  long number = 0;
  if (!parse_int(value.c_str(), 0, 4'294'967'295L, number)) return false;
  options.seed = static_cast<std::uint32_t>(number);
  return true;
}

// Empty is refused because an empty name in the options already means that a default is chosen.
bool set_name(GameOptions& options, const std::string& value) {
  if (value.empty()) return false;
  options.name = value;
  return true;
}

// Takes the text unchecked; an empty one means the same as leaving the flag out.
bool set_backend(GameOptions& options, const std::string& value) {
  options.backend_url = value;
  return true;
}

bool set_data_dir(GameOptions& options, const std::string& value) {
  options.data_dir = value;
  return true;
}

bool set_screenshot(GameOptions& options, const std::string& value) {
  options.screenshot = value;
  return true;
}

// The match is exact, capitals included, and an unknown name leaves the scene as it was.
bool set_scene(GameOptions& options, const std::string& value) {
  if (value == "loading") {
    options.start_scene = scenes::kLoadingScene;
  } else if (value == "account") {
    options.start_scene = scenes::kAccountScene;
  } else {
    return false;
  }
  return true;
}

// The upper bound stays under the largest 32-bit int, 2,147,483,647, so the cast is exact.
bool set_max_frames(GameOptions& options, const std::string& value) {
  long number = 0;
  if (!parse_int(value.c_str(), 1, 2'000'000'000, number)) return false;
  options.max_frames = static_cast<int>(number);
  return true;
}

bool set_layout_dump(GameOptions& options, const std::string& value) {
  options.layout_dump = value;
  return true;
}

// Splits at the first x: "432x936" gives 432 and 936, while "432x936x2" fails because "936x2" is
// not a number. Both halves are parsed before either is stored, so a bad height cannot leave a new
// width behind. The lower bound of 100 also means that 0, which fits the display, comes only from
// leaving the flag out.
bool set_window_size(GameOptions& options, const std::string& value) {
  long width = 0;
  long height = 0;
  const auto cross = value.find('x');
  if (cross == std::string::npos || !parse_int(value.substr(0, cross).c_str(), 100, 16384, width) ||
      !parse_int(value.substr(cross + 1).c_str(), 100, 16384, height))
    return false;
  options.window_width = static_cast<int>(width);
  options.window_height = static_cast<int>(height);
  return true;
}

// Starts from 1, so that 0 in the options can mean "not given" when parse_game_options fills in
// the default.
bool set_screenshot_frames(GameOptions& options, const std::string& value) {
  long number = 0;
  if (!parse_int(value.c_str(), 1, 100'000'000, number)) return false;
  options.screenshot_frames = static_cast<int>(number);
  return true;
}

// The value can be ignored here and in the other two switches, since apply_game_flags lets a
// switch through only with the value "true".
bool set_headless(GameOptions& options, const std::string& /*value*/) {
  options.headless = true;
  return true;
}

bool set_until_menu(GameOptions& options, const std::string& /*value*/) {
  options.until_menu = true;
  return true;
}

bool set_autoplay(GameOptions& options, const std::string& /*value*/) {
  options.autoplay = true;
  return true;
}

// A row of the flag table. `needs` does two jobs: it decides whether the flag is registered as a
// switch or as an option with a value, and it ends the error sentence.
struct GameFlag {
  const char* name;
  const char* needs;  // what a missing or bad value lacks; nullptr: the flag takes no value
  bool (*set)(GameOptions& options, const std::string& value);
};

// --frames is a flag of its own, not an alias, so a fault names the flag as it was typed.
constexpr std::array<GameFlag, 15> kGameFlags{{
    {"--headless", nullptr, &set_headless},
    {"--runs", "a number of runs from 1", &set_runs},
    {"--seed", "a seed from 0 to 4294967295", &set_seed},
    {"--name", "a display name", &set_name},
    {"--backend", "a URL", &set_backend},
    {"--data-dir", "a folder", &set_data_dir},
    {"--screenshot", "a file name", &set_screenshot},
    {"--scene", "loading or account", &set_scene},
    {"--until-menu", nullptr, &set_until_menu},
    {"--autoplay", nullptr, &set_autoplay},
    {"--max-frames", "a number of frames from 1", &set_max_frames},
    {"--layout-dump", "a file name", &set_layout_dump},
    {"--window-size", "a size like 432x936", &set_window_size},
    {"--frames", "a number of frames from 1", &set_screenshot_frames},
    {"--screenshot-frames", "a number of frames from 1", &set_screenshot_frames},
}};

// Only for flags with a `needs` text, since appending a null pointer to a string is undefined.
// Both callers keep to this: one tests for null, the other gets here only when a setter fails, and
// the setters of the switches return true.
std::string needs(const GameFlag& flag) {
  return "option " + std::string(flag.name) + " needs " + flag.needs;
}

// Reads the flags through CLI11 and applies them in the order given, so the first bad one is
// the one named and a later flag beats an earlier one.
bool apply_game_flags(int argc, const char* const* argv, GameOptions& options, std::string& error) {
  CLI::App app;
  app.set_help_flag();  // main() answers --help before the flags are read
  // Filled in table order, so an option's index here is also its row in kGameFlags; the loop that
  // applies the values depends on it.
  std::vector<const CLI::Option*> registered;
  for (const GameFlag& flag : kGameFlags) {
    if (flag.needs == nullptr) {
      registered.push_back(app.add_flag(flag.name));
    } else {
      // Each mention takes exactly one value, and TakeAll keeps the values of repeated mentions
      // instead of raising an error. "--runs 2 --runs 5" thus leaves both "2" and "5" to be
      // applied in turn.
      registered.push_back(
          app.add_option(flag.name)->expected(1)->allow_extra_args(false)->multi_option_policy(
              CLI::MultiOptionPolicy::TakeAll));
    }
  }
  // Skips the program name, so argc must be at least 1.
  std::vector<std::string> reversed(argv + 1, argv + argc);
  std::reverse(reversed.begin(), reversed.end());  // CLI11 reads a vector from its end
  try {
    // ExtrasError is itself a ParseError, so its handler has to come first or unknown options
    // would get the general message.
    app.parse(reversed);
  } catch (const CLI::ExtrasError&) {
    error = "unknown option " + app.remaining().front();
    return false;
  } catch (const CLI::ParseError& failure) {
    const std::string what = failure.what();
    for (const GameFlag& flag : kGameFlags) {
      // The colon is part of the match so that a message about --screenshot-frames is not taken
      // for one about --screenshot.
      if (flag.needs != nullptr && what.rfind(std::string(flag.name) + ":", 0) == 0) {
        error = needs(flag);
        return false;
      }
    }
    error = what;
    return false;
  }
  // CLI11 takes a bare "--" as the end of the flags; the game has no arguments to follow it.
  if (std::find(argv + 1, argv + argc, std::string_view("--")) != argv + argc) {
    error = "unknown option --";
    return false;
  }
  // Counts, for each row, the values already applied. With "--runs 2 --seed 7 --runs 5" the parse
  // order names runs, seed, runs, and the counts pick "2", "7" and then "5", so the run count ends
  // at 5.
  std::vector<std::size_t> taken(registered.size(), 0);
  for (const CLI::Option* given : app.parse_order()) {
    const auto row =
        static_cast<std::size_t>(std::find(registered.begin(), registered.end(), given) - registered.begin());
    const GameFlag& flag = kGameFlags[row];
    const std::vector<std::string>& results = given->results();
    const std::string value = taken[row] < results.size() ? results[taken[row]] : "true";
    ++taken[row];
    // "--headless=5" arrives with the value "5" and is reported as an unknown option, just as it
    // was typed.
    if (flag.needs == nullptr && value != "true") {
      error = "unknown option " + std::string(flag.name) + "=" + value;  // a flag takes no value
      return false;
    }
    // Flags before the bad one have already changed `options`; the caller throws the whole set
    // away on failure.
    if (!flag.set(options, value)) {
      error = needs(flag);
      return false;
    }
  }
  return true;
}

}  // namespace

// The defaults quoted in this text are set elsewhere, the 120 frames in parse_game_options and the
// single run in GameOptions, so they have to be changed together.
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

// Rules that join two flags are checked after all flags are read, so --layout-dump may come before
// --screenshot on the command line.
std::optional<GameOptions> parse_game_options(int argc, const char* const* argv, std::string& error) {
  GameOptions options;
  if (!apply_game_flags(argc, argv, options, error)) return std::nullopt;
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

}  // namespace nextcard_app
