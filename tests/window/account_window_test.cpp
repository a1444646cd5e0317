// The account scene in the window: nextcard --scene account on a virtual X display of the test's
// own, typed into with real key events through the X server (xdotool), its messages and its quit
// confirmation read back from the screen and from the layout dump at the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/window/window_fixture.hpp"

namespace window_test {
namespace {

// Frames until the run's screenshot: long enough for every step below under the sanitizers.
constexpr int kRunFrames = 1800;

// Where the account scene lays its controls out.
const Box kErrorLine = in_window({0.0F, 820.0F, 900.0F, 66.0F});
const Box kLoginEmail = in_window({0.0F, 390.0F, 820.0F, 140.0F});
const Box kLoginPassword = in_window({0.0F, 120.0F, 820.0F, 140.0F});
const Box kToRegister = in_window({-230.0F, -100.0F, 380.0F, 160.0F});
const Box kRegisterEmail = in_window({0.0F, 450.0F, 820.0F, 140.0F});
const Box kRegisterUsername = in_window({0.0F, 220.0F, 820.0F, 140.0F});
const Box kRegisterButton = in_window({190.0F, -240.0F, 420.0F, 150.0F});

bool field_face(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 225; }
bool dark_ink(const Rgb& c) { return std::max({c.r, c.g, c.b}) <= 90; }
bool warning_ink(const Rgb& c) {
  return c.r >= 200 && c.g >= 90 && c.g <= 170 && c.b <= 150 && c.r - c.g >= 60;
}
// Quit's red, as the account scene draws it.
bool quit_red(const Rgb& c) { return c.r >= 180 && c.g <= 110 && c.b <= 110; }

struct Control {
  std::string name;
  bool on_top = false;
};

std::vector<Control> read_layout(const std::filesystem::path& path) {
  std::vector<Control> controls;
  std::istringstream lines(read_text(path));
  for (std::string line; std::getline(lines, line);) {
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) continue;
    controls.push_back({json.value("name", ""), json.value("on_top", false)});
  }
  return controls;
}

class AccountWindowTest : public WindowTest {};

TEST_F(AccountWindowTest, TypedFormsShowTheirMessagesAndTheBackKeyTheQuitConfirmation) {
  const std::string run = "account";
  std::filesystem::create_directories(file(run, "data"));
  ChildProcess game({NEXTCARD_GAME_PROGRAM, "--scene", "account", "--data-dir", file(run, "data").string(),
                     "--window-size", std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
                     "--screenshot", file(run, "end.png").string(), "--screenshot-frames",
                     std::to_string(kRunFrames), "--layout-dump", file(run, "layout.jsonl").string()},
                    game_environment(), file(run, "out.txt"), file(run, "err.txt"));
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(window->box.w, kWindowWidth);
  ASSERT_TRUE(wait_for_screen(game, *window,
                              [](const Picture& screen) {
                                return share(screen, inside(kLoginEmail), field_face) > 0.6 &&
                                       share(screen, inside(kLoginPassword), field_face) > 0.6;
                              }))
      << "the login form never came\n"
      << read_text(file(run, "err.txt"));
  EXPECT_LT(share(window_picture(*window), kErrorLine, warning_ink), 0.005)
      << "a message before anything was typed";

  // An address with a dot at its end, then a password and Return: the message line speaks.
  click(*window, kLoginEmail);
  type("ann@example.");
  click(*window, kLoginPassword);
  const Picture before_password = window_picture(*window);
  type("secret1");
  ASSERT_FALSE(HasFatalFailure());
  // The password shows as dots: some ink in the field, where the placeholder was.
  EXPECT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
    return changed(before_password, screen, inside(kLoginPassword), 40) > 0.01;
  })) << "nothing showed in the password field";
  key("Return");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(game, *window, [](const Picture& screen) {
    return share(screen, kErrorLine, warning_ink) > 0.02;
  })) << "no message for an address ending in a dot";
  const Picture invalid_address = window_picture(*window);

  // The registration form: a valid address and a name with a blank give another message.
  click(*window, kToRegister);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(game, *window, [](const Picture& screen) {
    return share(screen, inside(kRegisterUsername), field_face) > 0.6;
  })) << "the registration form never came";
  click(*window, kRegisterEmail);
  type("ann@example.com");
  click(*window, kRegisterUsername);
  type("An na");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, *window, [](const Picture& screen) {
    return share(screen, inside(kRegisterUsername), dark_ink) > 0.01;
  })) << "the typed name never showed";
  click(*window, kRegisterButton);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
    return share(screen, kErrorLine, warning_ink) > 0.02 &&
           changed(invalid_address, screen, kErrorLine, 40) > 0.02;
  })) << "the message line did not change for a name with a blank";

  // The back key, while the form is filled in, asks whether to quit, over everything.
  key("Escape");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, *window, [](const Picture& screen) {
    return share(screen, inside(in_window(kQuitButton)), quit_red) > 0.4;
  })) << "no quit confirmation after Escape";

  const std::optional<Exit> exit = game.wait_for(kRunLimit);
  ASSERT_TRUE(exit.has_value()) << "nextcard did not end\n" << read_text(file(run, "err.txt"));
  EXPECT_EQ(exit->code, 0) << describe(*exit) << "\n" << read_text(file(run, "err.txt"));
  const std::vector<Control> controls = read_layout(file(run, "layout.jsonl"));
  const auto on_top = [&](const std::string& name) {
    return std::any_of(controls.begin(), controls.end(),
                       [&](const Control& control) { return control.name == name && control.on_top; });
  };
  EXPECT_TRUE(on_top("AccountQuit")) << read_text(file(run, "layout.jsonl"));
  EXPECT_TRUE(on_top("AccountStay"));
  EXPECT_FALSE(on_top("RegisterButton")) << "the form lies over the quit confirmation";
}

}  // namespace
}  // namespace window_test
