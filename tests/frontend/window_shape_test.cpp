// The one layout on windows of every shape: the whole reference screen stays visible, scaled
// uniformly and centred; taps land on what was drawn under them, bars or none; and the bars
// beside the screen are the table's felt, not black.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/node.hpp"
#include "engine/scene_tree.hpp"
#include "frontend/art/fonts.hpp"
#include "frontend/layout.hpp"
#include "frontend/sdl/controls.hpp"
#include "frontend/sdl/painter.hpp"
#include "platform/widgets.hpp"

namespace frontend_test {
namespace {

using frontend::Layout;
using frontend::Point;

// The name becomes the last part of each test's name, so it has to be unique within a list and
// made of letters, digits or underscores, as GoogleTest demands.
struct WindowShape {
  const char* name;
  int width;
  int height;
};

// GoogleTest finds this through the struct's namespace and prints a failing parameter by its name;
// without it the raw bytes of the struct would be shown.
std::ostream& operator<<(std::ostream& out, const WindowShape& shape) { return out << shape.name; }

// kBarred below picks entries from this list by index, so a shape inserted or moved here changes
// which ones the bar test runs on.
const WindowShape kShapes[] = {
    {"Landscape1280x720", 1280, 720}, {"Phone320x568", 320, 568},           {"Phone390x844", 390, 844},
    {"Reference432x936", 432, 936},   {"TurnedPhone2340x1080", 2340, 1080}, {"Tall400x1200", 400, 1200},
};

// Places on the reference screen: its corners' neighbourhood and its middle.
const Point kPlaces[] = {
    {-440.0F, 1070.0F}, {440.0F, 1070.0F}, {0.0F, 0.0F}, {-440.0F, -1070.0F}, {440.0F, -1070.0F}};

// Needs no fixture state: the layout is plain arithmetic on the window's size, checked without a
// renderer.
class Shape : public ::testing::TestWithParam<WindowShape> {};

TEST_P(Shape, LayoutKeepsTheWholeScreenCentredAndMapsBothWays) {
  const WindowShape shape = GetParam();
  const Layout layout(shape.width, shape.height);
  const frontend::PixelRect view = layout.viewport();
  const auto w = static_cast<float>(shape.width);
  const auto h = static_cast<float>(shape.height);
  // Uniform and as large as fits: one side fills the window, the other fits in it.
  EXPECT_FLOAT_EQ(view.w / frontend::kLogicalWidth, layout.scale());
  EXPECT_FLOAT_EQ(view.h / frontend::kLogicalHeight, layout.scale());
  // Either side may be the one that fills the window, depending on the shape. The two checks after
  // it keep the other side from sticking out, with 0.01 pixel left for float rounding.
  EXPECT_TRUE(std::abs(view.w - w) < 0.01F || std::abs(view.h - h) < 0.01F);
  EXPECT_LE(view.w, w + 0.01F);
  EXPECT_LE(view.h, h + 0.01F);
  EXPECT_NEAR(view.x, (w - view.w) * 0.5F, 0.01F);
  EXPECT_NEAR(view.y, (h - view.h) * 0.5F, 0.01F);
  // The drawable area is the entire window, bars included, unlike the viewport, which covers the
  // reference screen alone.
  EXPECT_FLOAT_EQ(layout.drawable().w, w);
  EXPECT_FLOAT_EQ(layout.drawable().h, h);

  // The layout's origin is the middle of the screen, not a corner: in a 1280 x 720 window it has
  // to land on pixel (640, 360).
  const Point centre = layout.to_pixels({0.0F, 0.0F});
  EXPECT_NEAR(centre.x, w * 0.5F, 0.01F);
  EXPECT_NEAR(centre.y, h * 0.5F, 0.01F);
  for (const Point place : kPlaces) {
    const Point pixel = layout.to_pixels(place);
    EXPECT_TRUE(layout.on_screen(pixel));
    const Point back = layout.to_logical(pixel);
    EXPECT_NEAR(back.x, place.x, 0.05F);
    EXPECT_NEAR(back.y, place.y, 0.05F);
  }
  // Up on the screen is up in the window.
  EXPECT_LT(layout.to_pixels({0.0F, 1000.0F}).y, layout.to_pixels({0.0F, -1000.0F}).y);
  // Half of view.x is the middle of the left bar, and the same distance from the right edge the
  // middle of the right one. Shapes whose side bars are thinner than a pixel, or absent, skip
  // this.
  if (view.x >= 1.0F) {
    EXPECT_FALSE(layout.on_screen({view.x * 0.5F, h * 0.5F}));
    EXPECT_FALSE(layout.on_screen({w - view.x * 0.5F, h * 0.5F}));
  }
}

// A table (the "Canvas" root with its felt) with a button at each place, drawn by the software
// renderer into a surface of the window's size, and tapped through the controls.
class ShapeOnScreen : public ::testing::TestWithParam<WindowShape> {
 protected:
  // Each step needs the one before: the renderer draws into the surface and the painter is given
  // the renderer. A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still
  // runs.
  void SetUp() override {
    const WindowShape shape = GetParam();
    // Four bytes per pixel, which colour_at relies on when it reads a pixel as one Uint32.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, shape.width, shape.height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    painter_ = std::make_unique<frontend::Painter>(renderer_, fonts_);
    layout_ = std::make_unique<Layout>(shape.width, shape.height);
    engine_.objects().instantiate_in_place(
        [&](platform::Object& root) {
          root.set_name("Canvas");
          auto& area = root.add<platform::RectArea>();
          area.width = frontend::kLogicalWidth;
          area.height = frontend::kLogicalHeight;
          root.add<platform::Image>().sprite.name = "ui/table";
          for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
            platform::Object& button = root.add_child("Button" + std::to_string(i));
            button.set_local_position({kPlaces[i].x, kPlaces[i].y, 0.0F});
            auto& box = button.add<platform::RectArea>();
            box.width = 160.0F;
            box.height = 160.0F;
            button.add<platform::Image>().sprite.name = "ui/button";
            // The index is captured by value because the handler runs long after the loop has
            // ended; it is what ends up in pressed_.
            button.add<platform::Button>().on_click.push_back(
                [this, i] { pressed_.push_back(static_cast<int>(i)); });
          }
        },
        nullptr);
  }
  // Taken down in reverse order of creation, the painter before its renderer and the renderer
  // before its surface. The null checks cover a SetUp that stopped halfway.
  void TearDown() override {
    painter_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }

