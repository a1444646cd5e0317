// The game table in the window, played with real clicks through the X server: the signs that
// answer a right and a wrong answer, the defeat panel with the run's score, the pause panel's
// switches changing their look, and a joker that refuses a click while it lies face down.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "tests/window/window_fixture.hpp"

namespace window_test {
namespace {

// Where the table puts things (logical layout, origin at the centre, y up).
constexpr LogicalBox kBadge{250.0F, 590.0F, 190.0F, 190.0F};
constexpr LogicalBox kHigher{-255.0F, -800.0F, 460.0F, 260.0F};
constexpr LogicalBox kLower{255.0F, -800.0F, 460.0F, 260.0F};
// The screen's left edge, where a wrong answer flashes red.
constexpr LogicalBox kLeftEdge{-525.0F, 0.0F, 30.0F, 900.0F};
// The defeat panel: the run's points, and its Play again.
constexpr LogicalBox kRunScore{0.0F, -415.0F, 700.0F, 110.0F};
constexpr LogicalBox kPlayAgain{0.0F, -765.0F, 620.0F, 165.0F};
// The pause button and the pause panel's switches.
constexpr LogicalBox kPauseButton{-440.0F, 1060.0F, 140.0F, 140.0F};
constexpr LogicalBox kResume{0.0F, 390.0F, 620.0F, 180.0F};
constexpr LogicalBox kMusic{-215.0F, -400.0F, 400.0F, 170.0F};
constexpr LogicalBox kSound{215.0F, -400.0F, 400.0F, 170.0F};
// The joker offer's three places, and the middle of the joker at each.
LogicalBox joker_place(int index) { return {-340.0F + 340.0F * static_cast<float>(index), 200.0F, 300.0F, 430.0F}; }
LogicalBox joker_middle(int index) { return {-340.0F + 340.0F * static_cast<float>(index), 200.0F, 150.0F, 150.0F}; }

// A seed whose run gets past its fifth point before any wrong answer, for the joker offer.
constexpr std::uint32_t kJokerSeed = 8;
constexpr int kLongRunFrames = 2400;

bool tick_green(const Rgb& c) { return c.g >= 130 && c.g - c.r >= 60 && c.g - c.b >= 40; }
bool cross_red(const Rgb& c) { return c.r >= 170 && c.r - c.g >= 100 && c.r - c.b >= 100; }
bool flash_red(const Rgb& c) { return c.r >= 100 && c.r - c.g >= 50 && c.r - c.b >= 40; }
bool switch_grey(const Rgb& c) {
  return c.r >= 90 && c.r <= 175 && std::abs(c.r - c.g) <= 14 && std::abs(c.g - c.b) <= 14;
}
// The gold of the medallion in the middle of a card's back; a joker's face has a white disc or
// a white cross there instead.
bool back_gold(const Rgb& c) { return c.r >= 215 && c.g >= 175 && c.b >= 80 && c.b <= 165; }
bool pure_white(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 235; }
// The table dimmed under the offer: dark green and nothing else.
bool dim_table(const Rgb& c) { return c.g >= c.r + 8 && c.g >= c.b && std::max({c.r, c.g, c.b}) <= 120; }

class GameTableWindowTest : public WindowTest {
 protected:
  // Clicks the answer that is right about `next` after `shown`, once the answer buttons are on
  // the screen, and waits until the press has hidden them for the deal.
  void answer(ChildProcess& game, const WindowGeometry& window, const Card& shown, const Card& next, bool right,
              const std::string& run) {
    ASSERT_NE(shown.rank, next.rank) << next.name << " ties with " << shown.name << "; no answer is right";
    const bool higher = (next.rank > shown.rank) == right;
    const Box button = in_window(higher ? kHigher : kLower);
    ASSERT_TRUE(wait_for_screen(game, window,
                                [&](const Picture& screen) { return share(screen, inside(button), button_orange) > 0.5; }))
        << "the answer buttons never came before " << next.name << "\n"
        << read_text(file(run, "err.txt"));
    click(window, button);
  }

  ChildProcess start_dealt(const std::string& run, const std::string& player, int frames,
                           std::uint32_t seed = kSeed) {
    return ChildProcess(game_arguments(run, player, frames, seed), game_environment(), file(run, "out.txt"),
                        file(run, "err.txt"));
  }
};

// A right answer: the tick on the card and the point on its way to the score. A wrong one: the
// red flash and the cross while the losing card stays in view, then the defeat panel with the
// run's score.
TEST_F(GameTableWindowTest, RightAndWrongAnswersShowTheirSignsThenTheDefeatPanelTheScore) {
  const Deal deal = returning_player("player");
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(deal.third.has_value()) << "the headless run ended before its third card";

  const std::string run = "signs";
  ChildProcess game = start_dealt(run, "player", kPressedRunFrames + 300);
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  press_play(game, *window, run);
  ASSERT_FALSE(HasFatalFailure());
  answer(game, *window, deal.opening, deal.second, true, run);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(watch_closely(game, *window, [&](const Picture& screen) {
    return share(screen, inside(in_window(kBadge)), tick_green) > 0.3;
  })) << "no tick after the right answer";

  answer(game, *window, deal.second, *deal.third, false, run);
  ASSERT_FALSE(HasFatalFailure());
  bool flash = false;
  bool cross = false;
  EXPECT_TRUE(watch_closely(game, *window, [&](const Picture& screen) {
    flash = flash || share(screen, in_window(kLeftEdge), flash_red) > 0.5;
    cross = cross || share(screen, inside(in_window(kBadge)), cross_red) > 0.3;
    // The losing card is face up in the middle all the while.
    if (flash && cross) {
      EXPECT_GT(share(screen, inside(in_window(kCurrentCard)), card_face), 0.3);
    }
    return flash && cross;
  })) << "after the wrong answer: red edge " << flash << ", cross " << cross;
  EXPECT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
    return share(screen, inside(in_window(kPlayAgain)), button_green) > 0.5 &&
           share(screen, in_window(kRunScore), white_text) > 0.03;
  })) << "no defeat panel with the run's score";
  const Picture panel = window_picture(*window);
  // The panel lies below the losing card, which stays bright, and over the answer buttons.
  EXPECT_GT(share(panel, inside(in_window({0.0F, 350.0F, 500.0F, 400.0F})), card_face), 0.3);
  EXPECT_LT(share(panel, inside(in_window({-440.0F, -800.0F, 80.0F, 200.0F})), button_orange), 0.05);
  check_clean_end(game.wait_for(kRunLimit), read_text(file(run, "err.txt")));
}

