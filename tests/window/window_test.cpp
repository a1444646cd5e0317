// The game's window as a player sees it: nextcard started on a virtual X display of the test's
// own with the embedded backend and a fixed seed, read back from its screenshots and layout
// dump, and pressed and typed into with real pointer and key events through the X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/layout.hpp"
#include "tests/online/temp_dir.hpp"
#include "tests/window/child_process.hpp"
#include "tests/window/picture.hpp"
#include "tests/window/virtual_display.hpp"

#ifndef NEXTCARD_GAME_PROGRAM
#error "NEXTCARD_GAME_PROGRAM must name the nextcard program"
#endif
#ifndef NEXTCARD_SERVER_PROGRAM
#error "NEXTCARD_SERVER_PROGRAM must name the nextcard-server program"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define WINDOW_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WINDOW_TEST_SANITIZED 1
#endif
#endif

namespace window_test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kSeed = 7;
// The name a headless first start gives the player whose table the window then opens.
constexpr const char* kReturningName = "Returning7";
// A phone's shape in screen points, on a screen with room around it.
constexpr int kWindowWidth = 432;
constexpr int kWindowHeight = 936;
constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 1000;
// A returning player's menu has long come by this frame: log-in and the profile read. A first
// start waits at the naming panel by then.
constexpr int kMenuFrames = 240;
// The opening deal has long settled by this frame: Play is pressed as soon as the menu is on
// the screen (about a hundred frames in), and the deal it starts takes about a hundred.
constexpr int kOpeningFrames = 480;
// The run that is pressed ends at this frame: the answer is pressed as soon as its button is
// on the screen (a few hundred frames in), and the deal it starts takes about a hundred.
constexpr int kPressedRunFrames = 900;
// A run a name is typed into ends at this frame: the typing comes as soon as the naming panel
// is on the screen (a few frames in) and takes a second or two; the menu and a deal, a few hundred.
constexpr int kNamingRunFrames = 1200;
// A run that refuses names ends at this frame: a few seconds of clicks and keys.
constexpr int kRefusingRunFrames = 900;
// Only guards against a hung child; no result depends on them.
constexpr auto kRunLimit = 180s;
constexpr auto kScreenLimit = 90s;

// Where the scene puts things, in the logical layout (1080 x 2340, origin at the centre, y up).
struct LogicalBox {
  float x, y, w, h;
};
// The archive row: five display slots, the face-up card on the right.
constexpr int kArchiveSlots = 5;
LogicalBox archive_slot(int index) {
  return {-400.0F + 200.0F * static_cast<float>(index), -330.0F, 170.0F, 240.0F};
}
constexpr LogicalBox kScoreDigits{0.0F, 1000.0F, 360.0F, 150.0F};
constexpr LogicalBox kTopThreeValues{0.0F, 830.0F, 1000.0F, 80.0F};
// The naming panel's field, its error line (both lines of it) and its confirm button, and the
// message and OK of a problem popup, whose card lies at the screen's centre.
constexpr LogicalBox kNameField{0.0F, -310.0F, 820.0F, 160.0F};
constexpr LogicalBox kNameErrorLine{0.0F, -480.0F, 860.0F, 100.0F};
constexpr LogicalBox kConfirmName{0.0F, -720.0F, 560.0F, 180.0F};
constexpr LogicalBox kPopupMessage{0.0F, 70.0F, 860.0F, 80.0F};
constexpr LogicalBox kPopupOk{0.0F, -250.0F, 420.0F, 170.0F};
// The menu's Play, which deals a run.
constexpr LogicalBox kPlayButton{0.0F, -360.0F, 640.0F, 230.0F};
// The rest of the main menu: two tabs of the bar (at rest), the boards panel's two buttons, the
// profile's name and flag, log-out and its overlay's words and bar, and the quit
// confirmation's buttons; and the loading scene's tagline.
constexpr LogicalBox kProfileTab{0.0F, -1050.0F, 330.0F, 170.0F};
constexpr LogicalBox kBoardsTab{345.0F, -1050.0F, 330.0F, 170.0F};
constexpr LogicalBox kWorldBoard{-250.0F, 840.0F, 460.0F, 150.0F};
constexpr LogicalBox kOwnCountryBoard{250.0F, 840.0F, 460.0F, 150.0F};
constexpr LogicalBox kProfileName{0.0F, 740.0F, 880.0F, 130.0F};
constexpr LogicalBox kProfileFlag{0.0F, 540.0F, 240.0F, 180.0F};
constexpr LogicalBox kLogOutButton{0.0F, -580.0F, 560.0F, 170.0F};
constexpr LogicalBox kLogOutWords{0.0F, 150.0F, 700.0F, 110.0F};
constexpr LogicalBox kLogOutBar{0.0F, -50.0F, 800.0F, 70.0F};
constexpr LogicalBox kQuitButton{-210.0F, -140.0F, 360.0F, 170.0F};
constexpr LogicalBox kStayButton{210.0F, -140.0F, 360.0F, 170.0F};
constexpr LogicalBox kLoadingTagline{0.0F, 880.0F, 900.0F, 74.0F};
// A board's rows stack from the top edge of their view, 120 high and 10 apart; eleven fit
// whole. The first row, and its flag, while the board is scrolled by whole rows.
constexpr LogicalBox kFirstRow{0.0F, 550.0F, 960.0F, 120.0F};
constexpr LogicalBox kFirstRowFlag{-270.0F, 550.0F, 104.0F, 78.0F};
constexpr float kRowPitch = 130.0F;
constexpr int kRowsInView = 11;
// Under the view's bottom edge, inside the panel's frame.
constexpr LogicalBox kUnderRows{0.0F, -865.0F, 900.0F, 36.0F};

Box to_pixels(const LogicalBox& logical, int width, int height, float inset = 0.0F) {
  const frontend::Layout layout(width, height);
  const float w = logical.w * (1.0F - inset);
  const float h = logical.h * (1.0F - inset);
  const frontend::Point top_left = layout.to_pixels({logical.x - w * 0.5F, logical.y + h * 0.5F});
  return {static_cast<int>(top_left.x), static_cast<int>(top_left.y), static_cast<int>(w * layout.scale()),
          static_cast<int>(h * layout.scale())};
}

Box to_pixels(const LogicalBox& logical, const Picture& picture, float inset = 0.0F) {
  return to_pixels(logical, picture.width(), picture.height(), inset);
}

// Window points, for a pointer sent to a box of the logical layout.
Box in_window(const LogicalBox& logical) { return to_pixels(logical, kWindowWidth, kWindowHeight); }

// The box in row `index` of a board's view that `in_first_row` is in the first: whole rows of
// pixels apart, so that a row drawn one row further up covers exactly the pixels it covered.
Box in_row(const LogicalBox& in_first_row, int index, int width, int height) {
  Box box = to_pixels(in_first_row, width, height);
  box.y += index * static_cast<int>(std::lround(kRowPitch * frontend::Layout(width, height).scale()));
  return box;
}
Box board_row(const Picture& screen, int index) {
  return in_row(kFirstRow, index, screen.width(), screen.height());
}
Box row_flag(const Picture& screen, int index) {
  return in_row(kFirstRowFlag, index, screen.width(), screen.height());
}

