// The game's window as a player sees it: nextcard started on a virtual X display of the test's
// own with the embedded backend (or a nextcard-server on loopback) and a fixed seed, read back
// from its screenshots and layout dump, and pressed and typed into with real pointer and key
// events through the X server. The fixture and what the window tests share: where the scene
// puts things, the colours the checks tell apart, the layout dump, the headless player's deals.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/online/temp_dir.hpp"
#include "tests/window/child_process.hpp"
#include "tests/window/picture.hpp"
#include "tests/window/virtual_display.hpp"

namespace window_test {

inline constexpr std::uint32_t kSeed = 7;
// The name a headless first start gives the player whose table the window then opens.
inline constexpr const char* kReturningName = "Returning7";
// A phone's shape in screen points, on a screen with room around it.
inline constexpr int kWindowWidth = 432;
inline constexpr int kWindowHeight = 936;
inline constexpr int kScreenWidth = 480;
inline constexpr int kScreenHeight = 1000;
// The opening deal has long settled by this frame: Play is pressed as soon as the menu is on
// the screen (about a hundred frames in), and the deal it starts takes about a hundred.
inline constexpr int kOpeningFrames = 480;
// The run that is pressed ends at this frame: the answer is pressed as soon as its button is
// on the screen (a few hundred frames in), and the deal it starts takes about a hundred.
inline constexpr int kPressedRunFrames = 900;
// Only guards against a hung child; no result depends on them.
inline constexpr std::chrono::seconds kRunLimit{180};
inline constexpr std::chrono::seconds kScreenLimit{90};

// Where the scene puts things, in the logical layout (1080 x 2340, origin at the centre, y up).
struct LogicalBox {
  float x, y, w, h;
};
// The card to guess from, large in the middle, and the row of the five cards before it under
// it, the newest on the right.
inline constexpr LogicalBox kCurrentCard{0.0F, 250.0F, 560.0F, 800.0F};
inline constexpr int kArchiveSlots = 5;
LogicalBox archive_slot(int index);
inline constexpr LogicalBox kScoreDigits{0.0F, 1000.0F, 360.0F, 150.0F};
inline constexpr LogicalBox kTopThreeValues{0.0F, 830.0F, 1000.0F, 80.0F};
// The menu's Play, which deals a run.
inline constexpr LogicalBox kPlayButton{0.0F, -360.0F, 640.0F, 230.0F};
// The quit confirmation's buttons.
inline constexpr LogicalBox kQuitButton{-210.0F, -140.0F, 360.0F, 170.0F};
inline constexpr LogicalBox kStayButton{210.0F, -140.0F, 360.0F, 170.0F};

Box to_pixels(const LogicalBox& logical, int width, int height, float inset = 0.0F);
Box to_pixels(const LogicalBox& logical, const Picture& picture, float inset = 0.0F);
// Window points, for a pointer sent to a box of the logical layout.
Box in_window(const LogicalBox& logical);
// A box without its outer tenth on each side: the face of a button or field, not its edge.
Box inside(const Box& r);

// The colours the checks tell apart.
bool felt(const Rgb& c);
// White, or the pale tint behind a court figure.
bool card_face(const Rgb& c);
bool red_ink(const Rgb& c);
bool black_ink(const Rgb& c);
bool button_orange(const Rgb& c);
bool white_text(const Rgb& c);
bool button_green(const Rgb& c);
bool button_red(const Rgb& c);

struct Card {
  std::string name;
  int rank = 0;
  bool red = false;
};

Card parse_card(const std::string& name);

// The first cards the seed deals, as the headless player prints them: the same engine and
// seed deal the same cards in the window.
struct Deal {
  Card opening;
  Card second;
  // When the headless run answered the second right.
  std::optional<Card> third;
  // Every card of the headless run in the order dealt, the opening first.
  std::vector<Card> cards;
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

std::vector<DrawnButton> read_layout_dump(const std::filesystem::path& path);
// The answer buttons drawn, by name.
std::map<std::string, DrawnButton> answer_buttons(const std::vector<DrawnButton>& buttons);
std::optional<DrawnButton> drawn(const std::vector<DrawnButton>& buttons, const std::string& name);

// The lines of a log that report an error or a warning.
std::vector<std::string> error_lines(const std::string& log);
std::string joined(const std::vector<std::string>& lines);

// Text over the felt.
void expect_text(const Picture& picture, const Box& box, const std::string& what);

struct WindowGeometry {
  std::string id;
  Box box;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // A failed test leaves its screenshots, dumps and logs beside the other test results (the
  // tests run in the build folder) for a look at what the window showed.
  void TearDown() override;

