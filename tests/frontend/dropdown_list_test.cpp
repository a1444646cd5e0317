// A drop-down's open list of many options as drawn and handled: a box of a few rows with the
// chosen option in view, over everything else, scrolled by the wheel and by a drag without
// choosing, choosing on a tap, closed by a tap outside that presses nothing else.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/widgets.hpp"
#include "tests/frontend/painter_fixture.hpp"

namespace frontend_test {
namespace {

using frontend::Point;

constexpr int kOptions = 209;
constexpr int kChosen = 150;
constexpr float kFieldHeight = 100.0F;

class DropdownList : public PainterFixture {
 protected:
  // A field of 600 x 100 at `y`, and a button made after it, where its list opens downwards.
  void build(float y) {
    field_y_ = y;
    make_root("Country", [&](platform::Object& root) {
      root.set_local_position({0.0F, y, 0.0F});
      auto& area = root.add<platform::RectArea>();
      area.width = 600.0F;
      area.height = kFieldHeight;
      dropdown_ = &root.add<platform::Dropdown>();
      for (int i = 0; i < kOptions; ++i) dropdown_->options.push_back("Country " + std::to_string(i));
      dropdown_->set_value_without_notify(kChosen);
      dropdown_->on_value_changed.push_back([this](int value) { chosen_.push_back(value); });
    });
    make_root("Behind", [&](platform::Object& root) {
      root.set_local_position({0.0F, y - 300.0F, 0.0F});
      auto& area = root.add<platform::RectArea>();
      area.width = 800.0F;
      area.height = 200.0F;
      root.add<platform::Image>();
      root.add<platform::Button>().on_click.push_back([this] { ++behind_presses_; });
    });
    frame();
  }

  void open() { tap({0.0F, field_y_}); }

  // The option shown at a place, or -1.
  int option_at(Point logical) const {
    const frontend::Hit* hit = hit_at(logical);
    return hit != nullptr && hit->target == dropdown_ ? hit->option : -1;
  }

  std::vector<const frontend::Hit*> option_hits() const {
    std::vector<const frontend::Hit*> hits;
    for (const frontend::Hit& hit : painter_->hits()) {
      if (hit.option >= 0 && hit.rect.h > 0.0F) hits.push_back(&hit);
    }
    return hits;
  }

  float field_y_ = 0.0F;
  platform::Dropdown* dropdown_ = nullptr;
  std::vector<int> chosen_;
  int behind_presses_ = 0;
};

struct OpeningCase {
  const char* name;
  float field_y;
  // Where the list's box lies, and the middle of it.
  float top;
  float bottom;
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class DropdownOpening : public DropdownList, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(DropdownOpening, ShowsAFewRowsOnScreenWithTheChosenInTheMiddle) {
  const OpeningCase& c = GetParam();
  build(c.field_y);
  open();
  const std::vector<const frontend::Hit*> hits = option_hits();
  // Eight rows' height: eight options, or seven and two halves.
  EXPECT_GE(hits.size(), 8U);
  EXPECT_LE(hits.size(), 9U);
  const float top_pixel = pixel_of({0.0F, c.top}).y;
  const float bottom_pixel = pixel_of({0.0F, c.bottom}).y;
  for (const frontend::Hit* hit : hits) {
    EXPECT_GE(hit->rect.y, top_pixel - 0.5F) << hit->option;
    EXPECT_LE(hit->rect.y + hit->rect.h, bottom_pixel + 0.5F) << hit->option;
  }
  EXPECT_EQ(option_at({0.0F, (c.top + c.bottom) * 0.5F}), kChosen);
  EXPECT_EQ(option_at({0.0F, c.bottom - 20.0F}), -1);
}

INSTANTIATE_TEST_SUITE_P(Table, DropdownOpening,
                         ::testing::Values(OpeningCase{"DownwardsWithRoomBelow", 600.0F, 550.0F, -250.0F},
                                           // 70 units from the bottom edge: not a row's room.
                                           OpeningCase{"UpwardsAtTheBottom", -1050.0F, -200.0F, -1000.0F}),
                         [](const ::testing::TestParamInfo<OpeningCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(DropdownList, WheelAndDragScrollTheListWithoutChoosing) {
  build(600.0F);
  open();
  // The chosen option sits in the box's middle (y 150), a row of 100 for each option.
  ASSERT_EQ(option_at({0.0F, 150.0F}), kChosen);
  wheel({0.0F, 150.0F}, -1.0F);
  frame();
  EXPECT_EQ(option_at({0.0F, 150.0F}), kChosen + 1);
  wheel({0.0F, 150.0F}, -1000.0F);
  frame();
  EXPECT_EQ(option_at({0.0F, -200.0F}), kOptions - 1);
  wheel({0.0F, 150.0F}, 1000.0F);
  frame();
  EXPECT_EQ(option_at({0.0F, 500.0F}), 0);
  // Up by three rows, by mouse and then by finger.
  drag({0.0F, 0.0F}, {0.0F, 300.0F}, false);
  EXPECT_EQ(option_at({0.0F, 500.0F}), 3);
  drag({0.0F, 0.0F}, {0.0F, 300.0F}, true);
  EXPECT_EQ(option_at({0.0F, 500.0F}), 6);
  EXPECT_EQ(dropdown_->value(), kChosen);
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(DropdownList, ATapOnAnOptionChoosesItAndCloses) {
  build(600.0F);
  open();
  tap({0.0F, 250.0F});
  EXPECT_EQ(dropdown_->value(), kChosen - 1);
  EXPECT_EQ(chosen_, std::vector<int>{kChosen - 1});
  EXPECT_TRUE(option_hits().empty());
}

TEST_F(DropdownList, TheListLiesOverWhatWasDrawnAfterIt) {
  build(600.0F);
  open();
  // The button made after the field lies under the list from y 200 to 400.
  tap({0.0F, 320.0F});
  EXPECT_EQ(dropdown_->value(), kChosen - 2);
  EXPECT_EQ(behind_presses_, 0);
}

TEST_F(DropdownList, ATapOutsideOnlyCloses) {
  build(600.0F);
  open();
  wheel({0.0F, 150.0F}, -20.0F);
  frame();
  ASSERT_NE(option_at({0.0F, 150.0F}), kChosen);
  tap({350.0F, 300.0F});  // on the button beside the list
  EXPECT_TRUE(option_hits().empty());
  EXPECT_EQ(behind_presses_, 0);
  EXPECT_EQ(dropdown_->value(), kChosen);
  tap({350.0F, 300.0F});  // the list closed, the button takes the tap
  EXPECT_EQ(behind_presses_, 1);
  // Opened again, the list is back at the chosen option.
  open();
  EXPECT_EQ(option_at({0.0F, 150.0F}), kChosen);
}

}  // namespace
}  // namespace frontend_test