  // A test calls this before its first hit_at, tap or colour_at, since those work on what was last
  // painted.
  void paint() {
    std::vector<platform::Object*> roots;
    for (engine::Node* root : engine_.objects().roots()) roots.push_back(root);
    painter_->paint(roots, *layout_, controls_.interaction(0.0));
    controls_.forget_missing(*painter_);
    // SDL may queue draw commands; flushing carries them out, so that colour_at, which reads the
    // surface's memory directly, sees the finished frame.
    SDL_RenderFlush(renderer_);
  }

  // Press and release fall on the same whole pixel, fractions cut off, so there is no movement
  // between them. The frame is painted again afterwards, so a Hit obtained earlier should not be
  // used past this call.
  void tap(Point pixel) {
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = static_cast<Sint32>(pixel.x);
      event.button.y = static_cast<Sint32>(pixel.y);
      controls_.handle(event, *painter_, {1.0F, 1.0F},
                       {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)});
    }
    paint();
  }

  // The pitch is a row's length in bytes and may include padding, so the row is found in bytes and
  // only then indexed by pixel. The pixel must lie within the surface, as nothing here checks it.
  SDL_Color colour_at(Point pixel) const {
    const auto* row =
        static_cast<const Uint8*>(surface_->pixels) + static_cast<int>(pixel.y) * surface_->pitch;
    const Uint32 value = reinterpret_cast<const Uint32*>(row)[static_cast<int>(pixel.x)];
    SDL_Color c{0, 0, 0, 255};
    SDL_GetRGB(value, surface_->format, &c.r, &c.g, &c.b);
    return c;
  }

  engine::Engine engine_{[] {
    engine::EngineOptions options;
    options.seed = 1;
    return options;
  }()};
  frontend::Fonts fonts_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // Held by pointer because they can only be made in SetUp, once the renderer and the shape's size
  // are known.
  std::unique_ptr<frontend::Painter> painter_;
  std::unique_ptr<Layout> layout_;
  frontend::Controls controls_;
  std::vector<int> pressed_;
};

