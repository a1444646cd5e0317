// The account scene in the window: nextcard --scene account on a virtual X display of the test's
// own, typed into with real key events through the X server (xdotool), its messages and its quit
// confirmation read back from the screen and from the layout dump at the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/online/temp_dir.hpp"
#include "tests/window/child_process.hpp"
#include "tests/window/picture.hpp"
#include "tests/window/virtual_display.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ACCOUNT_WINDOW_SANITIZED 1
#endif

namespace window_test {
namespace {

using namespace std::chrono_literals;

constexpr int kWindowWidth = 432;
constexpr int kWindowHeight = 936;
// Frames until the run's screenshot: long enough for every step below under the sanitizers.
constexpr int kRunFrames = 1800;
constexpr auto kScreenLimit = 90s;
constexpr auto kRunLimit = 180s;

// A box of the logical layout (1080 x 2340 units, centre origin, y up) as window pixels.
Box in_window(float x, float y, float w, float h) {
  const float scale = static_cast<float>(kWindowWidth) / 1080.0F;
  return {static_cast<int>((x - w / 2.0F + 540.0F) * scale),
          static_cast<int>((1170.0F - y - h / 2.0F) * scale), static_cast<int>(w * scale),
          static_cast<int>(h * scale)};
}
Box inside(const Box& r) { return {r.x + r.w / 10, r.y + r.h / 10, r.w * 8 / 10, r.h * 8 / 10}; }

// Where the account scene lays its controls out.
const Box kErrorLine = in_window(0.0F, 820.0F, 900.0F, 66.0F);
const Box kLoginEmail = in_window(0.0F, 390.0F, 820.0F, 140.0F);
const Box kLoginPassword = in_window(0.0F, 120.0F, 820.0F, 140.0F);
const Box kToRegister = in_window(-230.0F, -100.0F, 380.0F, 160.0F);
const Box kRegisterEmail = in_window(0.0F, 450.0F, 820.0F, 140.0F);
const Box kRegisterUsername = in_window(0.0F, 220.0F, 820.0F, 140.0F);
const Box kRegisterButton = in_window(190.0F, -240.0F, 420.0F, 150.0F);
const Box kQuitButton = in_window(-210.0F, -140.0F, 360.0F, 170.0F);

bool field_face(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 225; }
bool dark_ink(const Rgb& c) { return std::max({c.r, c.g, c.b}) <= 90; }
bool warning_ink(const Rgb& c) {
  return c.r >= 200 && c.g >= 90 && c.g <= 170 && c.b <= 150 && c.r - c.g >= 60;
}
bool button_red(const Rgb& c) { return c.r >= 180 && c.g <= 110 && c.b <= 110; }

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

class AccountWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(XVFB_PROGRAM) && std::filesystem::exists(XDOTOOL_PROGRAM))
        << "the window tests need Xvfb and xdotool: run scripts/setup.sh";
    try {
      display_ = std::make_unique<VirtualDisplay>(XVFB_PROGRAM, 480, 1000, scratch_.path());
    } catch (const std::exception& failure) {
      FAIL() << failure.what();
    }
  }

  std::vector<std::string> environment() const {
    std::vector<std::string> env = {"DISPLAY=" + display_->name(),
                                    "XDG_DATA_HOME=" + (scratch_.path() / "xdg").string(),
                                    "SDL_AUDIODRIVER=dummy",
                                    "SDL_VIDEODRIVER=x11",
                                    "WAYLAND_DISPLAY",
                                    "XAUTHORITY"};
#ifdef ACCOUNT_WINDOW_SANITIZED
    // As in the other window tests: SDL's own renderer, and the session bus's lifelong block.
    env.insert(env.end(),
               {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
                "LSAN_OPTIONS=print_suppressions=0:suppressions=" NEXTCARD_WINDOW_LSAN_SUPPRESSIONS});
#endif
    return env;
  }

  std::filesystem::path file(const std::string& name) const { return scratch_.path() / name; }

  std::optional<Box> find_window() {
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
      ADD_FAILURE() << "no nextcard window\n" << found.out << found.err;
      return std::nullopt;
    }
    window_id_ = values["WINDOW"];
    return Box{std::stoi(values["X"]), std::stoi(values["Y"]), std::stoi(values["WIDTH"]),
               std::stoi(values["HEIGHT"])};
  }

  Picture window_picture() const { return display_->screen().cut(window_); }

  template <typename Shown>
  bool wait_for_screen(ChildProcess& game, Shown shown) {
    const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
    while (game.running() && std::chrono::steady_clock::now() < deadline) {
      if (shown(window_picture())) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  void xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), XDOTOOL_PROGRAM);
    const Finished done =
        run_to_end(arguments, {"DISPLAY=" + display_->name()}, scratch_.path(), kScreenLimit);
    ASSERT_TRUE(done.exit && done.exit->code == 0) << "xdotool " << arguments.at(1) << " failed\n"
                                                   << done.err;
  }
  void click(const Box& rect) {
    xdotool({"mousemove", "--window", window_id_, std::to_string(rect.x + rect.w / 2),
             std::to_string(rect.y + rect.h / 2), "click", "1"});
  }
  void type(const std::string& text) { xdotool({"type", "--delay", "40", text}); }
  void key(const std::string& name) { xdotool({"key", "--delay", "40", name}); }

  online_test::TempDir scratch_;
  std::unique_ptr<VirtualDisplay> display_;
  Box window_;
  std::string window_id_;
};

