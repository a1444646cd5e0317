// A scroll rect as drawn and handled: rows drawn and hit-tested only inside the box, rows far
// outside it not drawn at all, a tap pressing the row under it, a drag (mouse or finger)
// scrolling without pressing, and the wheel scrolling within the content's ends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/widgets.hpp"
#include "tests/frontend/painter_fixture.hpp"

namespace frontend_test {
namespace {

using frontend::Point;

constexpr int kRows = 100;
constexpr float kRowHeight = 100.0F;
// The box: 800 x 600 at the screen's centre, so its edges are at y = +300 and y = -300.
constexpr float kBoxHeight = 600.0F;

bool is_row_green(SDL_Color c) { return c.g > 200 && c.r < 60 && c.b < 60; }

class ScrollRectDrawing : public PainterFixture {
 protected:
  void SetUp() override {
    PainterFixture::SetUp();
    // Made first, so drawn first: rows spilling out of the box would cover it.
    make_root("Below", [this](platform::Object& root) {
      root.set_local_position({0.0F, -500.0F, 0.0F});
      auto& area = root.add<platform::RectArea>();
      area.width = 800.0F;
      area.height = 200.0F;
      root.add<platform::Image>().color = {0.8F, 0.1F, 0.1F, 1.0F};
      below_ = &root.add<platform::Button>();
      below_->on_click.push_back([this] { ++below_presses_; });
    });
    make_root("Board", [this](platform::Object& root) {
      auto& area = root.add<platform::RectArea>();
      area.width = 800.0F;
      area.height = kBoxHeight;
      root.add<platform::Image>().color = {0.1F, 0.1F, 0.4F, 1.0F};
      platform::Object& content = root.add_child("Content");
      scroll_ = &root.add<platform::ScrollRect>();
      scroll_->content = &content;
    });
    for (int i = 0; i < kRows; ++i) add_row(i);
    frame();
  }

  void add_row(int index) {
    engine_.objects().instantiate_in_place(
        [this, index](platform::Object& row) {
          row.set_name("Row" + std::to_string(index));
          auto& area = row.add<platform::RectArea>();
          area.width = 800.0F;
          area.height = kRowHeight;
          row.add<platform::Image>().color = {0.0F, 1.0F, 0.0F, 1.0F};
          auto& button = row.add<platform::Button>();
          button.on_click.push_back([this, index] { pressed_.push_back(index); });
          buttons_.push_back(&button);
        },
        scroll_->content);
  }

  // The row whose button a hit leads to, or -1.
  int row_of(const frontend::Hit* hit) const {
    if (hit == nullptr) return -1;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      if (hit->target == buttons_[i]) return static_cast<int>(i);
    }
    return -1;
  }

  std::set<int> rows_drawn() const {
    std::set<int> rows;
    for (const frontend::Hit& hit : painter_->hits()) {
      if (const int row = row_of(&hit); row >= 0) rows.insert(row);
    }
    return rows;
  }

