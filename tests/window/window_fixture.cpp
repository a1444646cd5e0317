/*
 * Runs the game and its server as separate processes on a virtual display and judges them by
 * pixels, layout dumps, logs and exit codes. SetUp() starts the display, and game_environment()
 * points the windowed games at it. An interactive test starts a game, gets its place from
 * find_window(), sends input through xdotool and waits for colours to show up before the next
 * input. Runs end in check_clean_end(), and TearDown() saves the output files of a failed test. A
 * fatal failure inside a helper returns from that helper only, so callers look at
 * HasFatalFailure() before they go on.
 */
#include "tests/window/window_fixture.hpp"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "frontend/layout.hpp"

#ifndef NEXTCARD_GAME_PROGRAM
#error "NEXTCARD_GAME_PROGRAM must name the nextcard program"
#endif
#ifndef NEXTCARD_SERVER_PROGRAM
#error "NEXTCARD_SERVER_PROGRAM must name the nextcard-server program"
#endif

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by this macro and Clang through __has_feature. The Clang test is
// nested because a compiler without __has_feature could not parse it in the same condition.
#define WINDOW_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WINDOW_TEST_SANITIZED 1
#endif
#endif

namespace window_test {

using namespace std::chrono_literals;

// The position is the slot's centre. Slots are 200 apart and 170 wide, which leaves a gap of 30;
// slot 0 is centred at -400 and slot 2 at 0.
LogicalBox archive_slot(int index) {
  return {-400.0F + 200.0F * static_cast<float>(index), -330.0F, 170.0F, 240.0F};
}

// A logical box is placed by its centre with y growing upwards, while a pixel box starts at its
// top left corner; hence half the width is taken off x and half the height added to y. The inset
// is the share of the size to drop, split evenly between opposite sides: 0.2 on a width of 100
// keeps the middle 80. Fractions of a pixel are cut off.
Box to_pixels(const LogicalBox& logical, int width, int height, float inset) {
  const frontend::Layout layout(width, height);
  const float w = logical.w * (1.0F - inset);
  const float h = logical.h * (1.0F - inset);
  const frontend::Point top_left = layout.to_pixels({logical.x - w * 0.5F, logical.y + h * 0.5F});
  return {static_cast<int>(top_left.x), static_cast<int>(top_left.y), static_cast<int>(w * layout.scale()),
          static_cast<int>(h * layout.scale())};
}

// Scales by the picture's own size, so it suits a picture of the window alone and not one of the
// whole screen.
Box to_pixels(const LogicalBox& logical, const Picture& picture, float inset) {
  return to_pixels(logical, picture.width(), picture.height(), inset);
}

// Window points, for a pointer sent to a box of the logical layout.
Box in_window(const LogicalBox& logical) { return to_pixels(logical, kWindowWidth, kWindowHeight); }

// Green must lead red clearly but may equal blue, so (20, 90, 60) counts and a grey such as (90,
// 90, 90) does not.
bool felt(const Rgb& c) { return c.g > c.r + 20 && c.g >= c.b; }
// White, or the pale tint behind a court figure.
bool card_face(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 150 && c.r + c.g + c.b >= 600; }
bool red_ink(const Rgb& c) { return c.r >= 150 && c.g <= 90 && c.b <= 90 && c.r - c.g >= 100; }
// Being dark is not enough: a dark green of (0, 60, 30) passes the brightness limit but fails on
// the distance of 60 between red and green.
bool black_ink(const Rgb& c) {
  return std::max({c.r, c.g, c.b}) <= 80 && std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 30;
}
bool button_orange(const Rgb& c) { return c.r >= 200 && c.g >= 120 && c.g <= 215 && c.b <= 120; }
bool white_text(const Rgb& c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; }
// The floor of 140 and the lead over blue keep darker table greens out: (20, 100, 60) is felt but
// not this.
bool button_green(const Rgb& c) { return c.g >= 140 && c.g - c.r >= 40 && c.g - c.b >= 60; }
// Overlaps with button_orange: (255, 160, 40) meets both, as 255 - 160 is 95. A check that must
// tell the two apart needs more than this one.
bool button_red(const Rgb& c) { return c.r >= 200 && c.r - c.g >= 90 && c.r - c.b >= 90; }

// Turns "Queen of Hearts" into rank 12 and red. Other text fails the test without stopping it, and
// the returned card then carries nothing but the name.
Card parse_card(const std::string& name) {
  static const std::map<std::string, int> ranks = {
      {"Ace", 1},   {"Two", 2},  {"Three", 3}, {"Four", 4},  {"Five", 5},   {"Six", 6},  {"Seven", 7},
      {"Eight", 8}, {"Nine", 9}, {"Ten", 10},  {"Jack", 11}, {"Queen", 12}, {"King", 13}};
  static const std::regex form("(\\w+) of (Clubs|Diamonds|Hearts|Spades)");
  std::smatch match;
  // The pattern takes any word as the rank, so "Zero of Clubs" is turned down only by the lookup
  // in ranks.
  if (!std::regex_match(name, match, form) || !ranks.contains(match[1])) {
    ADD_FAILURE() << "not a card: '" << name << "'";
    return {name};
  }
  return {name, ranks.at(match[1]), match[2] == "Diamonds" || match[2] == "Hearts"};
}

// Reads one JSON object per line and keeps the buttons and text inputs, in the order of the file.
// Missing fields become empty, zero or false, so an incomplete entry shows up in the checks and
// not as an exception.
std::vector<DrawnButton> read_layout_dump(const std::filesystem::path& path) {
  std::vector<DrawnButton> buttons;
  std::istringstream lines(read_text(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // The last argument turns exceptions off; a broken line comes back as discarded, fails the
    // test and leaves the other lines to be read.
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
    // Coordinates are read as fractions and cut towards zero, so 10.9 becomes 10.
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
    // The path decides what is an answer, not the name. When two such buttons share a name, the
    // later one in the dump wins.
    if (button.path.find("/AnswerButtons/") != std::string::npos) answers[button.name] = button;
  }
  return answers;
}

// Gives a copy of the first button with that name, so the result stays valid after the list is
// gone. Here an earlier entry wins, unlike in answer_buttons().
std::optional<DrawnButton> drawn(const std::vector<DrawnButton>& buttons, const std::string& name) {
  const auto found =
      std::find_if(buttons.begin(), buttons.end(), [&name](const DrawnButton& b) { return b.name == name; });
  if (found == buttons.end()) return std::nullopt;
  return *found;
}

// The word "error" counts anywhere in a line, while "nextcard:" and "[warning]" count only at its
// start. Case does not matter for the match, but the line is returned as it was written.
std::vector<std::string> error_lines(const std::string& log) {
  std::vector<std::string> errors;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::string lower = line;
    // The lambda takes an unsigned char because tolower() is undefined for negative values, which
    // bytes outside ASCII can be as plain char.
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

// Text is told from its surroundings by coverage: letters fill more than 2% but less than half of
// their box, and over 30% of it must still be felt. An empty box fails the first and last check,
// as share() gives 0 for it.
void expect_text(const Picture& picture, const Box& box, const std::string& what) {
  const double text = share(picture, box, white_text);
  EXPECT_GT(text, 0.02) << what << ": no text at " << describe(box);
  EXPECT_LT(text, 0.5) << what << ": a block, not text, at " << describe(box);
  EXPECT_GT(share(picture, box, felt), 0.3) << what << ": not on the table at " << describe(box);
}

// A missing tool or a display that does not start is a fatal failure, on which GoogleTest skips
// the test body. The body can therefore rely on display_ being set; TearDown() still runs and must
// not.
void WindowTest::SetUp() {
  ASSERT_TRUE(std::filesystem::exists(XVFB_PROGRAM) && std::filesystem::exists(XDOTOOL_PROGRAM))
      << "the window tests need Xvfb and xdotool (" XVFB_PROGRAM ", " XDOTOOL_PROGRAM
         "): run scripts/setup.sh";
  try {
    display_ = std::make_unique<VirtualDisplay>(XVFB_PROGRAM, kScreenWidth, kScreenHeight, scratch_.path());
  } catch (const std::exception& failure) {
    FAIL() << failure.what();
  }
}

void WindowTest::TearDown() {
  // Files are worth keeping only for a failed test; after a good one nothing is copied.
  if (!HasFailure()) return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path kept = std::filesystem::absolute("Testing") / "window_test" / test->name();
  // Shared by the clearing and copying calls, so that a file that cannot be copied does not bury
  // the real failure under an exception.
  std::error_code ignored;
  // Clears what an earlier failure of the same test left, so that old and new files do not mix.
  std::filesystem::remove_all(kept, ignored);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_.path(), ignored)) {
    const std::string extension = entry.path().extension().string();
    // Only output files are copied. The framebuffer file Xvfb_screen0 has no extension and so
    // stays behind.
    if (!entry.is_regular_file() || (extension != ".png" && extension != ".jsonl" && extension != ".txt" &&
                                     extension != ".err" && extension != ".out" && extension != ".log"))
      continue;
    // The path below the scratch folder is kept, as several runs of one test each have a
    // screen.png of their own.
    const std::filesystem::path to = kept / std::filesystem::relative(entry.path(), scratch_.path());
    std::filesystem::create_directories(to.parent_path(), ignored);
    std::filesystem::copy_file(entry.path(), to, std::filesystem::copy_options::overwrite_existing, ignored);
  }
  std::printf("window test files kept in %s\n", kept.c_str());
}

std::filesystem::path WindowTest::player_folder(const std::string& player) const {
  return scratch_.path() / "players" / player;
}

std::vector<std::string> WindowTest::game_environment() const {
  // The dummy audio driver makes the game independent of a sound device, and naming the x11 driver
  // keeps SDL from choosing another video system than the virtual display.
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

// Builds the path only. The run's folder is made by game_arguments() or start_played_game(), so
// one of them has to come before anything is written there.
std::filesystem::path WindowTest::file(const std::string& run, const std::string& name) const {
  return scratch_.path() / run / name;
}

// Also creates the run's and the player's folders, so it must be called before the process starts.
// Runs that name the same player share a data folder, and a later one finds what an earlier one
// saved.
std::vector<std::string> WindowTest::game_arguments(const std::string& run, const std::string& player,
                                                    int frames, std::uint32_t seed) {
  std::filesystem::create_directories(scratch_.path() / run);
  std::filesystem::create_directories(player_folder(player));
  return {NEXTCARD_GAME_PROGRAM,
          "--data-dir",
          player_folder(player).string(),
          "--seed",
          std::to_string(seed),
          "--window-size",
          std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
          "--screenshot",
          file(run, "screen.png").string(),
          "--screenshot-frames",
          std::to_string(frames),
          "--layout-dump",
          file(run, "layout.jsonl").string()};
}

void WindowTest::run_game(const std::string& run, const std::string& player, int frames) {
  const std::vector<std::string> arguments = game_arguments(run, player, frames);
  const Finished finished = run_to_end(arguments, game_environment(), scratch_.path() / run, kRunLimit);
  check_clean_end(finished.exit, finished.err);
}

// The exit must be known before it is looked into, hence the fatal check first. A code of 0 alone
// does not pass: the log must also be free of the lines error_lines() picks out.
void WindowTest::check_clean_end(const std::optional<Exit>& exit, const std::string& err) {
  ASSERT_TRUE(exit.has_value()) << "nextcard did not end within " << kRunLimit.count() << " s\n" << err;
  EXPECT_FALSE(exit->signalled) << describe(*exit) << "\n" << err;
  EXPECT_EQ(exit->code, 0) << describe(*exit) << "\n" << err;
  EXPECT_TRUE(error_lines(err).empty()) << "error lines in the log:\n" << joined(error_lines(err));
}

Picture WindowTest::screenshot(const std::string& run) const {
  std::string error;
  const std::optional<Picture> picture = read_png(file(run, "screen.png"), error);
  if (!picture) {
    ADD_FAILURE() << "no screenshot: " << error;
    // An empty picture lets the test carry on to its other checks; share() gives 0 for any box on
    // it.
    return {};
  }
  return *picture;
}

std::vector<std::string> WindowTest::headless_arguments(const std::string& player, const std::string& name,
                                                        std::uint32_t seed, const std::string& backend_url) {
  std::filesystem::create_directories(player_folder(player));
  std::vector<std::string> arguments = {NEXTCARD_GAME_PROGRAM, "--headless", "--runs", "1"};
  arguments.insert(arguments.end(), {"--seed", std::to_string(seed), "--name", name});
  arguments.insert(arguments.end(), {"--data-dir", player_folder(player).string()});
  // An empty address leaves the option out altogether, so the game starts as it does with no
  // backend given.
  if (!backend_url.empty()) arguments.insert(arguments.end(), {"--backend", backend_url});
  return arguments;
}

std::vector<std::string> WindowTest::headless_environment() const {
  return {"XDG_DATA_HOME=" + (scratch_.path() / "xdg").string()};
}

Finished WindowTest::play_headless(const std::string& player, const std::string& name,
                                   const std::string& backend_url, std::uint32_t seed) {
  const std::filesystem::path logs = scratch_.path() / "headless";
  std::filesystem::create_directories(logs);
  const Finished finished = run_to_end(headless_arguments(player, name, seed, backend_url),
                                       headless_environment(), logs, kRunLimit);
  EXPECT_TRUE(finished.exit && finished.exit->code == 0) << finished.out << finished.err;
  return finished;
}

// Plays a first run without a window so that the player's folder holds saved data for a later
// windowed start, and reads from the output which cards were dealt. The player must be new: a
// folder already played in fails the "first run" check.
Deal WindowTest::returning_player(const std::string& player, const std::string& backend_url,
                                  std::uint32_t seed) {
  const Finished finished = play_headless(player, kReturningName, backend_url, seed);
  EXPECT_NE(finished.out.find("loading: first run"), std::string::npos)
      << "the headless run was no first start:\n"
      << finished.out;
  std::smatch opening;
  std::smatch second;
  // The group stops at the first character that is neither a letter nor a space, so punctuation or
  // a line end after the card stays out of what parse_card() must match in full.
  static const std::regex opening_line("opening card ([A-Za-z ]+)");
  static const std::regex second_line("deal 2: ([A-Za-z ]+)");
  if (!std::regex_search(finished.out, opening, opening_line) ||
      !std::regex_search(finished.out, second, second_line)) {
    ADD_FAILURE() << "no opening and second deal in the headless play:\n" << finished.out;
    return {};
  }
  // The opening card and second deal are required above, but a third deal is optional, as a run
  // may end before it.
  Deal deal{parse_card(opening[1]), parse_card(second[1]), std::nullopt, {}};
  static const std::regex third_line("deal 3: ([A-Za-z ]+)");
  if (std::smatch third; std::regex_search(finished.out, third, third_line))
    deal.third = parse_card(third[1]);
  deal.cards.push_back(deal.opening);
  // The first run's deals only: a later run starts its own count.
  const std::string first_run = finished.out.substr(0, finished.out.find("run over"));
  static const std::regex any_deal("deal [0-9]+: ([A-Za-z ]+)");
  for (auto at = std::sregex_iterator(first_run.begin(), first_run.end(), any_deal); at != std::sregex_iterator();
       ++at)
    deal.cards.push_back(parse_card((*at)[1]));
  return deal;
}

// xdotool waits until a visible window with exactly this title exists, and kScreenLimit bounds
// that wait. With --shell it prints KEY=VALUE lines, from which the id and the place on the screen
// are taken.
std::optional<WindowGeometry> WindowTest::find_window() {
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

// Presses the left button at the middle of the box; x 100 and w 50 give 125. With --window the
// point counts from the window's corner, so the box must come from in_window() and not from the
// screen.
void WindowTest::click(const WindowGeometry& window, const Box& rect) {
  const Finished clicked =
      run_to_end({XDOTOOL_PROGRAM, "mousemove", "--window", window.id, std::to_string(rect.x + rect.w / 2),
                  std::to_string(rect.y + rect.h / 2), "click", "1"},
                 {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
  ASSERT_TRUE(clicked.exit && clicked.exit->code == 0) << "xdotool click failed\n" << clicked.err;
}

// Runs one xdotool command and waits for its end. The list must not be empty, as the failure
// message names its first entry.
void WindowTest::keyboard(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {XDOTOOL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const Finished typed = run_to_end(argv, {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
  ASSERT_TRUE(typed.exit && typed.exit->code == 0) << "xdotool " << arguments.front() << " failed\n"
                                                   << typed.err;
}
void WindowTest::type(const std::string& text) { keyboard({"type", "--delay", "40", text}); }
void WindowTest::key(const std::string& name) { keyboard({"key", "--delay", "40", name}); }

// X11 reports a wheel notch downwards as a click of button 5, so scrolling is that click repeated.
// The pointer is moved first because the wheel acts on what lies under it.
void WindowTest::wheel_down(const WindowGeometry& window, const Box& over, int notches) {
  const Finished turned =
      run_to_end({XDOTOOL_PROGRAM, "mousemove", "--window", window.id, std::to_string(over.x + over.w / 2),
                  std::to_string(over.y + over.h / 2), "click", "--repeat", std::to_string(notches),
                  "--delay", "40", "5"},
                 {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
  ASSERT_TRUE(turned.exit && turned.exit->code == 0) << "xdotool wheel failed\n" << turned.err;
}

void WindowTest::drag(const WindowGeometry& window, const Box& from, int down) {
  const std::string x = std::to_string(from.x + from.w / 2);
  const int y = from.y + from.h / 2;
  // Press, moves and release form one xdotool command, so the button stays down throughout and a
  // failure anywhere shows in a single exit code.
  std::vector<std::string> argv = {XDOTOOL_PROGRAM,   "mousemove", "--window", window.id, x,
                                   std::to_string(y), "mousedown", "1"};
  // Several short moves let the game see the pointer travel with the button held, not jump.
  // Multiplying before dividing makes the last step land exactly: for down 50 the offsets are 8,
  // 16, 25, 33, 41 and 50.
  constexpr int kSteps = 6;
  for (int step = 1; step <= kSteps; ++step)
    argv.insert(argv.end(), {"sleep", "0.03", "mousemove", "--window", window.id, x,
                             std::to_string(y + down * step / kSteps)});
  argv.insert(argv.end(), {"sleep", "0.03", "mouseup", "1"});
  const Finished dragged = run_to_end(argv, {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
  ASSERT_TRUE(dragged.exit && dragged.exit->code == 0) << "xdotool drag failed\n" << dragged.err;
}

void WindowTest::press_play(ChildProcess& game, const WindowGeometry& window, const std::string& run) {
  // in_window() calculates with these constants, so in a window of another size the click would
  // miss the button.
  ASSERT_EQ(window.box.w, kWindowWidth);
  ASSERT_EQ(window.box.h, kWindowHeight);
  const Box play = in_window(kPlayButton);
  // Waits until over half of the button's inner face is green, since a click sent before the menu
  // is drawn could be lost.
  ASSERT_TRUE(wait_for_screen(
      game, window, [&](const Picture& screen) { return share(screen, inside(play), button_green) > 0.5; }))
      << "the menu's Play never came on the screen\n"
      << read_text(file(run, "err.txt"));
  click(window, play);
}

// Differs from run_game() in that the game is started in the background, so Play can be pressed
// while it runs.
void WindowTest::run_dealt_game(const std::string& run, const std::string& player, int frames) {
  ChildProcess game(game_arguments(run, player, frames), game_environment(), file(run, "out.txt"),
                    file(run, "err.txt"));
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  press_play(game, *window, run);
  // press_play() may have failed fatally and merely returned; without this the test would wait for
  // a game that never got its click.
  if (HasFatalFailure()) return;
  check_clean_end(game.wait_for(kRunLimit), read_text(file(run, "err.txt")));
}

// Port 0 has the system pick a free port, so the address is known only from the server's first
// output line. All backends of a test share one records folder, so one started later works on the
// data of the one before.
WindowTest::Backend WindowTest::start_backend(const std::string& country) {
  const std::filesystem::path folder = scratch_.path() / "backend";
  std::filesystem::create_directories(folder);
  // The counter gives each server its own output files; otherwise the loop below could read the
  // address of an earlier one.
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
    // Waits for the line end, as a line caught half written could have a shortened port. What
    // follows "listening on " becomes the URL; a first line of another form ends the wait with the
    // URL still empty.
    if (const auto end = line.find('\n'); end != std::string::npos) {
      if (line.rfind(kListening, 0) == 0)
        backend.url = "http://" + line.substr(kListening.size(), end - kListening.size());
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  // Not fatal, so the caller gets a backend with an empty URL and should check for a failure.
  // Passed on to headless_arguments(), that URL would mean play without a backend.
  EXPECT_FALSE(backend.url.empty()) << "nextcard-server did not start:\n" << read_text(out) << read_text(log);
  return backend;
}

void WindowTest::stop_backend(Backend& backend) {
  // A suspended process handles SIGINT only once it continues, so a test that paused the server
  // can still stop it here.
  backend.process->resume();
  backend.process->signal(SIGINT);
  const std::optional<Exit> exit = backend.process->wait_for(kRunLimit);
  ASSERT_TRUE(exit.has_value()) << "nextcard-server did not stop";
  EXPECT_FALSE(exit->signalled) << describe(*exit);
  EXPECT_EQ(exit->code, 0) << describe(*exit);
}

// Starts one headless game per name, all at the same time, and then collects them. The name is
// also the player's folder and the log's file name, so names must differ from one another.
void WindowTest::seed_players(const Backend& backend, const std::vector<std::string>& names) {
  const std::filesystem::path logs = scratch_.path() / "seeded";
  std::filesystem::create_directories(logs);
  std::vector<std::unique_ptr<ChildProcess>> runs;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Seeds begin at kSeed + 1, so none of these players gets the one that start_played_game()
    // uses, and no two get the same.
    runs.push_back(std::make_unique<ChildProcess>(
        headless_arguments(names[i], names[i], kSeed + 1 + static_cast<std::uint32_t>(i), backend.url),
        headless_environment(), logs / (names[i] + ".out"), logs / (names[i] + ".err")));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The limit applies to each wait, not to the whole group. A player that fails is reported, and
    // the rest are still collected.
    const std::optional<Exit> exit = runs[i]->wait_for(kRunLimit);
    const std::string out = read_text(logs / (names[i] + ".out"));
    EXPECT_TRUE(exit && !exit->signalled && exit->code == 0)
        << names[i] << ": " << (exit ? describe(*exit) : "still running") << "\n"
        << out << read_text(logs / (names[i] + ".err"));
    // The comma closes the name, so that a run for "Anna" cannot pass for "Ann".
    EXPECT_NE(out.find("loading: first run, name " + names[i] + ","), std::string::npos) << out;
  }
}

// Asks for no screenshot, frame count or layout dump, so the game is left to play until something
// like quit_game() ends it. The caller owns the process and reads its output from out.txt and
// err.txt in the run's folder.
std::unique_ptr<ChildProcess> WindowTest::start_played_game(const std::string& run, const std::string& player,
                                                            const Backend& backend) {
  std::filesystem::create_directories(scratch_.path() / run);
  std::filesystem::create_directories(player_folder(player));
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{NEXTCARD_GAME_PROGRAM, "--data-dir", player_folder(player).string(), "--seed",
                               std::to_string(kSeed), "--window-size",
                               std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
                               "--backend", backend.url},
      game_environment(), file(run, "out.txt"), file(run, "err.txt"));
}

void WindowTest::quit_game(ChildProcess& game, const WindowGeometry& window, const std::string& run) {
  key("Escape");
  // key() can only return on its own fatal failure, so the test is stopped here before it waits
  // for a dialog that no key press asked for.
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(
      wait_for_screen(game, window,
                      [](const Picture& screen) {
                        // Both buttons must show in their own colours before the click, since one
                        // coloured patch could belong to another screen. The boxes are scaled to
                        // the picture at hand.
                        return share(screen, inside(to_pixels(kQuitButton, screen)), button_red) > 0.5 &&
                               share(screen, inside(to_pixels(kStayButton, screen)), button_green) > 0.5;
                      }))
      << "Escape brought no quit confirmation\n"
      << read_text(file(run, "err.txt"));
  click(window, in_window(kQuitButton));
  ASSERT_FALSE(HasFatalFailure());
  check_clean_end(game.wait_for(kRunLimit), read_text(file(run, "err.txt")));
}

// Cuts the window out of the full screen, so pixel (0, 0) is the window's corner. The place is the
// one find_window() saw; a window moved since then needs a new lookup.
Picture WindowTest::window_picture(const WindowGeometry& window) const {
  return display_->screen().cut(window.box);
}

}  // namespace window_test