// The colours the checks tell apart.
bool felt(const Rgb& c) { return c.g > c.r + 20 && c.g >= c.b; }
// White, or the pale tint behind a court figure.
bool card_face(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 150 && c.r + c.g + c.b >= 600; }
bool red_ink(const Rgb& c) { return c.r >= 150 && c.g <= 90 && c.b <= 90 && c.r - c.g >= 100; }
bool black_ink(const Rgb& c) {
  return std::max({c.r, c.g, c.b}) <= 80 && std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 30;
}
bool button_orange(const Rgb& c) { return c.r >= 200 && c.g >= 120 && c.g <= 215 && c.b <= 120; }
bool white_text(const Rgb& c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; }
// The loading scene's: the name field's face, its grey placeholder, the green confirming
// buttons and the salmon of the error line.
bool field_face(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 225; }
bool placeholder_grey(const Rgb& c) {
  return std::min({c.r, c.g, c.b}) >= 90 && std::max({c.r, c.g, c.b}) <= 180 &&
         std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= 40;
}
bool button_green(const Rgb& c) { return c.g >= 140 && c.g - c.r >= 40 && c.g - c.b >= 60; }
bool warning_ink(const Rgb& c) {
  return c.r >= 200 && c.g >= 90 && c.g <= 170 && c.b <= 150 && c.r - c.g >= 60;
}
// The main menu's: a board row's pale face and the own row's green; the colours of the French
// and the German flag; the bright blue of a board button that takes presses (one that takes
// none fades); the red of Quit; the gold of the profile's name and the log-out words.
bool row_face(const Rgb& c) { return c.r >= 225 && c.g >= 215 && c.b >= 190 && c.r >= c.b + 12; }
bool own_row_green(const Rgb& c) { return c.g >= 180 && c.g - c.r >= 100 && c.g - c.b >= 80; }
bool flag_blue(const Rgb& c) { return c.b >= 110 && c.r <= 60 && c.g <= 70; }
bool flag_white(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 232; }
bool flag_red(const Rgb& c) { return c.r >= 190 && c.g <= 60 && c.b <= 60; }
bool flag_black(const Rgb& c) { return std::max({c.r, c.g, c.b}) <= 40; }
bool flag_gold(const Rgb& c) { return c.r >= 220 && c.g >= 170 && c.g <= 225 && c.b <= 60; }
bool bright_blue(const Rgb& c) { return c.b >= 200 && c.b - c.r >= 100; }
bool button_red(const Rgb& c) { return c.r >= 200 && c.r - c.g >= 90 && c.r - c.b >= 90; }
bool gold_text(const Rgb& c) { return c.r >= 200 && c.g >= 160 && c.b <= 120 && c.r - c.b >= 100; }

struct Card {
  std::string name;
  int rank = 0;
  bool red = false;
};

Card parse_card(const std::string& name) {
  static const std::map<std::string, int> ranks = {
      {"Ace", 1},   {"Two", 2},  {"Three", 3}, {"Four", 4},  {"Five", 5},   {"Six", 6},  {"Seven", 7},
      {"Eight", 8}, {"Nine", 9}, {"Ten", 10},  {"Jack", 11}, {"Queen", 12}, {"King", 13}};
  static const std::regex form("(\\w+) of (Clubs|Diamonds|Hearts|Spades)");
  std::smatch match;
  if (!std::regex_match(name, match, form) || !ranks.contains(match[1])) {
    ADD_FAILURE() << "not a card: '" << name << "'";
    return {name};
  }
  return {name, ranks.at(match[1]), match[2] == "Diamonds" || match[2] == "Hearts"};
}

// The first two cards the seed deals, as the headless player prints them: the same engine
// and seed deal the same cards in the window.
struct Deal {
  Card opening;
  Card second;
};

// A button or text field the window drew, from the layout dump.
struct DrawnButton {
  std::string name;
  std::string path;
  std::string kind;
  Box rect;
  bool interactable = false;
  bool on_top = false;
};

std::vector<DrawnButton> read_layout_dump(const std::filesystem::path& path) {
  std::vector<DrawnButton> buttons;
  std::istringstream lines(read_text(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
      ADD_FAILURE() << "layout dump line is no JSON object: " << line;
      continue;
    }
    const std::string kind = json.value("kind", "");
    if (kind != "button" && kind != "text_input") continue;
    DrawnButton button;
    button.name = json.value("name", "");
    button.path = json.value("path", "");
    button.kind = kind;
    button.rect = {static_cast<int>(json.value("x", 0.0)), static_cast<int>(json.value("y", 0.0)),
                   static_cast<int>(json.value("w", 0.0)), static_cast<int>(json.value("h", 0.0))};
    button.interactable = json.value("interactable", false);
    button.on_top = json.value("on_top", false);
    buttons.push_back(button);
  }
  return buttons;
}

// The answer buttons drawn, by name.
std::map<std::string, DrawnButton> answer_buttons(const std::vector<DrawnButton>& buttons) {
  std::map<std::string, DrawnButton> answers;
  for (const DrawnButton& button : buttons) {
    if (button.path.find("/AnswerButtons/") != std::string::npos) answers[button.name] = button;
  }
  return answers;
}

std::optional<DrawnButton> drawn(const std::vector<DrawnButton>& buttons, const std::string& name) {
  const auto found =
      std::find_if(buttons.begin(), buttons.end(), [&name](const DrawnButton& b) { return b.name == name; });
  if (found == buttons.end()) return std::nullopt;
  return *found;
}

std::vector<std::string> error_lines(const std::string& log) {
  std::vector<std::string> errors;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower.find("error") != std::string::npos || lower.rfind("nextcard:", 0) == 0 ||
        lower.rfind("[warning]", 0) == 0)
      errors.push_back(line);
  }
  return errors;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A box without its outer tenth on each side: the face of a button or field, not its edge.
Box inside(const Box& r) { return {r.x + r.w / 10, r.y + r.h / 10, r.w * 8 / 10, r.h * 8 / 10}; }

