// The scroll rect model on engine objects: the offset kept inside the content at both ends,
// rows stacked from the viewport's top edge in child order, and a layout that follows rows
// added, hidden and destroyed after the list was first laid out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

namespace {

class ScrollRectTest : public ::testing::Test {
 protected:
  engine::Engine engine_{[] {
    engine::EngineOptions options;
    options.seed = 1;
    return options;
  }()};
  platform::Object* viewport_ = nullptr;
  platform::ScrollRect* scroll_ = nullptr;

  // A viewport `view` units tall with an empty content child.
  void make_list(float view, float spacing) {
    viewport_ = &engine_.objects().instantiate_in_place(
        [&](platform::Object& root) {
          root.set_name("Board");
          auto& area = root.add<platform::RectArea>();
          area.width = 900.0F;
          area.height = view;
          platform::Object& content = root.add_child("Content");
          auto& scroll = root.add<platform::ScrollRect>();
          scroll.content = &content;
          scroll.spacing = spacing;
        },
        nullptr);
    scroll_ = viewport_->get<platform::ScrollRect>();
  }

  // Rows are made as the game makes them: instantiated under the live content.
  platform::Object& add_row(float height, float x = 0.0F) {
    return engine_.objects().instantiate_in_place(
        [&](platform::Object& row) {
          row.set_name("Row");
          row.set_local_position({x, 0.0F, 0.0F});
          row.add<platform::RectArea>().height = height;
        },
        scroll_->content);
  }

  void add_rows(const std::vector<float>& heights) {
    for (const float height : heights) add_row(height);
  }