// The pause panel's Music and Sound switches look on (green) until clicked, then off (grey),
// each for itself, and on again at the next click.
TEST_F(GameTableWindowTest, PauseSwitchesChangeTheirLookWhenClicked) {
  returning_player("player");
  ASSERT_FALSE(HasFailure());
  const std::string run = "pause";
  ChildProcess game = start_dealt(run, "player", kPressedRunFrames);
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  press_play(game, *window, run);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
    return share(screen, inside(in_window(kHigher)), button_orange) > 0.5;
  }));
  click(*window, in_window(kPauseButton));
  const auto looks = [&](const LogicalBox& box, bool (*kind)(const Rgb&)) {
    return [&, box, kind](const Picture& screen) { return share(screen, inside(in_window(box)), kind) > 0.5; };
  };
  ASSERT_TRUE(wait_for_screen(game, *window, looks(kResume, button_green))) << "no pause panel";
  EXPECT_TRUE(wait_for_screen(game, *window, looks(kMusic, button_green))) << "music is not shown on";
  EXPECT_TRUE(wait_for_screen(game, *window, looks(kSound, button_green))) << "sound is not shown on";
  click(*window, in_window(kMusic));
  EXPECT_TRUE(wait_for_screen(game, *window, looks(kMusic, switch_grey))) << "music does not look off";
  EXPECT_GT(share(window_picture(*window), inside(in_window(kSound)), button_green), 0.5) << "sound changed too";
  click(*window, in_window(kSound));
  EXPECT_TRUE(wait_for_screen(game, *window, looks(kSound, switch_grey))) << "sound does not look off";
  click(*window, in_window(kMusic));
  EXPECT_TRUE(wait_for_screen(game, *window, looks(kMusic, button_green))) << "music does not look on again";
  check_clean_end(game.wait_for(kRunLimit), read_text(file(run, "err.txt")));
}

// Five right answers bring the joker offer. A click on a joker while it lies face down is
// refused: the three stay on offer and turn face up. A click on a face-up one chooses it, and
// the other two leave.
TEST_F(GameTableWindowTest, AFaceDownJokerRefusesAClickAndAFaceUpOneIsChosen) {
  const Deal deal = returning_player("player", "", kJokerSeed);
  ASSERT_FALSE(HasFailure());
  ASSERT_GE(deal.cards.size(), 6U) << "the seed's headless run ended before its fifth point";

  const std::string run = "jokers";
  ChildProcess game = start_dealt(run, "player", kLongRunFrames, kJokerSeed);
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  press_play(game, *window, run);
  ASSERT_FALSE(HasFatalFailure());
  for (std::size_t point = 1; point <= 5; ++point) {
    answer(game, *window, deal.cards[point - 1], deal.cards[point], true, run);
    ASSERT_FALSE(HasFatalFailure());
    // The press hides the buttons for the deal.
    ASSERT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
      return share(screen, inside(in_window(kHigher)), button_orange) < 0.2;
    }));
  }
  const auto face_down = [&](const Picture& screen, int place) {
    const Box middle = in_window(joker_middle(place));
    return share(screen, middle, back_gold) > 0.05 && share(screen, middle, pure_white) < 0.02;
  };
  const auto face_up = [&](const Picture& screen, int place) {
    return share(screen, in_window(joker_middle(place)), pure_white) > 0.05;
  };
  // The jokers face down at their places: the middle one is clicked while the game is held, as
  // soon as they show so.
  ASSERT_TRUE(watch_closely(game, *window, [&](const Picture& screen) {
    if (!face_down(screen, 0) || !face_down(screen, 1) || !face_down(screen, 2)) return false;
    click(*window, in_window(joker_middle(1)));
    return true;
  })) << "no face-down joker came";
  ASSERT_FALSE(HasFatalFailure());

  // All three face up, and still on offer a moment later.
  const auto all_on_offer = [&](const Picture& screen) {
    for (int place = 0; place < 3; ++place) {
      if (!face_up(screen, place) || share(screen, inside(in_window(joker_place(place))), dim_table) > 0.2)
        return false;
    }
    return true;
  };
  ASSERT_TRUE(wait_for_screen(game, *window, all_on_offer)) << "the jokers never lay face up";
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(all_on_offer(window_picture(*window))) << "the click on the face-down joker chose it";

  click(*window, inside(in_window(joker_place(0))));
  EXPECT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) {
    return share(screen, inside(in_window(joker_place(2))), dim_table) > 0.5 && face_up(screen, 0);
  })) << "the jokers not chosen did not leave";
  check_clean_end(game.wait_for(kRunLimit), read_text(file(run, "err.txt")));
}

}  // namespace
}  // namespace window_test