struct WindowGeometry {
  std::string id;
  Box box;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(XVFB_PROGRAM) && std::filesystem::exists(XDOTOOL_PROGRAM))
        << "the window tests need Xvfb and xdotool (" XVFB_PROGRAM ", " XDOTOOL_PROGRAM
           "): run scripts/setup.sh";
    try {
      display_ = std::make_unique<VirtualDisplay>(XVFB_PROGRAM, kScreenWidth, kScreenHeight, scratch_.path());
    } catch (const std::exception& failure) {
      FAIL() << failure.what();
    }
  }

  // A failed test leaves its screenshots, dumps and logs beside the other test results (the
  // tests run in the build folder) for a look at what the window showed.
  void TearDown() override {
    if (!HasFailure()) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path kept = std::filesystem::absolute("Testing") / "window_test" / test->name();
    std::error_code ignored;
    std::filesystem::remove_all(kept, ignored);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_.path(), ignored)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".png" && extension != ".jsonl" && extension != ".txt" &&
                                       extension != ".err" && extension != ".out" && extension != ".log"))
        continue;
      const std::filesystem::path to = kept / std::filesystem::relative(entry.path(), scratch_.path());
      std::filesystem::create_directories(to.parent_path(), ignored);
      std::filesystem::copy_file(entry.path(), to, std::filesystem::copy_options::overwrite_existing,
                                 ignored);
    }
    std::printf("window test files kept in %s\n", kept.c_str());
  }

  // A player's data folder: one no run has touched yet is a first start, one a run has signed
  // in from a returning player's.
  std::filesystem::path player_folder(const std::string& player) const {
    return scratch_.path() / "players" / player;
  }

  // The settings of every run: our display and nothing of the machine's (not even its data
  // folder), no sound card.
  std::vector<std::string> game_environment() const {
    std::vector<std::string> env = {"DISPLAY=" + display_->name(),
                                    "XDG_DATA_HOME=" + (scratch_.path() / "xdg").string(),
                                    "SDL_AUDIODRIVER=dummy",
                                    "SDL_VIDEODRIVER=x11",
                                    "WAYLAND_DISPLAY",
                                    "XAUTHORITY"};
#ifdef WINDOW_TEST_SANITIZED
    // The GL driver allocates for the life of the process and is unloaded before the leak
    // report, where no suppression can name it; SDL's own renderer draws without it. The
    // session-bus library keeps its connection for the life of the process.
    env.insert(env.end(),
               {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
                "LSAN_OPTIONS=print_suppressions=0:suppressions=" NEXTCARD_WINDOW_LSAN_SUPPRESSIONS});
#endif
    return env;
  }

  std::filesystem::path file(const std::string& run, const std::string& name) const {
    return scratch_.path() / run / name;
  }

  // A window run's arguments, its own folder and its player's made.
  std::vector<std::string> game_arguments(const std::string& run, const std::string& player, int frames) {
    std::filesystem::create_directories(scratch_.path() / run);
    std::filesystem::create_directories(player_folder(player));
    return {NEXTCARD_GAME_PROGRAM,
            "--data-dir",
            player_folder(player).string(),
            "--seed",
            std::to_string(kSeed),
            "--window-size",
            std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
            "--screenshot",
            file(run, "screen.png").string(),
            "--screenshot-frames",
            std::to_string(frames),
            "--layout-dump",
            file(run, "layout.jsonl").string()};
  }

  // Runs the game to its screenshot frame; checks that it ended cleanly.
  void run_game(const std::string& run, const std::string& player, int frames) {
    const std::vector<std::string> arguments = game_arguments(run, player, frames);
    const Finished finished = run_to_end(arguments, game_environment(), scratch_.path() / run, kRunLimit);
    check_clean_end(finished.exit, finished.err);
  }

  static void check_clean_end(const std::optional<Exit>& exit, const std::string& err) {
    ASSERT_TRUE(exit.has_value()) << "nextcard did not end within " << kRunLimit.count() << " s\n" << err;
    EXPECT_FALSE(exit->signalled) << describe(*exit) << "\n" << err;
    EXPECT_EQ(exit->code, 0) << describe(*exit) << "\n" << err;
    EXPECT_TRUE(error_lines(err).empty()) << "error lines in the log:\n" << joined(error_lines(err));
  }

  Picture screenshot(const std::string& run) const {
    std::string error;
    const std::optional<Picture> picture = read_png(file(run, "screen.png"), error);
    if (!picture) {
      ADD_FAILURE() << "no screenshot: " << error;
      return {};
    }
    return *picture;
  }

  // A headless run's arguments: one run from the player's folder, where a first start types
  // `name`; on the embedded backend unless a backend's address is given.
  std::vector<std::string> headless_arguments(const std::string& player, const std::string& name,
                                              std::uint32_t seed, const std::string& backend_url) {
    std::filesystem::create_directories(player_folder(player));
    std::vector<std::string> arguments = {NEXTCARD_GAME_PROGRAM, "--headless", "--runs", "1"};
    arguments.insert(arguments.end(), {"--seed", std::to_string(seed), "--name", name});
    arguments.insert(arguments.end(), {"--data-dir", player_folder(player).string()});
    if (!backend_url.empty()) arguments.insert(arguments.end(), {"--backend", backend_url});
    return arguments;
  }

  std::vector<std::string> headless_environment() const {
    return {"XDG_DATA_HOME=" + (scratch_.path() / "xdg").string()};
  }

  // One run played headless from the player's folder; a first start there types `name`.
  Finished play_headless(const std::string& player, const std::string& name,
                         const std::string& backend_url = "") {
    const std::filesystem::path logs = scratch_.path() / "headless";
    std::filesystem::create_directories(logs);
    const Finished finished = run_to_end(headless_arguments(player, name, kSeed, backend_url),
                                         headless_environment(), logs, kRunLimit);
    EXPECT_TRUE(finished.exit && finished.exit->code == 0) << finished.out << finished.err;
    return finished;
  }

  // Makes the player's folder a returning player's by a headless first start, and returns the
  // first two cards it dealt: the seed deals the same in the window, as the loading scene
  // draws no random numbers.
  Deal returning_player(const std::string& player, const std::string& backend_url = "") {
    const Finished finished = play_headless(player, kReturningName, backend_url);
    EXPECT_NE(finished.out.find("loading: first run"), std::string::npos)
        << "the headless run was no first start:\n"
        << finished.out;
    std::smatch opening;
    std::smatch second;
    static const std::regex opening_line("opening card ([A-Za-z ]+)");
    static const std::regex second_line("deal 2: ([A-Za-z ]+)");
    if (!std::regex_search(finished.out, opening, opening_line) ||
        !std::regex_search(finished.out, second, second_line)) {
      ADD_FAILURE() << "no opening and second deal in the headless play:\n" << finished.out;
      return {};
    }
    return {parse_card(opening[1]), parse_card(second[1])};
  }

  // The game's window once it is mapped, and where it lies on the screen.
  std::optional<WindowGeometry> find_window() {
    const Finished found = run_to_end({XDOTOOL_PROGRAM, "search", "--sync", "--onlyvisible", "--name",
                                       "^nextcard$", "getwindowgeometry", "--shell"},
                                      {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
    std::map<std::string, std::string> values;
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);) {
      const auto equals = line.find('=');
      if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    if (!found.exit || found.exit->code != 0 || !values.contains("WINDOW")) {
      ADD_FAILURE() << "no nextcard window on " << display_->name() << " within " << kScreenLimit.count()
                    << " s\n"
                    << found.out << found.err;
      return std::nullopt;
    }
    return WindowGeometry{values["WINDOW"],
                          {std::stoi(values["X"]), std::stoi(values["Y"]), std::stoi(values["WIDTH"]),
                           std::stoi(values["HEIGHT"])}};
  }

  // Waits, while the game runs, until the window's part of the screen passes `shown`. False
  // when the game ends first or the limit passes.
  template <typename Shown>
  bool wait_for_screen(ChildProcess& game, const WindowGeometry& window, Shown shown) {
    const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
    while (game.running() && std::chrono::steady_clock::now() < deadline) {
      if (shown(display_->screen().cut(window.box))) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  void click(const WindowGeometry& window, const Box& rect) {
    const Finished clicked =
        run_to_end({XDOTOOL_PROGRAM, "mousemove", "--window", window.id, std::to_string(rect.x + rect.w / 2),
                    std::to_string(rect.y + rect.h / 2), "click", "1"},
                   {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
    ASSERT_TRUE(clicked.exit && clicked.exit->code == 0) << "xdotool click failed\n" << clicked.err;
  }

  // Key presses through the X server's test extension, as a keyboard makes them: they go to
  // the window under the pointer, which SDL turns into typed text and keys.
  void keyboard(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {XDOTOOL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const Finished typed = run_to_end(argv, {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
    ASSERT_TRUE(typed.exit && typed.exit->code == 0) << "xdotool " << arguments.front() << " failed\n"
                                                     << typed.err;
  }
  void type(const std::string& text) { keyboard({"type", "--delay", "40", text}); }
  void key(const std::string& name) { keyboard({"key", "--delay", "40", name}); }

  // Turns the wheel towards the player (further down a list) over the box's centre.
  void wheel_down(const WindowGeometry& window, const Box& over, int notches) {
    const Finished turned =
        run_to_end({XDOTOOL_PROGRAM, "mousemove", "--window", window.id, std::to_string(over.x + over.w / 2),
                    std::to_string(over.y + over.h / 2), "click", "--repeat", std::to_string(notches),
                    "--delay", "40", "5"},
                   {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
    ASSERT_TRUE(turned.exit && turned.exit->code == 0) << "xdotool wheel failed\n" << turned.err;
  }

  // Presses at the box's centre, moves `down` points down in a few steps and lets go.
  void drag(const WindowGeometry& window, const Box& from, int down) {
    const std::string x = std::to_string(from.x + from.w / 2);
    const int y = from.y + from.h / 2;
    std::vector<std::string> argv = {XDOTOOL_PROGRAM,   "mousemove", "--window", window.id, x,
                                     std::to_string(y), "mousedown", "1"};
    constexpr int kSteps = 6;
    for (int step = 1; step <= kSteps; ++step)
      argv.insert(argv.end(), {"sleep", "0.03", "mousemove", "--window", window.id, x,
                               std::to_string(y + down * step / kSteps)});
    argv.insert(argv.end(), {"sleep", "0.03", "mouseup", "1"});
    const Finished dragged = run_to_end(argv, {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
    ASSERT_TRUE(dragged.exit && dragged.exit->code == 0) << "xdotool drag failed\n" << dragged.err;
  }

  // Deals a run from the menu as a player does: a click on Play as soon as it is on the screen.
  void press_play(ChildProcess& game, const WindowGeometry& window, const std::string& run) {
    ASSERT_EQ(window.box.w, kWindowWidth);
    ASSERT_EQ(window.box.h, kWindowHeight);
    const Box play = in_window(kPlayButton);
    ASSERT_TRUE(wait_for_screen(
        game, window, [&](const Picture& screen) { return share(screen, inside(play), button_green) > 0.5; }))
        << "the menu's Play never came on the screen\n"
        << read_text(file(run, "err.txt"));
    click(window, play);
  }

  // Runs the game to its screenshot frame with a run dealt from the menu; checks that it ended
  // cleanly.
  void run_dealt_game(const std::string& run, const std::string& player, int frames) {
    ChildProcess game(game_arguments(run, player, frames), game_environment(), file(run, "out.txt"),
                      file(run, "err.txt"));
    const std::optional<WindowGeometry> window = find_window();
    ASSERT_TRUE(window.has_value());
    press_play(game, *window, run);
    if (HasFatalFailure()) return;
    check_clean_end(game.wait_for(kRunLimit), read_text(file(run, "err.txt")));
  }

  // nextcard-server on loopback, on a records folder of the test's own: one backend that all
  // of a test's players share (the embedded one is each player folder's own). Logins it cannot
  // place are in `country`. Each start on the same folder keeps what the one before recorded.
  struct Backend {
    std::unique_ptr<ChildProcess> process;
    std::string url;
  };

  Backend start_backend(const std::string& country) {
    const std::filesystem::path folder = scratch_.path() / "backend";
    std::filesystem::create_directories(folder);
    const std::string stem = "server-" + std::to_string(++backends_);
    const std::filesystem::path out = folder / (stem + ".out");
    const std::filesystem::path log = folder / (stem + ".log");
    Backend backend;
    backend.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{NEXTCARD_SERVER_PROGRAM, "--data-dir", (folder / "records").string(),
                                 "--title", NEXTCARD_TITLE_FILE, "--default-country", country, "--listen",
                                 "127.0.0.1:0", "--threads", "2", "--durability", "normal"},
        std::vector<std::string>{}, out, log);
    static const std::string kListening = "listening on ";
    const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
    while (backend.process->running() && std::chrono::steady_clock::now() < deadline) {
      const std::string line = read_text(out);
      if (const auto end = line.find('\n'); end != std::string::npos) {
        if (line.rfind(kListening, 0) == 0)
          backend.url = "http://" + line.substr(kListening.size(), end - kListening.size());
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(backend.url.empty()) << "nextcard-server did not start:\n"
                                      << read_text(out) << read_text(log);
    return backend;
  }

  // Stops the backend as its operator does, after its queued writes.
  static void stop_backend(Backend& backend) {
    backend.process->resume();
    backend.process->signal(SIGINT);
    const std::optional<Exit> exit = backend.process->wait_for(kRunLimit);
    ASSERT_TRUE(exit.has_value()) << "nextcard-server did not stop";
    EXPECT_FALSE(exit->signalled) << describe(*exit);
    EXPECT_EQ(exit->code, 0) << describe(*exit);
  }

  // First starts of other players against the backend, side by side: each leaves a row on the
  // boards, with a score of its own seed's run.
  void seed_players(const Backend& backend, const std::vector<std::string>& names) {
    const std::filesystem::path logs = scratch_.path() / "seeded";
    std::filesystem::create_directories(logs);
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (std::size_t i = 0; i < names.size(); ++i) {
      runs.push_back(std::make_unique<ChildProcess>(
          headless_arguments(names[i], names[i], kSeed + 1 + static_cast<std::uint32_t>(i), backend.url),
          headless_environment(), logs / (names[i] + ".out"), logs / (names[i] + ".err")));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::optional<Exit> exit = runs[i]->wait_for(kRunLimit);
      const std::string out = read_text(logs / (names[i] + ".out"));
      EXPECT_TRUE(exit && !exit->signalled && exit->code == 0)
          << names[i] << ": " << (exit ? describe(*exit) : "still running") << "\n"
          << out << read_text(logs / (names[i] + ".err"));
      EXPECT_NE(out.find("loading: first run, name " + names[i] + ","), std::string::npos) << out;
    }
  }

  // A window run that the test plays to its end, against the backend.
  std::unique_ptr<ChildProcess> start_played_game(const std::string& run, const std::string& player,
                                                  const Backend& backend) {
    std::filesystem::create_directories(scratch_.path() / run);
    std::filesystem::create_directories(player_folder(player));
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{NEXTCARD_GAME_PROGRAM, "--data-dir", player_folder(player).string(),
                                 "--seed", std::to_string(kSeed), "--window-size",
                                 std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
                                 "--backend", backend.url},
        game_environment(), file(run, "out.txt"), file(run, "err.txt"));
  }

  // Leaves the game as a player does: Escape asks, Quit ends it; checks that it ended cleanly.
  void quit_game(ChildProcess& game, const WindowGeometry& window, const std::string& run) {
    key("Escape");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(
        wait_for_screen(game, window,
                        [](const Picture& screen) {
                          return share(screen, inside(to_pixels(kQuitButton, screen)), button_red) > 0.5 &&
                                 share(screen, inside(to_pixels(kStayButton, screen)), button_green) > 0.5;
                        }))
        << "Escape brought no quit confirmation\n"
        << read_text(file(run, "err.txt"));
    click(window, in_window(kQuitButton));
    ASSERT_FALSE(HasFatalFailure());
    check_clean_end(game.wait_for(kRunLimit), read_text(file(run, "err.txt")));
  }

  // Watches screens that stay only a few frames: the game is held while the test looks, however
  // long a look takes, and let run for a few milliseconds between looks, so that nothing it
  // shows for more than a few frames passes unlooked at. `look` sees every look and says when
  // to stop. The game is left running. False when the game ended first (or hung).
  template <typename Look>
  bool watch_closely(ChildProcess& game, const WindowGeometry& window, Look look) {
    const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      game.resume();
      std::this_thread::sleep_for(5ms);
      if (!game.hold()) return false;
      if (look(display_->screen().cut(window.box))) {
        game.resume();
        return true;
      }
    }
    game.resume();
    return false;
  }

  online_test::TempDir scratch_;
  std::unique_ptr<VirtualDisplay> display_;
  int backends_ = 0;
};

// Checks that a button's rectangle from the dump is where a button is drawn: its face and
// caption inside, the table's felt just outside.
void expect_drawn_button(const Picture& picture, const DrawnButton& button) {
  const Box& r = button.rect;
  const Box inner = inside(r);
  EXPECT_GT(share(picture, inner, button_orange), 0.5) << button.name << " at " << describe(r);
  EXPECT_GT(share(picture, inner, white_text), 0.03) << button.name << " has no caption at " << describe(r);
  EXPECT_LT(share(picture, inner, felt), 0.05) << button.name << " at " << describe(r);
  const Box above{r.x, r.y - 14, r.w, 8};
  EXPECT_GT(share(picture, above, felt), 0.8)
      << "the felt does not reach " << button.name << " at " << describe(r);
}

// A card face up: mostly the light face, with the ink of its suit's colour and none of the other.
void expect_face_up(const Picture& picture, const Box& box, const Card& card, const std::string& where) {
  EXPECT_GT(share(picture, box, card_face), 0.5) << where << ": no card face at " << describe(box);
  const double red = share(picture, box, red_ink);
  const double black = share(picture, box, black_ink);
  const double own = card.red ? red : black;
  const double other = card.red ? black : red;
  EXPECT_GT(own, 0.01) << where << ": " << card.name << " shows no " << (card.red ? "red" : "black")
                       << " ink at " << describe(box) << " (red " << red << ", black " << black << ")";
  EXPECT_LT(other, own / 5) << where << ": " << card.name << " shows the other colour's ink at "
                            << describe(box) << " (red " << red << ", black " << black << ")";
}

// A slot still showing a card's back: drawn over the felt, but no face.
void expect_face_down(const Picture& picture, const Box& box, const std::string& where) {
  EXPECT_LT(share(picture, box, card_face), 0.1) << where << ": a face at " << describe(box);
  EXPECT_LT(share(picture, box, felt), 0.05) << where << ": nothing drawn at " << describe(box);
}

// Text over the felt.
void expect_text(const Picture& picture, const Box& box, const std::string& what) {
  const double text = share(picture, box, white_text);
  EXPECT_GT(text, 0.02) << what << ": no text at " << describe(box);
  EXPECT_LT(text, 0.5) << what << ": a block, not text, at " << describe(box);
  EXPECT_GT(share(picture, box, felt), 0.3) << what << ": not on the table at " << describe(box);
}

TEST_F(WindowTest, OpeningDealShowsTheFaceUpCardTheModesAnswerButtonsAndTheScore) {
  const Deal deal = returning_player("player");
  ASSERT_FALSE(HasFailure());
  run_dealt_game("opening", "player", kOpeningFrames);
  ASSERT_FALSE(HasFatalFailure());
  const Picture picture = screenshot("opening");
  ASSERT_EQ(picture.width(), kWindowWidth);
  ASSERT_EQ(picture.height(), kWindowHeight);

  // The run opens in higher-or-lower: its two buttons and none of another mode's.
  const std::vector<DrawnButton> buttons = read_layout_dump(file("opening", "layout.jsonl"));
  const auto answers = answer_buttons(buttons);
  std::vector<std::string> names;
  for (const auto& [name, button] : answers) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Higher", "Lower"}));
  for (const auto& [name, button] : answers) {
    EXPECT_TRUE(button.interactable) << name;
    EXPECT_TRUE(button.on_top) << name;
    expect_drawn_button(picture, button);
  }
  ASSERT_EQ(answers.size(), 2U);
  const Box& higher = answers.at("Higher").rect;
  const Box& lower = answers.at("Lower").rect;
  EXPECT_LT(higher.x + higher.w, lower.x) << "Higher lies left of Lower, apart";
  EXPECT_EQ(higher.y, lower.y);

  expect_face_up(picture, to_pixels(archive_slot(kArchiveSlots - 1), picture, 0.1F), deal.opening, "opening");
  for (int slot = 0; slot < kArchiveSlots - 1; ++slot)
    expect_face_down(picture, to_pixels(archive_slot(slot), picture, 0.1F), "slot " + std::to_string(slot));
  expect_text(picture, to_pixels(kScoreDigits, picture), "score");
  expect_text(picture, to_pixels(kTopThreeValues, picture), "top-three table");
}

TEST_F(WindowTest, PressingTheRightAnswerDealsTheNextCardIntoTheRowAndScoresIt) {
  const Deal deal = returning_player("player");
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(deal.opening.rank, deal.second.rank) << "the seed's second card ties; neither answer is right";
  const std::string answer = deal.second.rank > deal.opening.rank ? "Higher" : "Lower";

  // Where the buttons are and what the screen shows before any press, from a run to the
  // opening's end.
  run_dealt_game("before", "player", kOpeningFrames);
  ASSERT_FALSE(HasFatalFailure());
  const Picture before = screenshot("before");
  const auto answers = answer_buttons(read_layout_dump(file("before", "layout.jsonl")));
  ASSERT_TRUE(answers.contains(answer)) << answer << " is not drawn";
  const Box pressed = answers.at(answer).rect;

  const std::string run = "pressed";
  ChildProcess game(game_arguments(run, "player", kPressedRunFrames), game_environment(),
                    file(run, "out.txt"), file(run, "err.txt"));
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  press_play(game, *window, run);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(
      game, *window, [&](const Picture& screen) { return share(screen, pressed, button_orange) > 0.5; }))
      << answer << " never came on the screen\n"
      << read_text(file(run, "err.txt"));
  click(*window, pressed);
  ASSERT_FALSE(HasFatalFailure());
  // The previous card moving along the row shows the deal ran before the screenshot frame.
  const Box next_to_last = to_pixels(archive_slot(kArchiveSlots - 2), before, 0.1F);
  EXPECT_TRUE(wait_for_screen(
      game, *window, [&](const Picture& screen) { return share(screen, next_to_last, card_face) > 0.5; }))
      << "no deal followed the press of " << answer << " before frame " << kPressedRunFrames;
  const std::optional<Exit> exit = game.wait_for(kRunLimit);
  check_clean_end(exit, read_text(file(run, "err.txt")));
  ASSERT_FALSE(HasFatalFailure());

  const Picture after = screenshot(run);
  ASSERT_EQ(after.width(), before.width());
  ASSERT_EQ(after.height(), before.height());
  // The new card is face up at the row's end, the one it was judged against beside it.
  expect_face_up(after, to_pixels(archive_slot(kArchiveSlots - 1), after, 0.1F), deal.second, "new card");
  expect_face_up(after, to_pixels(archive_slot(kArchiveSlots - 2), after, 0.1F), deal.opening,
                 "previous card");
  for (int slot = 0; slot < kArchiveSlots - 2; ++slot)
    expect_face_down(after, to_pixels(archive_slot(slot), after, 0.1F), "slot " + std::to_string(slot));
  // A point: the score and the table's best run and total are redrawn.
  for (const auto& [box, what] :
       {std::pair{kScoreDigits, "score"}, std::pair{kTopThreeValues, "top-three table"}}) {
    const Box place = to_pixels(box, after);
    expect_text(after, place, what);
    EXPECT_GT(changed(before, after, place, 60), 0.01) << what << " did not change after a right answer";
  }
  // Play comes back in higher-or-lower after one answer.
  const auto answers_after = answer_buttons(read_layout_dump(file(run, "layout.jsonl")));
  ASSERT_TRUE(answers_after.contains("Higher") && answers_after.contains("Lower"))
      << "no answer buttons after the deal";
  EXPECT_EQ(answers_after.size(), 2U);
  for (const auto& [name, button] : answers_after) expect_drawn_button(after, button);
}

// A first start waiting for a name: the field, empty but for its placeholder, above the confirm
// button, both drawn, pressable and on top, and no table yet.
void expect_naming_panel(const Picture& picture, const std::vector<DrawnButton>& controls) {
  const std::optional<DrawnButton> field = drawn(controls, "NameField");
  const std::optional<DrawnButton> confirm = drawn(controls, "ConfirmName");
  ASSERT_TRUE(field && confirm) << "no naming panel drawn";
  EXPECT_EQ(field->kind, "text_input");
  for (const DrawnButton& control : {*field, *confirm}) {
    EXPECT_TRUE(control.interactable) << control.name;
    EXPECT_TRUE(control.on_top) << control.name;
  }
  EXPECT_LT(field->rect.y + field->rect.h, confirm->rect.y) << "the field lies above the button, apart";
  const Box face = inside(field->rect);
  EXPECT_GT(share(picture, face, field_face), 0.6) << "no field at " << describe(field->rect);
  EXPECT_GT(share(picture, face, placeholder_grey), 0.01) << "no placeholder in the empty field";
  EXPECT_LT(share(picture, face, black_ink), 0.002) << "text in the field before any typing";
  EXPECT_GT(share(picture, inside(confirm->rect), button_green), 0.5)
      << "no button at " << describe(confirm->rect);
  EXPECT_GT(share(picture, inside(confirm->rect), white_text), 0.03) << "the button has no caption";
  EXPECT_TRUE(answer_buttons(controls).empty()) << "answer buttons beside the naming panel";
  EXPECT_FALSE(drawn(controls, "PlayButton")) << "the menu beside the naming panel";
}

// The menu of a player with a name: Play drawn and pressable on top, and no name asked for,
// neither by the loading scene's panel nor by the menu's own.
void expect_named_menu(const Picture& picture, const std::vector<DrawnButton>& controls) {
  for (const char* naming : {"NameField", "ConfirmName", "MenuNameField"})
    EXPECT_FALSE(drawn(controls, naming)) << naming << " is drawn";
  const std::optional<DrawnButton> play = drawn(controls, "PlayButton");
  ASSERT_TRUE(play.has_value()) << "no menu";
  EXPECT_TRUE(play->interactable && play->on_top) << "Play cannot be pressed";
  EXPECT_GT(share(picture, inside(play->rect), button_green), 0.5) << "no Play at " << describe(play->rect);
}

// A run just dealt, with nothing of the naming panel left.
void expect_dealt_table(const Picture& picture, const std::vector<DrawnButton>& controls,
                        const std::string& where) {
  EXPECT_FALSE(drawn(controls, "NameField")) << where << ": the name field is still drawn";
  EXPECT_FALSE(drawn(controls, "ConfirmName")) << where << ": the confirm button is still drawn";
  const auto answers = answer_buttons(controls);
  EXPECT_TRUE(answers.contains("Higher") && answers.contains("Lower")) << where << ": no answer buttons";
  for (const auto& [name, button] : answers) {
    EXPECT_TRUE(button.on_top) << where << ": " << name;
    expect_drawn_button(picture, button);
  }
}

TEST_F(WindowTest, FirstStartAsksForANameTypedInTheWindowAndTheNextStartSkipsIt) {
  // Left alone, a first start still waits at the naming panel when a returning player's menu
  // has long come.
  run_game("asked", "waiting", kMenuFrames);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<DrawnButton> asked = read_layout_dump(file("asked", "layout.jsonl"));
  expect_naming_panel(screenshot("asked"), asked);
  ASSERT_FALSE(HasFailure());
  const Box field = drawn(asked, "NameField")->rect;
  const Box confirm = drawn(asked, "ConfirmName")->rect;

  // Another first start, named as a player does it: a click in the field, the name typed,
  // Return; then the menu, and a run dealt from it.
  const std::string run = "named";
  const std::string name = "Ace4King";
  ChildProcess game(game_arguments(run, "newcomer", kNamingRunFrames), game_environment(),
                    file(run, "out.txt"), file(run, "err.txt"));
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(wait_for_screen(
      game, *window, [&](const Picture& screen) { return share(screen, inside(field), field_face) > 0.6; }))
      << "the naming panel never came on the screen\n"
      << read_text(file(run, "err.txt"));
  click(*window, field);
  type(name);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
    return share(screen, inside(field), black_ink) > 0.02;
  })) << "the typed name never showed in the field";
  key("Return");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
    return share(screen, inside(confirm), button_green) < 0.05;
  })) << "the naming panel stayed after Return";
  press_play(game, *window, run);
  ASSERT_FALSE(HasFatalFailure());
  const std::optional<Exit> exit = game.wait_for(kRunLimit);
  check_clean_end(exit, read_text(file(run, "err.txt")));
  ASSERT_FALSE(HasFatalFailure());
  expect_dealt_table(screenshot(run), read_layout_dump(file(run, "layout.jsonl")), "after naming");

  // The next start from the same folder asks nothing: at the frame the first start showed the
  // panel, the menu is up.
  run_game("again", "newcomer", kMenuFrames);
  ASSERT_FALSE(HasFatalFailure());
  expect_named_menu(screenshot("again"), read_layout_dump(file("again", "layout.jsonl")));

  // The backend took the name as typed: a later start restores it from the player's profile.
  const Finished restored = play_headless("newcomer", "Unasked1");
  EXPECT_NE(restored.out.find("loading: returning player, name " + name + ","), std::string::npos)
      << restored.out;
}

TEST_F(WindowTest, RefusedNamesKeepThePanelWithTheReasonUnderTheFieldOrInAPopupOverEverything) {
  const std::string run = "refused";
  ChildProcess game(game_arguments(run, "newcomer", kRefusingRunFrames), game_environment(),
                    file(run, "out.txt"), file(run, "err.txt"));
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(window->box.w, kWindowWidth);
  ASSERT_EQ(window->box.h, kWindowHeight);
  const Box field = in_window(kNameField);
  const Box confirm = in_window(kConfirmName);
  const Box ok = in_window(kPopupOk);
  const auto panel_in_front = [&](const Picture& screen) {
    return share(screen, inside(confirm), button_green) > 0.5 &&
           share(screen, inside(ok), button_green) < 0.05;
  };
  // The shade dims the panel's button; the popup's own is bright.
  const auto popup_in_front = [&](const Picture& screen) {
    return share(screen, inside(ok), button_green) > 0.5 &&
           share(screen, inside(confirm), button_green) < 0.05;
  };
  ASSERT_TRUE(wait_for_screen(game, *window, panel_in_front)) << "the naming panel never came on the screen\n"
                                                              << read_text(file(run, "err.txt"));

  // A blank: the reason in the error line, and no popup.
  click(*window, field);
  type("ab cd");
  key("Return");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
    return share(screen, to_pixels(kNameErrorLine, screen), warning_ink) > 0.02;
  })) << "no error line under the field after a name with a blank";
  EXPECT_TRUE(panel_in_front(display_->screen().cut(window->box))) << "a popup came for a name with a blank";

  // Three letters: a popup over the panel, which OK closes.
  click(*window, field);
  keyboard({"key", "--delay", "40", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
  type("abc");
  click(*window, confirm);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(game, *window, popup_in_front)) << "no popup over the panel for a short name";
  click(*window, ok);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, *window, panel_in_front)) << "OK did not close the popup";

  // Once more, and the run ends with the popup up.
  click(*window, confirm);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, *window, popup_in_front))
      << "no popup for the short name confirmed again";
  const std::optional<Exit> exit = game.wait_for(kRunLimit);
  check_clean_end(exit, read_text(file(run, "err.txt")));
  ASSERT_FALSE(HasFatalFailure());

  // The popup takes every press: only its OK is on top, the panel's controls lie beneath its
  // shade, and the popup closed before is gone.
  const std::vector<DrawnButton> controls = read_layout_dump(file(run, "layout.jsonl"));
  const auto closers = std::count_if(controls.begin(), controls.end(),
                                     [](const DrawnButton& control) { return control.name == "ClosePopup"; });
  EXPECT_EQ(closers, 1) << "one popup open";
  const std::optional<DrawnButton> close = drawn(controls, "ClosePopup");
  ASSERT_TRUE(close.has_value());
  EXPECT_TRUE(close->on_top && close->interactable);
  for (const char* beneath : {"NameField", "ConfirmName"}) {
    const std::optional<DrawnButton> control = drawn(controls, beneath);
    ASSERT_TRUE(control.has_value()) << beneath << " is not drawn beneath the popup";
    EXPECT_FALSE(control->on_top) << beneath << " lies over the popup";
  }
  const Picture picture = screenshot(run);
  EXPECT_GT(share(picture, inside(close->rect), button_green), 0.5) << "no OK at " << describe(close->rect);
  EXPECT_GT(share(picture, inside(close->rect), white_text), 0.03) << "OK has no caption";
  EXPECT_GT(share(picture, to_pixels(kPopupMessage, picture), white_text), 0.02)
      << "the popup has no message";
}