  // Destroyed objects go at the end of the frame.
  void end_frame() { engine_.step(1.0F / 60.0F); }
};

struct ClampCase {
  const char* name;
  std::vector<float> rows;
  float spacing;
  float view;
  std::vector<float> scrolls;
  float max_offset;
  float offset;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class ScrollRectClamp : public ScrollRectTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ScrollRectClamp, KeepsTheOffsetInsideTheContent) {
  const ClampCase& c = GetParam();
  make_list(c.view, c.spacing);
  add_rows(c.rows);
  for (const float delta : c.scrolls) scroll_->scroll_by(delta);
  EXPECT_FLOAT_EQ(scroll_->max_offset(), c.max_offset);
  EXPECT_FLOAT_EQ(scroll_->offset(), c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollRectClamp,
    ::testing::Values(
        ClampCase{
            "StopsAtTheEnd", std::vector<float>(10, 100.0F), 0.0F, 500.0F, {300.0F, 1e4F}, 500.0F, 500.0F},
        ClampCase{
            "StopsAtTheStart", std::vector<float>(10, 100.0F), 0.0F, 500.0F, {200.0F, -1e4F}, 500.0F, 0.0F},
        ClampCase{
            "BackFromTheEnd", std::vector<float>(10, 100.0F), 0.0F, 500.0F, {1e4F, -120.0F}, 500.0F, 380.0F},
        ClampCase{
            "AddsUpWithin", std::vector<float>(10, 100.0F), 0.0F, 500.0F, {120.0F, 30.0F}, 500.0F, 150.0F},
        ClampCase{"SpacingOnlyBetweenRows", {100.0F, 100.0F, 100.0F}, 20.0F, 100.0F, {1e4F}, 240.0F, 240.0F},
        ClampCase{
            "ShorterThanTheBoxDoesNotScroll", {100.0F, 100.0F, 100.0F}, 10.0F, 500.0F, {150.0F}, 0.0F, 0.0F},
        ClampCase{"EmptyDoesNotScroll", {}, 10.0F, 500.0F, {150.0F}, 0.0F, 0.0F},
        ClampCase{"ExactFitDoesNotScroll", {250.0F, 250.0F}, 0.0F, 500.0F, {1.0F}, 0.0F, 0.0F}),
    [](const ::testing::TestParamInfo<ClampCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(ScrollRectTest, StacksRowsFromTheTopEdgeInChildOrder) {
  make_list(500.0F, 10.0F);
  add_row(100.0F, 30.0F);
  add_row(200.0F);
  add_row(50.0F, -40.0F);
  EXPECT_FLOAT_EQ(scroll_->content_height(), 370.0F);
  scroll_->arrange();
  const auto& rows = scroll_->content->children();
  // The viewport's top edge is 250 above its centre; each row's centre sits half its height
  // below the previous row's bottom and the spacing; x stays where the row put it.
  EXPECT_FLOAT_EQ(rows[0]->local_position().y, 200.0F);
  EXPECT_FLOAT_EQ(rows[1]->local_position().y, 40.0F);
  EXPECT_FLOAT_EQ(rows[2]->local_position().y, -95.0F);
  EXPECT_FLOAT_EQ(rows[0]->local_position().x, 30.0F);
  EXPECT_FLOAT_EQ(rows[2]->local_position().x, -40.0F);
  EXPECT_FLOAT_EQ(scroll_->content->local_position().y, 0.0F);
}

TEST_F(ScrollRectTest, ScrollingMovesTheContentUpAndRowsFollowInTheScene) {
  make_list(400.0F, 0.0F);
  viewport_->set_local_position({0.0F, -300.0F, 0.0F});
  add_rows(std::vector<float>(8, 100.0F));
  scroll_->scroll_by(150.0F);
  scroll_->arrange();
  EXPECT_FLOAT_EQ(scroll_->content->local_position().y, 150.0F);
  // Row 2's top is 200 below the content's top, 50 below the box's top edge (y -100).
  const platform::Object& third = *scroll_->content->children()[2];
  EXPECT_FLOAT_EQ(third.scene_position().y, -100.0F - 50.0F - 50.0F);
}

TEST_F(ScrollRectTest, LayoutFollowsRowsAddedHiddenAndDestroyed) {
  make_list(300.0F, 0.0F);
  add_rows(std::vector<float>(6, 100.0F));
  scroll_->scroll_by(1e4F);
  ASSERT_FLOAT_EQ(scroll_->offset(), 300.0F);

  // Three rows go: the content now fits and the offset comes back to the top.
  const std::vector<platform::Object*> before = scroll_->content->children();
  for (int i = 0; i < 3; ++i) engine_.objects().destroy(*before[static_cast<std::size_t>(i)]);
  end_frame();
  ASSERT_EQ(scroll_->content->children().size(), 3U);
  EXPECT_FLOAT_EQ(scroll_->offset(), 0.0F);
  scroll_->arrange();
  EXPECT_FLOAT_EQ(scroll_->content->children()[0]->local_position().y, 100.0F);
  EXPECT_FLOAT_EQ(scroll_->content->children()[2]->local_position().y, -100.0F);

  // A taller row added at the end, a hidden one in the middle taking no room.
  platform::Object& tall = add_row(250.0F);
  scroll_->content->children()[1]->set_active(false);
  EXPECT_FLOAT_EQ(scroll_->content_height(), 450.0F);
  scroll_->scroll_by(1e4F);
  EXPECT_FLOAT_EQ(scroll_->offset(), 150.0F);
  scroll_->arrange();
  EXPECT_FLOAT_EQ(scroll_->content->children()[2]->local_position().y, 0.0F);
  EXPECT_FLOAT_EQ(tall.local_position().y, -175.0F);
}

TEST_F(ScrollRectTest, AnOffsetAskedForSurvivesTheListBeingRefilled) {
  make_list(300.0F, 0.0F);
  add_rows(std::vector<float>(10, 100.0F));
  scroll_->scroll_to(400.0F);
  for (platform::Object* row : std::vector<platform::Object*>(scroll_->content->children()))
    engine_.objects().destroy(*row);
  end_frame();
  EXPECT_FLOAT_EQ(scroll_->offset(), 0.0F);
  add_rows(std::vector<float>(10, 100.0F));
  EXPECT_FLOAT_EQ(scroll_->offset(), 400.0F);
}

struct RevealCase {
  const char* name;
  float start;
  int row;
  float offset;
};

void PrintTo(const RevealCase& c, std::ostream* os) { *os << c.name; }

class ScrollRectReveal : public ScrollRectTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(ScrollRectReveal, ScrollsAsLittleAsItTakes) {
  // Rows of 100 with 20 between them (tops at 0, 120, 240, ...), a box of 300.
  make_list(300.0F, 20.0F);
  add_rows(std::vector<float>(10, 100.0F));
  scroll_->scroll_to(GetParam().start);
  scroll_->reveal(*scroll_->content->children()[static_cast<std::size_t>(GetParam().row)]);
  EXPECT_FLOAT_EQ(scroll_->offset(), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollRectReveal,
                         ::testing::Values(RevealCase{"BelowTheBoxComesUpToItsBottom", 0.0F, 5, 400.0F},
                                           RevealCase{"AboveTheBoxComesDownToItsTop", 500.0F, 2, 240.0F},
                                           RevealCase{"AlreadyShownStays", 230.0F, 3, 230.0F}),
                         [](const ::testing::TestParamInfo<RevealCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(ScrollRectTest, RevealIgnoresWhatIsNoShownRow) {
  make_list(300.0F, 0.0F);
  add_rows(std::vector<float>(10, 100.0F));
  scroll_->scroll_to(200.0F);
  platform::Object& hidden = *scroll_->content->children()[8];
  hidden.set_active(false);
  scroll_->reveal(hidden);
  scroll_->reveal(*viewport_);
  EXPECT_FLOAT_EQ(scroll_->offset(), 200.0F);
  EXPECT_LT(scroll_->row_top(hidden), 0.0F);
}

}  // namespace