  platform::ScrollRect* scroll_ = nullptr;
  platform::Button* below_ = nullptr;
  std::vector<platform::Button*> buttons_;
  std::vector<int> pressed_;
  int below_presses_ = 0;
};

TEST_F(ScrollRectDrawing, RowsAreDrawnAndHitOnlyInsideTheBox) {
  // Half a row scrolled: row 0 shows its lower half, row 6 its upper half.
  scroll_->scroll_by(50.0F);
  frame();
  EXPECT_TRUE(is_row_green(colour_at({0.0F, 280.0F})));
  EXPECT_TRUE(is_row_green(colour_at({0.0F, -280.0F})));
  EXPECT_FALSE(is_row_green(colour_at({0.0F, 320.0F})));
  EXPECT_FALSE(is_row_green(colour_at({0.0F, -320.0F})));
  EXPECT_FALSE(is_row_green(colour_at({0.0F, -450.0F})));

  EXPECT_EQ(row_of(hit_at({0.0F, 280.0F})), 0);
  EXPECT_EQ(row_of(hit_at({0.0F, -280.0F})), 6);
  EXPECT_EQ(hit_at({0.0F, 320.0F}), nullptr);
  EXPECT_EQ(hit_at({0.0F, -320.0F}), nullptr);
  const frontend::Hit* below = hit_at({0.0F, -450.0F});
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(below->target, below_);
  // Rows wholly outside the box are not drawn at all.
  EXPECT_EQ(rows_drawn(), (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ScrollRectDrawing, TapsPressOnlyWhatIsShownUnderThem) {
  scroll_->scroll_by(50.0F);
  frame();
  tap({0.0F, -280.0F});
  tap({0.0F, -320.0F});  // where row 6 goes on, hidden
  tap({0.0F, -450.0F});  // where row 8 would be, over the button below the box
  EXPECT_EQ(pressed_, std::vector<int>{6});
  EXPECT_EQ(below_presses_, 1);
}

TEST_F(ScrollRectDrawing, RowsDestroyedAndAddedAreLaidOutInTheNextFrame) {
  std::vector<platform::Object*> rows = scroll_->content->children();
  engine_.objects().destroy(*rows[0]);
  engine_.objects().destroy(*rows[1]);
  engine_.step(1.0F / 60.0F);
  // Their buttons are gone; a new one may take the same address.
  buttons_[0] = buttons_[1] = nullptr;
  frame();
  EXPECT_EQ(row_of(hit_at({0.0F, 250.0F})), 2);
  // Hiding every remaining row but the last and one new one: they stack from the top.
  for (platform::Object* row : scroll_->content->children()) row->set_active(false);
  scroll_->content->children().back()->set_active(true);
  add_row(kRows);
  frame();
  EXPECT_EQ(row_of(hit_at({0.0F, 250.0F})), kRows - 1);
  EXPECT_EQ(row_of(hit_at({0.0F, 150.0F})), kRows);
  const frontend::Hit* background = hit_at({0.0F, 50.0F});
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->target, nullptr);
}

class ScrollRectDrag : public ScrollRectDrawing, public ::testing::WithParamInterface<bool> {};

TEST_P(ScrollRectDrag, TheContentFollowsAndNothingIsPressed) {
  const bool by_finger = GetParam();
  // Up by 200 units (100 pixels): the content goes up with the pointer.
  drag({0.0F, 100.0F}, {0.0F, 300.0F}, by_finger);
  EXPECT_FLOAT_EQ(scroll_->offset(), 200.0F);
  // Back down past the top: it stops at the first row.
  drag({0.0F, 0.0F}, {0.0F, -400.0F}, by_finger);
  EXPECT_FLOAT_EQ(scroll_->offset(), 0.0F);
  // And far up, past the last row.
  drag({0.0F, 280.0F}, {0.0F, -280.0F}, by_finger, 1);
  drag({0.0F, -280.0F}, {0.0F, 280.0F}, by_finger, 1);
  EXPECT_FLOAT_EQ(scroll_->offset(), 560.0F);
  for (int i = 0; i < 30; ++i) drag({0.0F, -280.0F}, {0.0F, 280.0F}, by_finger, 1);
  EXPECT_FLOAT_EQ(scroll_->offset(), scroll_->max_offset());
  EXPECT_FLOAT_EQ(scroll_->max_offset(), kRows * kRowHeight - kBoxHeight);
  EXPECT_TRUE(pressed_.empty());
  // A press that wanders a pixel or two is still a tap.
  if (by_finger) {
    finger(SDL_FINGERDOWN, {0.0F, 90.0F});
    finger(SDL_FINGERMOTION, {0.0F, 94.0F});
    finger(SDL_FINGERUP, {0.0F, 94.0F});
  } else {
    mouse_down({0.0F, 90.0F});
    mouse_move({0.0F, 94.0F});
    mouse_up({0.0F, 94.0F});
  }
  EXPECT_EQ(pressed_, std::vector<int>{kRows - 4});
}

INSTANTIATE_TEST_SUITE_P(Pointer, ScrollRectDrag, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           return std::string(param_info.param ? "Finger" : "Mouse");
                         });

TEST_F(ScrollRectDrawing, ASecondFingerNeitherScrollsNorPresses) {
  finger(SDL_FINGERDOWN, {0.0F, 90.0F}, 1);
  finger(SDL_FINGERDOWN, {0.0F, 190.0F}, 2);
  finger(SDL_FINGERMOTION, {0.0F, -10.0F}, 2);
  finger(SDL_FINGERUP, {0.0F, -10.0F}, 2);
  EXPECT_FLOAT_EQ(scroll_->offset(), 0.0F);
  finger(SDL_FINGERUP, {0.0F, 90.0F}, 1);
  EXPECT_EQ(pressed_, std::vector<int>{2});
}

TEST_F(ScrollRectDrawing, TheWheelScrollsByStepsWithinTheEnds) {
  const Point over{0.0F, 0.0F};
  wheel(over, -1.0F);  // towards the player: further down the list
  EXPECT_FLOAT_EQ(scroll_->offset(), scroll_->wheel_step);
  wheel({0.0F, -450.0F}, -1.0F);  // over the button below the box
  EXPECT_FLOAT_EQ(scroll_->offset(), scroll_->wheel_step);
  wheel(over, -1000.0F);
  EXPECT_FLOAT_EQ(scroll_->offset(), scroll_->max_offset());
  wheel(over, 2.0F);
  EXPECT_FLOAT_EQ(scroll_->offset(), scroll_->max_offset() - 2.0F * scroll_->wheel_step);
  wheel(over, 1000.0F);
  EXPECT_FLOAT_EQ(scroll_->offset(), 0.0F);
}

}  // namespace
}  // namespace frontend_test