// The flag a box shows: France's (blue, white and red), Germany's (black, red and gold), or
// neither (no picture, the fallback, or another country's).
enum class FlagShown { None, French, German };

FlagShown flag_shown(const Picture& screen, const Box& flag) {
  const Box face = inside(flag);
  const double blue = share(screen, face, flag_blue);
  const double white = share(screen, face, flag_white);
  const double red = share(screen, face, flag_red);
  const double black = share(screen, face, flag_black);
  const double gold = share(screen, face, flag_gold);
  if (blue > 0.15 && white > 0.15 && red > 0.15 && black + gold < 0.02) return FlagShown::French;
  if (black > 0.15 && red > 0.15 && gold > 0.15 && blue + white < 0.02) return FlagShown::German;
  return FlagShown::None;
}

// The flags of a board's first rows as letters, F, G or -, for the checks and their messages.
std::string row_flags(const Picture& screen, int rows) {
  std::string letters;
  for (int i = 0; i < std::min(rows, kRowsInView); ++i) {
    const FlagShown flag = flag_shown(screen, row_flag(screen, i));
    letters += flag == FlagShown::French ? 'F' : flag == FlagShown::German ? 'G' : '-';
  }
  return letters;
}

// How much of a row's box a row covers, the own row's green or any other's face.
double row_cover(const Picture& screen, int index) {
  const Box face = inside(board_row(screen, index));
  return share(screen, face, row_face) + share(screen, face, own_row_green);
}