TEST_F(AccountWindowTest, TypedFormsShowTheirMessagesAndTheBackKeyTheQuitConfirmation) {
  std::filesystem::create_directories(file("data"));
  ChildProcess game({NEXTCARD_GAME_PROGRAM, "--scene", "account", "--data-dir", file("data").string(),
                     "--window-size", std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
                     "--screenshot", file("end.png").string(), "--screenshot-frames",
                     std::to_string(kRunFrames), "--layout-dump", file("layout.jsonl").string()},
                    environment(), file("out.txt"), file("err.txt"));
  const std::optional<Box> window = find_window();
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(window->w, kWindowWidth);
  window_ = *window;
  ASSERT_TRUE(wait_for_screen(game,
                              [](const Picture& screen) {
                                return share(screen, inside(kLoginEmail), field_face) > 0.6 &&
                                       share(screen, inside(kLoginPassword), field_face) > 0.6;
                              }))
      << "the login form never came\n"
      << read_text(file("err.txt"));
  EXPECT_LT(share(window_picture(), kErrorLine, warning_ink), 0.005) << "a message before anything was typed";

  // An address with a dot at its end, then a password and Return: the message line speaks.
  click(kLoginEmail);
  type("ann@example.");
  click(kLoginPassword);
  const Picture before_password = window_picture();
  type("secret1");
  ASSERT_FALSE(HasFatalFailure());
  // The password shows as dots: some ink in the field, where the placeholder was.
  EXPECT_TRUE(wait_for_screen(game, [&](const Picture& screen) {
    return changed(before_password, screen, inside(kLoginPassword), 40) > 0.01;
  })) << "nothing showed in the password field";
  key("Return");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(game, [](const Picture& screen) {
    return share(screen, kErrorLine, warning_ink) > 0.02;
  })) << "no message for an address ending in a dot";
  const Picture invalid_address = window_picture();

  // The registration form: a valid address and a name with a blank give another message.
  click(kToRegister);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(game, [](const Picture& screen) {
    return share(screen, inside(kRegisterUsername), field_face) > 0.6;
  })) << "the registration form never came";
  click(kRegisterEmail);
  type("ann@example.com");
  click(kRegisterUsername);
  type("An na");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, [](const Picture& screen) {
    return share(screen, inside(kRegisterUsername), dark_ink) > 0.01;
  })) << "the typed name never showed";
  click(kRegisterButton);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, [&](const Picture& screen) {
    return share(screen, kErrorLine, warning_ink) > 0.02 &&
           changed(invalid_address, screen, kErrorLine, 40) > 0.02;
  })) << "the message line did not change for a name with a blank";

  // The back key, while the form is filled in, asks whether to quit, over everything.
  key("Escape");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(wait_for_screen(game, [](const Picture& screen) {
    return share(screen, inside(kQuitButton), button_red) > 0.4;
  })) << "no quit confirmation after Escape";

  const std::optional<Exit> exit = game.wait_for(kRunLimit);
  ASSERT_TRUE(exit.has_value()) << "nextcard did not end\n" << read_text(file("err.txt"));
  EXPECT_EQ(exit->code, 0) << describe(*exit) << "\n" << read_text(file("err.txt"));
  const std::vector<Control> controls = read_layout(file("layout.jsonl"));
  const auto on_top = [&](const std::string& name) {
    return std::any_of(controls.begin(), controls.end(),
                       [&](const Control& control) { return control.name == name && control.on_top; });
  };
  EXPECT_TRUE(on_top("AccountQuit")) << read_text(file("layout.jsonl"));
  EXPECT_TRUE(on_top("AccountStay"));
  EXPECT_FALSE(on_top("RegisterButton")) << "the form lies over the quit confirmation";
}

}  // namespace
}  // namespace window_test
