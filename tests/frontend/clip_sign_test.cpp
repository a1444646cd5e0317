// A clip whose look names a sign draws it on an object with no picture or label of its own
// while the clip plays: the spent joker's red "-1", gone once the clip is over.
#include <gtest/gtest.h>

#include "frontend/looks/clip_looks.hpp"
#include "platform/animation.hpp"
#include "platform/widgets.hpp"
#include "tests/frontend/painter_fixture.hpp"

namespace frontend_test {
namespace {

using frontend::Point;

constexpr float kBox = 240.0F;

class ClipSign : public PainterFixture {
 protected:
  ClipSign() {
    make_root("MinusOne", [&](platform::Object& sign) {
      auto& area = sign.add<platform::RectArea>();
      area.width = kBox;
      area.height = kBox;
      clips_ = &sign.add<platform::AnimationPlayer>();
      clips_->clips.push_back({"-1Joker", 0.8F, false, {}});
    });
  }

  // Red pixels of the sign's box, as drawn.
  int red_pixels() const {
    int red = 0;
    for (float y = -kBox * 0.5F; y < kBox * 0.5F; y += 4.0F) {
      for (float x = -kBox * 0.5F; x < kBox * 0.5F; x += 4.0F) {
        const SDL_Color c = colour_at({x, y});
        if (c.r > 180 && c.g < 140 && c.b < 140) ++red;
      }
    }
    return red;
  }

  platform::AnimationPlayer* clips_ = nullptr;
};

TEST_F(ClipSign, TheSpentJokersClipNamesItsRedMinusOne) {
  const frontend::ClipLook* look = frontend::find_clip_look("-1Joker");
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->sign.text, "-1");
  EXPECT_FALSE(look->visible_at_rest);
  const frontend::ClipLook* plain = frontend::find_clip_look("Idle");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->sign.text.empty());
}

TEST_F(ClipSign, IsDrawnWhileItsClipPlaysAndNotAtRest) {
  frame();
  EXPECT_EQ(red_pixels(), 0) << "a sign at rest is not drawn";
  ASSERT_TRUE(clips_->play("-1Joker"));
  frame();
  EXPECT_GT(red_pixels(), 10) << "the clip's first moment shows the red -1 in the box";
}

}  // namespace
}  // namespace frontend_test