// A board of `rows` rows from the top of the view: every row the view holds drawn, and nothing
// under the last when it holds them all.
bool board_of(const Picture& screen, int rows) {
  for (int i = 0; i < std::min(rows, kRowsInView); ++i) {
    if (row_cover(screen, i) < 0.6) return false;
  }
  return rows >= kRowsInView || row_cover(screen, rows) < 0.02;
}

int own_rows(const Picture& screen, int rows) {
  int own = 0;
  for (int i = 0; i < std::min(rows, kRowsInView); ++i)
    own += share(screen, inside(board_row(screen, i)), own_row_green) > 0.5 ? 1 : 0;
  return own;
}

// Whether `count` rows of the view from `first_now` on look as those from `first_before` on
// looked in `before`: the same rows, moved by whole rows.
bool same_rows(const Picture& before, int first_before, const Picture& now, int first_now, int count) {
  for (int k = 0; k < count; ++k) {
    const Picture was = before.cut(board_row(before, first_before + k));
    const Picture is = now.cut(board_row(now, first_now + k));
    if (was.width() != is.width() || was.height() != is.height()) return false;
    if (changed(was, is, {0, 0, was.width(), was.height()}, 40) > 0.02) return false;
  }
  return true;
}

bool menu_up(const Picture& screen) {
  return share(screen, inside(to_pixels(kPlayButton, screen)), button_green) > 0.5;
}