  // A player's data folder: one no run has touched yet is a first start, one a run has signed
  // in from a returning player's.
  std::filesystem::path player_folder(const std::string& player) const;
  // The settings of every run: our display and nothing of the machine's (not even its data
  // folder), no sound card.
  std::vector<std::string> game_environment() const;
  std::filesystem::path file(const std::string& run, const std::string& name) const;
  // A window run's arguments, its own folder and its player's made.
  std::vector<std::string> game_arguments(const std::string& run, const std::string& player, int frames,
                                          std::uint32_t seed = kSeed);
  // Runs the game to its screenshot frame; checks that it ended cleanly.
  void run_game(const std::string& run, const std::string& player, int frames);
  static void check_clean_end(const std::optional<Exit>& exit, const std::string& err);
  Picture screenshot(const std::string& run) const;

  // A headless run's arguments: one run from the player's folder, where a first start types
  // `name`; on the embedded backend unless a backend's address is given.
  std::vector<std::string> headless_arguments(const std::string& player, const std::string& name,
                                              std::uint32_t seed, const std::string& backend_url);
  std::vector<std::string> headless_environment() const;
  // One run played headless from the player's folder; a first start there types `name`.
  Finished play_headless(const std::string& player, const std::string& name,
                         const std::string& backend_url = "", std::uint32_t seed = kSeed);
  // Makes the player's folder a returning player's by a headless first start, and returns the
  // first two cards it dealt: the seed deals the same in the window, as the loading scene
  // draws no random numbers.
  Deal returning_player(const std::string& player, const std::string& backend_url = "",
                        std::uint32_t seed = kSeed);

  // The game's window once it is mapped, and where it lies on the screen.
  std::optional<WindowGeometry> find_window();
  // What the window's part of the screen shows now.
  Picture window_picture(const WindowGeometry& window) const;

  // Waits, while the game runs, until the window's part of the screen passes `shown`. False
  // when the game ends first or the limit passes.
  template <typename Shown>
  bool wait_for_screen(ChildProcess& game, const WindowGeometry& window, Shown shown,
                       std::chrono::milliseconds limit = kScreenLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (game.running() && std::chrono::steady_clock::now() < deadline) {
      if (shown(window_picture(window))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void click(const WindowGeometry& window, const Box& rect);
  // Key presses through the X server's test extension, as a keyboard makes them: they go to
  // the window under the pointer, which SDL turns into typed text and keys.
  void keyboard(const std::vector<std::string>& arguments);
  void type(const std::string& text);
  void key(const std::string& name);
  // Turns the wheel towards the player (further down a list) over the box's centre.
  void wheel_down(const WindowGeometry& window, const Box& over, int notches);
  // Presses at the box's centre, moves `down` points down in a few steps and lets go.
  void drag(const WindowGeometry& window, const Box& from, int down);

  // Deals a run from the menu as a player does: a click on Play as soon as it is on the screen.
  void press_play(ChildProcess& game, const WindowGeometry& window, const std::string& run);
  // Runs the game to its screenshot frame with a run dealt from the menu; checks that it ended
  // cleanly.
  void run_dealt_game(const std::string& run, const std::string& player, int frames);

  // nextcard-server on loopback, on a records folder of the test's own: one backend that all
  // of a test's players share (the embedded one is each player folder's own). Logins it cannot
  // place are in `country`. Each start on the same folder keeps what the one before recorded.
  struct Backend {
    std::unique_ptr<ChildProcess> process;
    std::string url;
  };
  Backend start_backend(const std::string& country);
  // Stops the backend as its operator does, after its queued writes.
  static void stop_backend(Backend& backend);
  // First starts of other players against the backend, side by side: each leaves a row on the
  // boards, with a score of its own seed's run.
  void seed_players(const Backend& backend, const std::vector<std::string>& names);
  // A window run that the test plays to its end, against the backend.
  std::unique_ptr<ChildProcess> start_played_game(const std::string& run, const std::string& player,
                                                  const Backend& backend);
  // Leaves the game as a player does: Escape asks, Quit ends it; checks that it ended cleanly.
  void quit_game(ChildProcess& game, const WindowGeometry& window, const std::string& run);

  // Watches screens that stay only a few frames: the game is held while the test looks, however
  // long a look takes, and let run for a few milliseconds between looks, so that nothing it
  // shows for more than a few frames passes unlooked at. `look` sees every look and says when
  // to stop. The game is left running. False when the game ended first (or hung).
  template <typename Look>
  bool watch_closely(ChildProcess& game, const WindowGeometry& window, Look look) {
    const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      game.resume();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!game.hold()) return false;
      if (look(window_picture(window))) {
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

}  // namespace window_test
