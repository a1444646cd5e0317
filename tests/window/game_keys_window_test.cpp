// The game scene's keys in the window, sent as real key events through the X server: the
// arrow of the right answer deals the seed's next card and scores it, a letter of the wrong
// answer ends the run, and Enter on the defeat panel deals a new one. What the checks look at
// is where the score is and how the answer buttons looked before any key, not the table.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/window/window_fixture.hpp"

namespace window_test {
namespace {

// The run that is answered by keys ends at this frame: the first key comes as soon as the
// answer buttons are on the screen (a few hundred frames in), then a deal, the defeat panel's
// entrance, and the deal Enter starts, about a hundred frames each.
constexpr int kKeyedRunFrames = 1200;

class GameKeysWindowTest : public WindowTest {};

// Whether the box shows what it showed in `before`, but for a few pixels.
bool as_before(const Picture& before, const Picture& screen, const Box& box) {
  return changed(before, screen, box, 40) < 0.02;
}

TEST_F(GameKeysWindowTest, ArrowsAndLettersAnswerAndEnterDealsANewRunFromTheDefeatPanel) {
  const Deal deal = returning_player("player");
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(deal.third.has_value()) << "the headless run ended before its third card";
  ASSERT_NE(deal.opening.rank, deal.second.rank) << "the seed's second card ties; neither answer is right";
  ASSERT_NE(deal.second.rank, deal.third->rank) << "the seed's third card ties; neither answer is wrong";
  const bool second_higher = deal.second.rank > deal.opening.rank;
  const std::string right_arrow = second_higher ? "Up" : "Down";
  // The wrong answer about the third card, by its letter: "h" is Higher, "l" Lower.
  const std::string wrong_letter = deal.third->rank > deal.second.rank ? "l" : "h";

  // How the score and the answer buttons look before any key, and where the buttons are.
  run_dealt_game("before", "player", kOpeningFrames);
  ASSERT_FALSE(HasFatalFailure());
  const Picture before = screenshot("before");
  const auto answers = answer_buttons(read_layout_dump(file("before", "layout.jsonl")));
  ASSERT_TRUE(answers.contains("Higher") && answers.contains("Lower")) << "no answer buttons drawn";
  const Box higher = answers.at("Higher").rect;
  const Box lower = answers.at("Lower").rect;
  const Box score = to_pixels(kScoreDigits, before);
  const auto buttons_up = [&](const Picture& screen) {
    return as_before(before, screen, higher) && as_before(before, screen, lower);
  };

  const std::string run = "keys";
  ChildProcess game(game_arguments(run, "player", kKeyedRunFrames), game_environment(), file(run, "out.txt"),
                    file(run, "err.txt"));
  const std::optional<WindowGeometry> window = find_window();
  ASSERT_TRUE(window.has_value());
  press_play(game, *window, run);
  ASSERT_FALSE(HasFatalFailure());
  const auto err = [&] { return read_text(file(run, "err.txt")); };
  ASSERT_TRUE(wait_for_screen(game, *window, buttons_up)) << "the answer buttons never came\n" << err();

  // The right answer's arrow: a point.
  key(right_arrow);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(
      game, *window, [&](const Picture& screen) { return changed(before, screen, score, 60) > 0.01; }))
      << "the score did not change after " << right_arrow << ", right about " << deal.second.name << "\n"
      << err();

  // The wrong answer's letter, once the buttons are back, ends the run: the defeat panel
  // comes over the table, and Enter on it deals a new run from no points. Enter before the
  // panel takes its keys presses nothing, so it is sent until the new run shows.
  ASSERT_TRUE(wait_for_screen(game, *window, buttons_up)) << "the answer buttons did not come back\n"
                                                          << err();
  key(wrong_letter);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_screen(game, *window, [&](const Picture& screen) { return !buttons_up(screen); }))
      << "nothing came over the answer buttons after " << wrong_letter << ", wrong about " << deal.third->name
      << "\n"
      << err();
  bool dealt_again = false;
  for (int tries = 0; tries < 40 && !dealt_again && game.running(); ++tries) {
    key("Return");
    ASSERT_FALSE(HasFatalFailure());
    dealt_again = wait_for_screen(
        game, *window,
        [&](const Picture& screen) { return buttons_up(screen) && as_before(before, screen, score); },
        std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(dealt_again) << "Enter on the defeat panel dealt no new run from no points\n" << err();

  const std::optional<Exit> exit = game.wait_for(kRunLimit);
  check_clean_end(exit, err());
  ASSERT_FALSE(HasFatalFailure());
  // The new run takes answers: its buttons on top, and no defeat panel.
  const std::vector<DrawnButton> controls = read_layout_dump(file(run, "layout.jsonl"));
  const auto answers_after = answer_buttons(controls);
  ASSERT_TRUE(answers_after.contains("Higher") && answers_after.contains("Lower"))
      << "no answer buttons in the new run";
  for (const auto& [name, button] : answers_after) EXPECT_TRUE(button.interactable && button.on_top) << name;
  EXPECT_FALSE(drawn(controls, "PlayAgain").has_value()) << "the defeat panel is still drawn";
}

}  // namespace
}  // namespace window_test