// The own country's board: its `rows` rows with the German flag, one of them the own row.
bool own_board(const Picture& screen, int rows) {
  return board_of(screen, rows) &&
         row_flags(screen, rows) == std::string(static_cast<std::size_t>(rows), 'G') &&
         own_rows(screen, rows) == 1;
}

bool pressable(const Picture& screen, const LogicalBox& board_button) {
  return share(screen, inside(to_pixels(board_button, screen)), bright_blue) > 0.4;
}

TEST_F(WindowTest, BoardsShowFlaggedRowsThatScrollAndARowsFlagOpensThatCountrysBoard) {
  // Nine players in France, then four in Germany beside the one whose window it is: the
  // world's board has more rows than its view holds, the two countries' boards fewer.
  constexpr int kFrench = 9;
  constexpr int kGermans = 5;
  Backend france = start_backend("FR");
  ASSERT_FALSE(HasFailure());
  seed_players(france, {"Paris01", "Paris02", "Paris03", "Paris04", "Paris05", "Paris06", "Paris07",
                        "Paris08", "Paris09"});
  stop_backend(france);
  ASSERT_FALSE(HasFailure());
  Backend germany = start_backend("DE");
  ASSERT_FALSE(HasFailure());
  seed_players(germany, {"Berlin01", "Berlin02", "Berlin03", "Berlin04"});
  returning_player("player", germany.url);
  ASSERT_FALSE(HasFailure());

  const std::string run = "boards";
  const std::unique_ptr<ChildProcess> game = start_played_game(run, "player", germany);
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(window->box.w, kWindowWidth);
  ASSERT_EQ(window->box.h, kWindowHeight);
  const auto err = [&] { return read_text(file(run, "err.txt")); };
  const auto shown = [&](const auto& what) { return wait_for_screen(*game, *window, what); };
  const auto now = [&] { return display_->screen().cut(window->box); };
  ASSERT_TRUE(shown(menu_up)) << "the menu never came on the screen\n" << err();

  // The tab opens on the own country's board, which is the one its button would ask for.
  click(*window, in_window(kBoardsTab));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown([](const Picture& screen) { return own_board(screen, kGermans); }))
      << "no board of " << kGermans << " rows with German flags and the own row green\n"
      << err();
  const Picture own = now();
  EXPECT_TRUE(pressable(own, kWorldBoard)) << "World takes no press";
  EXPECT_FALSE(pressable(own, kOwnCountryBoard)) << "the own country's button asks for the board shown";

  // The world's: the view full of rows with French and German flags.
  click(*window, in_window(kWorldBoard));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown([](const Picture& screen) {
    return board_of(screen, kRowsInView) && !pressable(screen, kWorldBoard);
  })) << "no world board filling the view\n"
      << err();
  const Picture world = now();
  const std::string flags = row_flags(world, kRowsInView);
  EXPECT_EQ(flags.find('-'), std::string::npos) << "a row without its country's flag: " << flags;
  EXPECT_NE(flags.find('F'), std::string::npos) << flags;
  EXPECT_NE(flags.find('G'), std::string::npos) << flags;
  EXPECT_TRUE(pressable(world, kOwnCountryBoard)) << "the own country's board cannot be asked for";

  // The row cut by the view's bottom edge is drawn only inside the view.
  EXPECT_LT(share(world, to_pixels(kUnderRows, world), row_face), 0.01) << "a row drawn out of its view";

  // A notch of the wheel moves the rows up by one.
  const Box row_points = in_row(kFirstRow, 5, kWindowWidth, kWindowHeight);
  const auto one_down = [&](const Picture& screen) {
    return same_rows(world, 1, screen, 0, kRowsInView - 1) && !pressable(screen, kWorldBoard);
  };
  wheel_down(*window, row_points, 1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown(one_down)) << "a notch of the wheel did not move the world's rows up by one";
  EXPECT_LT(share(now(), to_pixels(kUnderRows, world), row_face), 0.01) << "a row drawn out of its view";

  // A drag down by a row brings the first row back. It begins on a flag, which moves along
  // under the pointer, and presses nothing: a notch later the world's board is still there.
  const int row_pixels =
      static_cast<int>(std::lround(kRowPitch * frontend::Layout(kWindowWidth, kWindowHeight).scale()));
  drag(*window, in_row(kFirstRowFlag, 2, kWindowWidth, kWindowHeight), row_pixels);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown([&](const Picture& screen) { return same_rows(world, 0, screen, 0, kRowsInView); }))
      << "a drag down by a row did not bring the first row back";
  wheel_down(*window, row_points, 1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown(one_down)) << "the world's board went after a drag that began on a flag\n" << err();

  // A French row's flag opens France's board: French rows from the first on, and both buttons
  // to go back.
  const std::string flags_now = row_flags(now(), kRowsInView);
  const auto french = flags_now.find('F');
  ASSERT_NE(french, std::string::npos) << flags_now;
  click(*window, in_row(kFirstRowFlag, static_cast<int>(french), kWindowWidth, kWindowHeight));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown([](const Picture& screen) {
    return board_of(screen, kFrench) && row_flags(screen, kFrench) == std::string(kFrench, 'F');
  })) << "no board of "
      << kFrench << " French rows after a press on a French flag\n"
      << err();
  const Picture france_board = now();
  EXPECT_EQ(own_rows(france_board, kFrench), 0);
  EXPECT_TRUE(pressable(france_board, kWorldBoard)) << "World takes no press";
  EXPECT_TRUE(pressable(france_board, kOwnCountryBoard)) << "the own country's board cannot be asked for";

  click(*window, in_window(kOwnCountryBoard));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(shown([](const Picture& screen) {
    return own_board(screen, kGermans) && !pressable(screen, kOwnCountryBoard);
  })) << "the own country's button did not bring its board back\n"
      << err();
  quit_game(*game, *window, run);
}

