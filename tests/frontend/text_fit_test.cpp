// Captions fit their boxes: the size a text is set in is the one asked for when it fits, else
// the largest smaller one that does, never larger; and a button's caption drawn by the painter
// stays inside the button, centred, at phone sizes.
#include "frontend/sdl/text_fit.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/art/fonts.hpp"
#include "frontend/layout.hpp"
#include "platform/widgets.hpp"
#include "tests/frontend/painter_fixture.hpp"

namespace frontend_test {
namespace {

using frontend::fitted_pixel_size;

// A text whose width grows with the size as set type does, a pixel or two off proportion.
int nine_letters(int size) { return 9 * size * 6 / 10 + (size % 3); }

TEST(TextFit, KeepsTheSizeWhenItFitsElseTakesTheLargestThatDoes) {
  struct Case {
    int wanted;
    int box;
  };
  for (const Case c : {Case{40, 400}, Case{40, 217}, Case{40, 216}, Case{40, 150}, Case{83, 396},
                       Case{20, 30}, Case{12, 1}}) {
    SCOPED_TRACE("wanted " + std::to_string(c.wanted) + " in " + std::to_string(c.box));
    const int size = fitted_pixel_size(c.wanted, c.box, nine_letters);
    ASSERT_GE(size, 1);
    ASSERT_LE(size, c.wanted) << "never larger than asked";
    if (nine_letters(c.wanted) <= c.box) {
      EXPECT_EQ(size, c.wanted);
    } else if (size > 1) {
      EXPECT_LE(nine_letters(size), c.box) << "still too wide";
      for (int larger = size + 1; larger <= c.wanted; ++larger)
        EXPECT_GT(nine_letters(larger), c.box) << "a larger size " << larger << " fits too";
    }
  }
}

TEST(TextFit, LongCaptionInAnAnswerButtonShrinksAtPhoneSizes) {
  frontend::Fonts fonts;
  // An answer button is 460 layout units wide, its caption 0.32 of its 260 height.
  for (const auto& [w, h] : {std::pair{320, 568}, std::pair{390, 844}, std::pair{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const float scale = frontend::Layout(w, h).scale();
    const int wanted = static_cast<int>(std::lround(260.0F * 0.32F * scale));
    const int box = static_cast<int>(460.0F * 0.85F * scale);
    const auto width_of = [&](const char* text) {
      return [&fonts, text](int size) { return fonts.render(text, frontend::Face::Bold, size).width(); };
    };
    ASSERT_GT(width_of("Not prime")(wanted), box) << "the case no longer overflows";
    const int shrunk = fitted_pixel_size(wanted, box, width_of("Not prime"));
    EXPECT_LT(shrunk, wanted);
    EXPECT_LE(width_of("Not prime")(shrunk), box);
    EXPECT_EQ(fitted_pixel_size(wanted, box, width_of("Higher")), wanted);
  }
}

// A white caption on a flat dark button over the dark clear colour: every bright pixel of the
// drawn frame is the caption's.
class CaptionDrawing : public PainterFixture {
 protected:
  void build(const std::string& caption) {
    make_root("Answer", [&](platform::Object& root) {
      auto& area = root.add<platform::RectArea>();
      area.width = 460.0F;
      area.height = 260.0F;
      root.add<platform::Image>().color = {0.1F, 0.1F, 0.4F, 1.0F};
      root.add<platform::Button>();
      platform::Object& text = root.add_child("Caption");
      // As scenes/layout.cpp makes it: a label box as wide as most of the screen.
      auto& text_area = text.add<platform::RectArea>();
      text_area.width = 972.0F;
      text_area.height = 260.0F * 0.32F * 1.6F;
      auto& label = text.add<platform::Label>();
      label.text = caption;
      label.font_size = 260.0F * 0.32F;
      label.color = {1.0F, 1.0F, 1.0F, 1.0F};
    });
    frame();
  }

  // A line of text on the button away from its centre, in a box of its own.
  void add_line(const std::string& text, float y, float box_width) {
    make_root("Joker", [&](platform::Object& root) {
      root.set_local_position({0.0F, 600.0F, 0.0F});
      auto& area = root.add<platform::RectArea>();
      area.width = 300.0F;
      area.height = 420.0F;
      root.add<platform::Button>();
      platform::Object& line = root.add_child("Line");
      line.set_local_position({0.0F, y, 0.0F});
      auto& line_area = line.add<platform::RectArea>();
      line_area.width = box_width;
      line_area.height = 48.0F;
      auto& label = line.add<platform::Label>();
      label.text = text;
      label.font_size = 30.0F;
      label.color = {1.0F, 1.0F, 1.0F, 1.0F};
    });
    frame();
  }

  struct Span {
    float left = 1e9F;
    float right = -1e9F;
    float bottom = 1e9F;
    float top = -1e9F;
  };
  // Where the bright pixels lie between two heights, in layout units.
  Span bright_span(float from_y = -130.0F, float to_y = 130.0F) const {
    Span span;
    for (float y = from_y; y <= to_y; y += 2.0F) {
      for (float x = -538.0F; x <= 538.0F; x += 2.0F) {
        const SDL_Color c = colour_at({x, y});
        if (c.r > 170 && c.g > 170 && c.b > 170) {
          span.left = std::min(span.left, x);
          span.right = std::max(span.right, x);
          span.bottom = std::min(span.bottom, y);
          span.top = std::max(span.top, y);
        }
      }
    }
    return span;
  }
};

TEST_F(CaptionDrawing, LongCaptionStaysInsideItsButtonCentred) {
  build("Not prime");
  const auto [left, right, bottom, top] = bright_span();
  ASSERT_LT(left, right) << "no caption drawn";
  EXPECT_GT(left, -230.0F);
  EXPECT_LT(right, 230.0F);
  EXPECT_NEAR(left + right, 0.0F, 24.0F) << "not centred";
  // Shrunk to fit, not to a speck.
  EXPECT_GT(right - left, 300.0F);
}

TEST_F(CaptionDrawing, ShortCaptionKeepsItsSize) {
  build("Hi");
  const auto [left, right, bottom, top] = bright_span();
  ASSERT_LT(left, right);
  frontend::Fonts fonts;
  const int px = static_cast<int>(std::lround(260.0F * 0.32F * layout_.scale()));
  const frontend::Canvas ink = fonts.render_ink("Hi", frontend::Face::Bold, px);
  EXPECT_NEAR(right - left, static_cast<float>(ink.width()) / layout_.scale(), 8.0F);
}

TEST_F(CaptionDrawing, LineAwayFromAButtonsCentreWrapsInItsOwnBox) {
  add_line("Switches the mode to red or black", -120.0F, 330.0F);
  const auto span = bright_span(400.0F, 560.0F);
  ASSERT_LT(span.left, span.right) << "no line drawn";
  // Wrapped at its own 330 units, wider than the 300 of the button, in two lines or more.
  EXPECT_GT(span.top - span.bottom, 50.0F);
  EXPECT_LE(span.right - span.left, 334.0F);
}

}  // namespace
}  // namespace frontend_test