TEST_P(ShapeOnScreen, TapsPressTheButtonDrawnUnderThem) {
  paint();
  for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
    const Point pixel = layout_->to_pixels(kPlaces[i]);
    const frontend::Hit* hit = painter_->hit_at(pixel);
    ASSERT_NE(hit, nullptr) << "place " << i;
    EXPECT_EQ(hit->object->name(), "Button" + std::to_string(i));
    // The button's drawn box is its layout box, scaled as the screen is.
    EXPECT_NEAR(hit->rect.w, 160.0F * layout_->scale(), 1.0F);
    // Cleared for each place, so the comparison sees this tap alone: for place 1 it must be
    // exactly {1}, which also rules out a second press or a neighbour's.
    pressed_.clear();
    tap(pixel);
    EXPECT_EQ(pressed_, std::vector<int>{static_cast<int>(i)}) << "place " << i;
  }
}

// Shapes with bars of a few pixels at least, for the bar test.
const WindowShape kBarred[] = {kShapes[0], kShapes[1], kShapes[4], kShapes[5]};

// A suite of its own, so that the bar test runs on kBarred only and the tests of ShapeOnScreen are
// not repeated for it.
class BarredShape : public ShapeOnScreen {};

TEST_P(BarredShape, BarsShowTheFeltAndTakeNoTaps) {
  paint();
  const frontend::PixelRect view = layout_->viewport();
  const auto h = static_cast<float>(GetParam().height);
  const auto w = static_cast<float>(GetParam().width);
  std::vector<Point> bars;
  // With a bar at least 2 pixels wide, both x = 1 and x = w - 2 lie inside it. At 1280 x 720 the
  // first two points are (1, 360) and (1278, 72).
  if (view.x >= 2.0F)
    bars.insert(bars.end(), {{1.0F, h * 0.5F}, {w - 2.0F, h * 0.1F}, {view.x * 0.5F, h - 2.0F}});
  // The same for bars above and below: at 400 x 1200 the points are (200, 1) and (80, 1198).
  if (view.y >= 2.0F) bars.insert(bars.end(), {{w * 0.5F, 1.0F}, {w * 0.2F, h - 2.0F}});
  // Without this, a shape with no bars would pass by checking nothing.
  ASSERT_FALSE(bars.empty()) << "a shape without bars";
  for (const Point bar : bars) {
    // The clear colour fails both checks: its green is only 4 above its red, where more than 20 is
    // asked, and 16 is not above 40.
    const SDL_Color c = colour_at(bar);
    // The felt is green; the window's clear colour (12, 16, 14) is not.
    EXPECT_GT(c.g, c.r + 20) << bar.x << "," << bar.y;
    EXPECT_GT(c.g, 40) << bar.x << "," << bar.y;
    // A hit is allowed here as long as it has no target, since a drawn image can be hit without
    // leading to a button. The tap below then checks the same through the controls.
    const frontend::Hit* hit = painter_->hit_at(bar);
    EXPECT_TRUE(hit == nullptr || hit->target == nullptr) << "a bar took a tap at " << bar.x << "," << bar.y;
    pressed_.clear();
    tap(bar);
    EXPECT_TRUE(pressed_.empty());
  }
}

// The last argument names each case after its shape; otherwise GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(Window, Shape, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<WindowShape>& param) {
                           return std::string(param.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Window, ShapeOnScreen, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<WindowShape>& param) {
                           return std::string(param.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Window, BarredShape, ::testing::ValuesIn(kBarred),
                         [](const ::testing::TestParamInfo<WindowShape>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace frontend_test