TEST_F(WindowTest, LogOutFillsItsBarThenTheLoadingSceneSignsTheSamePlayerBackIn) {
  Backend backend = start_backend("DE");
  ASSERT_FALSE(HasFailure());
  returning_player("player", backend.url);
  ASSERT_FALSE(HasFailure());

  const std::string run = "logout";
  const std::unique_ptr<ChildProcess> game = start_played_game(run, "player", backend);
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(window->box.w, kWindowWidth);
  ASSERT_EQ(window->box.h, kWindowHeight);
  const auto err = [&] { return read_text(file(run, "err.txt")); };
  const auto shown = [&](const auto& what) { return wait_for_screen(*game, *window, what); };
  const auto profile_filled = [](const Picture& screen) {
    return share(screen, inside(to_pixels(kProfileName, screen)), gold_text) > 0.03 &&
           flag_shown(screen, to_pixels(kProfileFlag, screen)) == FlagShown::German;
  };
  ASSERT_TRUE(shown(menu_up)) << "the menu never came on the screen\n" << err();
  click(*window, in_window(kProfileTab));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown(profile_filled)) << "the profile never showed a name and the German flag\n" << err();
  const Picture profile = display_->screen().cut(window->box);

  // The overlay stays a third of a second, so the game is watched closely from the press on.
  // The backend holds its answers meanwhile, so the loading scene waits for its login until
  // the look that sees it (the game waits ten seconds for an answer).
  ASSERT_TRUE(backend.process->hold());
  ASSERT_TRUE(game->hold());
  click(*window, in_window(kLogOutButton));
  ASSERT_FALSE(HasFatalFailure());
  std::vector<double> fills;
  const bool loading = watch_closely(*game, *window, [&fills](const Picture& screen) {
    const Box bar = inside(to_pixels(kLogOutBar, screen));
    const bool overlay = share(screen, to_pixels(kLogOutWords, screen), gold_text) > 0.05 &&
                         share(screen, bar, field_face) + share(screen, bar, button_green) > 0.8;
    if (overlay) fills.push_back(share(screen, bar, button_green));
    // No tab bar under the loading scene's tagline.
    return share(screen, to_pixels(kProfileTab, screen), felt) > 0.8 &&
           share(screen, to_pixels(kLoadingTagline, screen), white_text) > 0.02;
  });
  backend.process->resume();
  ASSERT_TRUE(loading) << "no loading scene after the log-out\n" << err();
  std::string seen;
  for (const double fill : fills) seen += " " + std::to_string(fill);
  ASSERT_FALSE(fills.empty()) << "the log-out overlay never showed";
  EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [](double fill) { return fill > 0.05 && fill < 0.85; }))
      << "the bar was never seen part full:" << seen;
  EXPECT_GT(*std::max_element(fills.begin(), fills.end()), fills.front() + 0.2)
      << "the bar did not fill:" << seen;

  // The menu again, for the player who left it: no name asked, the same name and flag.
  ASSERT_TRUE(shown(menu_up)) << "no menu after the loading scene\n" << err();
  click(*window, in_window(kProfileTab));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown(profile_filled)) << "the profile showed no name and flag after the log-out\n" << err();
  const Picture again = display_->screen().cut(window->box);
  for (const LogicalBox& box : {kProfileName, kProfileFlag})
    EXPECT_LT(changed(profile, again, to_pixels(box, again), 40), 0.01)
        << "another profile after the log-out";
  quit_game(*game, *window, run);
}

}  // namespace
}  // namespace window_test
