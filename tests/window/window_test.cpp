// The game's window as a player sees it (window_fixture.hpp): the opening deal and an answer
// pressed, a first start's naming, refused names, the menu's boards and log-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/layout.hpp"
#include "tests/window/window_fixture.hpp"

namespace window_test {
namespace {

// A returning player's menu has long come by this frame: log-in and the profile read. A first
// start waits at the naming panel by then.
constexpr int kMenuFrames = 240;
// A run a name is typed into ends at this frame: the typing comes as soon as the naming panel
// is on the screen (a few frames in) and takes a second or two; the menu and a deal, a few hundred.
constexpr int kNamingRunFrames = 1200;
// A run that refuses names ends at this frame: a few seconds of clicks and keys.
constexpr int kRefusingRunFrames = 900;
// The naming panel's field, its error line (both lines of it) and its confirm button, and the
// message and OK of a problem popup, whose card lies at the screen's centre.
constexpr LogicalBox kNameField{0.0F, -310.0F, 820.0F, 160.0F};
constexpr LogicalBox kNameErrorLine{0.0F, -480.0F, 860.0F, 100.0F};
constexpr LogicalBox kConfirmName{0.0F, -720.0F, 560.0F, 180.0F};
constexpr LogicalBox kPopupMessage{0.0F, 70.0F, 860.0F, 80.0F};
constexpr LogicalBox kPopupOk{0.0F, -250.0F, 420.0F, 170.0F};
// The rest of the main menu: two tabs of the bar (at rest), the boards panel's two buttons, the
// profile's name and flag, log-out and its overlay's words and bar; and the loading scene's
// tagline.
constexpr LogicalBox kProfileTab{0.0F, -1050.0F, 330.0F, 170.0F};
constexpr LogicalBox kBoardsTab{345.0F, -1050.0F, 330.0F, 170.0F};
constexpr LogicalBox kWorldBoard{-250.0F, 840.0F, 460.0F, 150.0F};
constexpr LogicalBox kOwnCountryBoard{250.0F, 840.0F, 460.0F, 150.0F};
constexpr LogicalBox kProfileName{0.0F, 740.0F, 880.0F, 130.0F};
constexpr LogicalBox kProfileFlag{0.0F, 540.0F, 240.0F, 180.0F};
constexpr LogicalBox kLogOutButton{0.0F, -580.0F, 560.0F, 170.0F};
constexpr LogicalBox kLogOutWords{0.0F, 150.0F, 700.0F, 110.0F};
constexpr LogicalBox kLogOutBar{0.0F, -50.0F, 800.0F, 70.0F};
constexpr LogicalBox kLoadingTagline{0.0F, 880.0F, 900.0F, 74.0F};
// A board's rows stack from the top edge of their view, 120 high and 10 apart; eleven fit
// whole. The first row, and its flag, while the board is scrolled by whole rows.
constexpr LogicalBox kFirstRow{0.0F, 550.0F, 960.0F, 120.0F};
constexpr LogicalBox kFirstRowFlag{-270.0F, 550.0F, 104.0F, 78.0F};
constexpr float kRowPitch = 130.0F;
constexpr int kRowsInView = 11;
// Under the view's bottom edge, inside the panel's frame.
constexpr LogicalBox kUnderRows{0.0F, -865.0F, 900.0F, 36.0F};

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

// The loading scene's: the name field's face, its grey placeholder, the green confirming
// buttons and the salmon of the error line.
bool field_face(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 225; }
bool placeholder_grey(const Rgb& c) {
  return std::min({c.r, c.g, c.b}) >= 90 && std::max({c.r, c.g, c.b}) <= 180 &&
         std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= 40;
}
bool warning_ink(const Rgb& c) {
  return c.r >= 200 && c.g >= 90 && c.g <= 170 && c.b <= 150 && c.r - c.g >= 60;
}
// The main menu's: a board row's pale face and the own row's green; the colours of the French
// and the German flag; the bright blue of a board button that takes presses (one that takes
// none fades); the gold of the profile's name and the log-out words.
bool row_face(const Rgb& c) { return c.r >= 225 && c.g >= 215 && c.b >= 190 && c.r >= c.b + 12; }
bool own_row_green(const Rgb& c) { return c.g >= 180 && c.g - c.r >= 100 && c.g - c.b >= 80; }
bool flag_blue(const Rgb& c) { return c.b >= 110 && c.r <= 60 && c.g <= 70; }
bool flag_white(const Rgb& c) { return std::min({c.r, c.g, c.b}) >= 232; }
bool flag_red(const Rgb& c) { return c.r >= 190 && c.g <= 60 && c.b <= 60; }
bool flag_black(const Rgb& c) { return std::max({c.r, c.g, c.b}) <= 40; }
bool flag_gold(const Rgb& c) { return c.r >= 220 && c.g >= 170 && c.g <= 225 && c.b <= 60; }
bool bright_blue(const Rgb& c) { return c.b >= 200 && c.b - c.r >= 100; }
bool gold_text(const Rgb& c) { return c.r >= 200 && c.g >= 160 && c.b <= 120 && c.r - c.b >= 100; }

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

  // The card to guess from lies large in the middle; the row of the cards before it is empty.
  expect_face_up(picture, to_pixels(kCurrentCard, picture, 0.1F), deal.opening, "opening");
  for (int slot = 0; slot < kArchiveSlots; ++slot)
    expect_face_down(picture, to_pixels(archive_slot(slot), picture, 0.1F), "slot " + std::to_string(slot));
  expect_text(picture, to_pixels(kScoreDigits, picture), "score");
  expect_text(picture, to_pixels(kTopThreeValues, picture), "top-three table");
}

TEST_F(WindowTest, PressingTheRightAnswerDealsTheNextCardIntoTheMiddleAndScoresIt) {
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
  // The card judged against moving into the row shows the deal ran before the screenshot frame.
  const Box newest_in_row = to_pixels(archive_slot(kArchiveSlots - 1), before, 0.1F);
  EXPECT_TRUE(wait_for_screen(
      game, *window, [&](const Picture& screen) { return share(screen, newest_in_row, card_face) > 0.5; }))
      << "no deal followed the press of " << answer << " before frame " << kPressedRunFrames;
  const std::optional<Exit> exit = game.wait_for(kRunLimit);
  check_clean_end(exit, read_text(file(run, "err.txt")));
  ASSERT_FALSE(HasFatalFailure());

  const Picture after = screenshot(run);
  ASSERT_EQ(after.width(), before.width());
  ASSERT_EQ(after.height(), before.height());
  // The new card is face up in the middle, the one it was judged against at the row's end.
  expect_face_up(after, to_pixels(kCurrentCard, after, 0.1F), deal.second, "new card");
  expect_face_up(after, to_pixels(archive_slot(kArchiveSlots - 1), after, 0.1F), deal.opening,
                 "previous card");
  for (int slot = 0; slot < kArchiveSlots - 1; ++slot)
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
  for (const double fill : fills) seen.append(" ").append(std::to_string(fill));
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
