// The game scene drawn as a player sees it, at phone and desktop sizes: the real scene on an
// in-process backend, stepped in fixed frames and drawn by the game's own window (hidden, on
// the software renderer, so no display is needed). Each moment a player meets is checked in its
// pixels and kept as a PNG in `screens/` beside the test (or in $NEXTCARD_SCREENS_DIR) for a look.
// scripts/screens.sh copies the ones the README shows into docs/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cardtable/joker.hpp"
#include "cardtable/score.hpp"
#include "frontend/layout.hpp"
#include "frontend/png_file.hpp"
#include "frontend/sdl/window.hpp"
#include "platform/widgets.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/network_popup.hpp"
#include "tests/game/game_fixture.hpp"

namespace game_test {
namespace {

struct Size {
  const char* name;
  int width;
  int height;
};

void PrintTo(const Size& size, std::ostream* os) { *os << size.name; }

struct Pixel {
  int r, g, b;
};

// Shares of a box's pixels that pass a test of their colour.
class Screen {
 public:
  explicit Screen(frontend::Canvas canvas) : canvas_(std::move(canvas)) {}

  int width() const { return canvas_.width(); }
  int height() const { return canvas_.height(); }

  double share(const frontend::PixelRect& box, const std::function<bool(const Pixel&)>& test) const {
    const int x0 = std::clamp(static_cast<int>(box.x), 0, width());
    const int y0 = std::clamp(static_cast<int>(box.y), 0, height());
    const int x1 = std::clamp(static_cast<int>(box.x + box.w), 0, width());
    const int y1 = std::clamp(static_cast<int>(box.y + box.h), 0, height());
    int hits = 0;
    int all = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) +
                                static_cast<std::size_t>(x)) * 4;
        const auto& p = canvas_.pixels();
        hits += test({p[at], p[at + 1], p[at + 2]}) ? 1 : 0;
        ++all;
      }
    }
    return all == 0 ? 0.0 : static_cast<double>(hits) / all;
  }

 private:
  frontend::Canvas canvas_;
};

bool card_face(const Pixel& c) { return std::min({c.r, c.g, c.b}) >= 150 && c.r + c.g + c.b >= 600; }
bool button_orange(const Pixel& c) { return c.r >= 200 && c.g >= 120 && c.g <= 215 && c.b <= 120; }
bool button_green(const Pixel& c) { return c.g >= 140 && c.g - c.r >= 40 && c.g - c.b >= 60; }
bool button_grey(const Pixel& c) {
  return c.r >= 90 && c.r <= 175 && std::abs(c.r - c.g) <= 14 && std::abs(c.g - c.b) <= 14;
}
bool gold(const Pixel& c) { return c.r >= 200 && c.g >= 160 && c.b <= 120 && c.r - c.b >= 100; }
bool reddish(const Pixel& c) { return c.r >= 120 && c.r - c.g >= 60 && c.r - c.b >= 60; }
bool felt(const Pixel& c) { return c.g >= c.r + 30 && c.g >= c.b + 15; }

class GameScreensTest : public GameSceneTest, public ::testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // No display, and no GL driver loaded (it would outlive the leak check): SDL's software
    // renderer draws into the dummy driver's window surface.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    frontend::WindowOptions options;
    options.width = GetParam().width;
    options.height = GetParam().height;
    options.hidden = true;
    options.software = true;
    options.vsync = false;
    options.audio = false;
    try {
      window_ = std::make_unique<frontend::Window>(options);
    } catch (const std::exception& failure) {
      GTEST_FAIL() << failure.what();
    }
    window_->set_front_roots({std::string(scenes::game_objects::kGameMenu), "Overlays",
                              std::string(scenes::kNetworkMessagerObject)});
    const char* dir = std::getenv("NEXTCARD_SCREENS_DIR");
    folder_ = (dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::absolute("screens")) /
              GetParam().name;
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override {
    window_.reset();
    GameSceneTest::TearDown();
  }

  // Draws the scene as it stands, keeps it as `name`.png and returns its pixels.
  Screen shoot(const std::string& name) {
    window_->draw(engine_->objects());
    const std::filesystem::path path = folder_ / (name + ".png");
    std::string error;
    EXPECT_TRUE(window_->screenshot(path, error)) << error;
    window_->present();
    std::optional<frontend::Canvas> canvas = frontend::read_png(path);
    EXPECT_TRUE(canvas.has_value()) << path;
    return Screen(canvas ? std::move(*canvas) : frontend::Canvas(1, 1));
  }

  // An object's box on the screen, from its scene position and its RectArea, shrunk by `inset`
  // of each side.
  frontend::PixelRect box_of(std::string_view name, float inset = 0.1F) const {
    const platform::Object* object = find(name);
    if (object == nullptr) {
      ADD_FAILURE() << "no " << name;
      return {};
    }
    const auto* rect = object->get<platform::RectArea>();
    const platform::Vec3 at = object->scene_position();
    const float w = (rect != nullptr ? rect->width : 100.0F) * (1.0F - 2.0F * inset);
    const float h = (rect != nullptr ? rect->height : 100.0F) * (1.0F - 2.0F * inset);
    const frontend::Layout layout = window_->layout();
    const frontend::Point top_left = layout.to_pixels({at.x - w * 0.5F, at.y + h * 0.5F});
    return {top_left.x, top_left.y, w * layout.scale(), h * layout.scale()};
  }

  std::unique_ptr<frontend::Window> window_;
  std::filesystem::path folder_;
};

// The run opens with the card to guess from large in the middle, the history row below it
// still face down, the answer buttons under it and the score above.
TEST_P(GameScreensTest, OpeningShowsTheCardToGuessFromLargeInTheMiddle) {
  start(53);
  ASSERT_TRUE(wait_for_answer_buttons());
  frames(30);
  const Screen screen = shoot("opening");
  EXPECT_GT(screen.share(box_of(scenes::game_objects::kCurrentCard), card_face), 0.5);
  EXPECT_LT(screen.share(box_of("Played4"), card_face), 0.1) << "the row holds only cards before it";
  EXPECT_GT(screen.share(box_of("Higher", 0.2F), button_orange), 0.5);
  EXPECT_GT(screen.share(box_of("Lower", 0.2F), button_orange), 0.5);
  // The card is large: half the width of the game's screen.
  EXPECT_GE(box_of(scenes::game_objects::kCurrentCard, 0.0F).w, 0.5F * window_->layout().viewport().w);
}

// A wrong answer: the red flash and the cross while the losing card stays in view; then the
// defeat panel, a card of its own over the dimmed table with the run's score, covering the
// answer buttons and not the losing card.
TEST_P(GameScreensTest, AWrongAnswerFlashesThenTheDefeatPanelComes) {
  start(53);
  ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  ASSERT_TRUE(answer(false).has("PlayerWasWrong"));
  frames(8);
  const Screen flash = shoot("wrong");
  const frontend::PixelRect view = window_->layout().viewport();
  EXPECT_GT(flash.share({view.x, view.y + view.h * 0.3F, view.w * 0.02F, view.h * 0.4F}, reddish), 0.5)
      << "no red edge";
  EXPECT_GT(flash.share(box_of("Badge"), reddish), 0.3) << "no cross on the card";
  frames(120);
  const Screen panel = shoot("defeat");
  EXPECT_GT(panel.share(box_of(scenes::game_objects::kCurrentCard, 0.2F), card_face), 0.2)
      << "the losing card is hidden";
  // The left end of Higher, beside the panel's own buttons.
  frontend::PixelRect higher = box_of("Higher", 0.1F);
  higher.w *= 0.3F;
  EXPECT_LT(panel.share(higher, button_orange), 0.05) << "the answer buttons show through";
  EXPECT_GT(panel.share(box_of("PlayAgain", 0.2F), button_green), 0.5);
  EXPECT_GT(panel.share(box_of("RunScore", 0.0F), [](const Pixel& c) { return std::min({c.r, c.g, c.b}) >= 200; }),
            0.02)
      << "no score on the panel";
}

// The pause panel's switches change their look with each press.
TEST_P(GameScreensTest, PauseSwitchesShowTheirState) {
  start(41);
  ASSERT_TRUE(wait_for_answer_buttons());
  press("PauseButton");
  frames(2);
  const Screen on = shoot("pause");
  EXPECT_GT(on.share(box_of("Music", 0.2F), button_green), 0.4);
  press("Music");
  frames(2);
  const Screen off = shoot("pause-music-off");
  EXPECT_GT(off.share(box_of("Music", 0.2F), button_grey), 0.4);
  EXPECT_GT(off.share(box_of("Sound", 0.2F), button_green), 0.4);
}

// A shield joker chosen on the fifth point, then a wrong answer: the shield leaves for the
// card and "Saved!" shows over it; no defeat panel.
TEST_P(GameScreensTest, AShieldSavesAWrongAnswer) {
  start(47);
  for (int point = 1; point <= 5; ++point) ASSERT_TRUE(answer(true).has("ScoreSet 1"));
  ASSERT_TRUE(wait_for_jokers());
  shoot("joker-offer");
  Joker* shield = nullptr;
  for (Joker* joker : jokers()) {
    if (joker->jokerType != nullptr && !joker->jokerType->isModeChanger) shield = joker;
  }
  ASSERT_NE(shield, nullptr);
  press(shield->object().name());
  frames(20);
  shoot("joker-chosen");
  ASSERT_TRUE(step_until([&] { return score().jokerShield > 0; }, 600));
  ASSERT_TRUE(answer(false).has("PlayerWasWrong"));
  frames(40);
  const Screen saved = shoot("shield-saves");
  EXPECT_FALSE(find(scenes::game_objects::kDefeatPanel)->active_in_hierarchy());
  EXPECT_GT(saved.share(box_of("Saved", 0.15F), gold), 0.03) << "no \"Saved!\" over the card";
}

// The whole window is table, also beside the game's column on a wide one: no black bars.
TEST_P(GameScreensTest, TheWholeWindowIsTable) {
  start(53);
  ASSERT_TRUE(wait_for_answer_buttons());
  const Screen screen = shoot("table");
  const float w = static_cast<float>(screen.width());
  const float h = static_cast<float>(screen.height());
  for (const frontend::PixelRect& strip : {frontend::PixelRect{0.0F, 0.0F, 4.0F, h}, frontend::PixelRect{w - 4.0F, 0.0F, 4.0F, h}}) {
    EXPECT_GT(screen.share(strip, felt), 0.9) << "no table at x " << strip.x;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameScreensTest,
                         ::testing::Values(Size{"320x568", 320, 568}, Size{"390x844", 390, 844},
                                           Size{"1280x720", 1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), 'x', '_');
                           return "Window" + name;
                         });

}  // namespace
}  // namespace game_test
