// The painter draws a frame only when it would look different from the one on screen: a still
// scene is walked (its hits kept) but not drawn again, and any change to what is drawn (a
// place, a clip running, a text, a tint, a picture, an object shown or hidden, a press, the
// caret's blink) draws at once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "platform/animation.hpp"
#include "platform/renderers.hpp"
#include "platform/widgets.hpp"
#include "tests/frontend/painter_fixture.hpp"

namespace frontend_test {
namespace {

using frontend::Point;

constexpr Point kCardAt{0.0F, 300.0F};
constexpr Point kButtonAt{0.0F, -600.0F};
constexpr Point kFieldAt{0.0F, -900.0F};

struct Table {
  platform::Object* card = nullptr;
  platform::Image* card_image = nullptr;
  platform::AnimationPlayer* card_clips = nullptr;
  platform::Button* button = nullptr;
  platform::Label* caption = nullptr;
  platform::TextInput* field = nullptr;
  platform::SpriteRenderer* badge = nullptr;
};

class FrameChange : public PainterFixture {
 protected:
  FrameChange() {
    make_root("Canvas", [&](platform::Object& root) {
      auto& area = root.add<platform::RectArea>();
      area.width = frontend::kLogicalWidth;
      area.height = frontend::kLogicalHeight;
      root.add<platform::Image>().sprite.name = "ui/table";

      platform::Object& card = root.add_child("Card");
      card.set_local_position({kCardAt.x, kCardAt.y, 0.0F});
      auto& card_area = card.add<platform::RectArea>();
      card_area.width = 300.0F;
      card_area.height = 420.0F;
      table_.card = &card;
      table_.card_image = &card.add<platform::Image>();
      table_.card_image->sprite.name = "card/AS";
      table_.card_clips = &card.add<platform::AnimationPlayer>();
      table_.card_clips->clips.push_back({"Deal", 0.5F, false, {}});

      platform::Object& button = root.add_child("Answer");
      button.set_local_position({kButtonAt.x, kButtonAt.y, 0.0F});
      auto& button_area = button.add<platform::RectArea>();
      button_area.width = 400.0F;
      button_area.height = 160.0F;
      button.add<platform::Image>().sprite.name = "ui/button";
      table_.button = &button.add<platform::Button>();
      platform::Object& caption = button.add_child("Caption");
      auto& caption_area = caption.add<platform::RectArea>();
      caption_area.width = 972.0F;
      caption_area.height = 80.0F;
      table_.caption = &caption.add<platform::Label>();
      table_.caption->text = "Higher";
      table_.caption->font_size = 50.0F;
      table_.caption->color = {1.0F, 1.0F, 1.0F, 1.0F};

      platform::Object& field = root.add_child("Name");
      field.set_local_position({kFieldAt.x, kFieldAt.y, 0.0F});
      auto& field_area = field.add<platform::RectArea>();
      field_area.width = 600.0F;
      field_area.height = 100.0F;
      table_.field = &field.add<platform::TextInput>();
      table_.field->text = "Ann";

      platform::Object& badge = root.add_child("Badge");
      badge.set_local_position({300.0F, 900.0F, 0.0F});
      auto& badge_area = badge.add<platform::RectArea>();
      badge_area.width = 120.0F;
      badge_area.height = 120.0F;
      table_.badge = &badge.add<platform::SpriteRenderer>();
      table_.badge->sprite.name = "ui/shield";
    });
  }

  // A frame as the window paints it, the caret's clock at `seconds`; whether it was drawn.
  bool paint(double seconds = 0.0) {
    std::vector<platform::Object*> roots;
    for (engine::Node* root : engine_.objects().roots()) roots.push_back(root);
    const bool drew = painter_->paint(roots, layout_, controls_.interaction(seconds));
    controls_.forget_missing(*painter_);
    SDL_RenderFlush(renderer_);
    return drew;
  }

  // Draws until the frame stands still: on the software renderer the painter makes copies of
  // pictures at a size held into a second frame, which changes what is drawn once more.
  void settle() {
    for (int i = 0; i < 5 && paint(); ++i) {
    }
    ASSERT_FALSE(paint()) << "a still scene is drawn again";
  }

  Table table_;
};

TEST_F(FrameChange, StillSceneIsWalkedButNotDrawnAgain) {
  EXPECT_TRUE(paint()) << "the first frame is drawn";
  settle();
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(paint()) << "frame " << i;
  // The walk still records where things are, for the pointer and the layout dump.
  const frontend::Hit* hit = hit_at(kCardAt);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->object, table_.card);
  hit = hit_at(kButtonAt);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->target, table_.button);
}

TEST_F(FrameChange, SkippedFrameLeavesThePixelsAndRedrawRestoresThem) {
  settle();
  const SDL_Color card = colour_at(kCardAt);
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 255, 0, 255));
  EXPECT_FALSE(paint());
  const SDL_Color wiped = colour_at(kCardAt);
  EXPECT_EQ(wiped.r, 255);
  EXPECT_EQ(wiped.g, 0);
  painter_->redraw();
  SDL_RenderFlush(renderer_);
  const SDL_Color again = colour_at(kCardAt);
  EXPECT_EQ(again.r, card.r);
  EXPECT_EQ(again.g, card.g);
  EXPECT_EQ(again.b, card.b);
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 255, 0, 255));
  painter_->invalidate();
  EXPECT_TRUE(paint()) << "an invalidated frame is drawn though nothing changed";
  EXPECT_EQ(colour_at(kCardAt).g, card.g);
}

struct Change {
  const char* name;
  std::function<void(Table&)> apply;
};

std::ostream& operator<<(std::ostream& out, const Change& change) { return out << change.name; }

class EachChange : public FrameChange, public ::testing::WithParamInterface<Change> {};

TEST_P(EachChange, IsDrawnAtOnce) {
  settle();
  GetParam().apply(table_);
  EXPECT_TRUE(paint()) << GetParam().name << " was not drawn";
}

const Change kChanges[] = {
    {"moved",
     [](Table& t) {
       t.card->set_local_position({kCardAt.x + 3.0F, kCardAt.y, 0.0F});
     }},
    {"turned", [](Table& t) { t.card->set_local_rotation(4.0F); }},
    {"tinted",
     [](Table& t) {
       t.card_image->color = {0.9F, 0.9F, 1.0F, 1.0F};
     }},
    {"faded", [](Table& t) { t.card_image->color.a = 0.97F; }},
    {"picture swapped", [](Table& t) { t.card_image->sprite.name = "card/KH"; }},
    {"partly filled", [](Table& t) { t.card_image->fill_amount = 0.6F; }},
    {"hidden", [](Table& t) { t.card->set_active(false); }},
    {"caption text", [](Table& t) { t.caption->text = "Lower"; }},
    {"caption colour",
     [](Table& t) {
       t.caption->color = {1.0F, 0.9F, 0.2F, 1.0F};
     }},
    {"button disabled", [](Table& t) { t.button->interactable = false; }},
    {"typed", [](Table& t) { t.field->text += "e"; }},
    {"sprite renderer picture", [](Table& t) { t.badge->sprite.name = "joker/shield"; }},
    {"clip started", [](Table& t) { t.card_clips->play("Deal"); }},
};

INSTANTIATE_TEST_SUITE_P(Scene, EachChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// What is on screen is what a painter that draws every frame shows, pixel for pixel, through a
// clip and a few changes: the frames skipped are only those that would look the same.
TEST_F(FrameChange, ScreenMatchesAPainterThatDrawsEveryFrame) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  {
    frontend::Painter every_frame(renderer, fonts_);
    const auto same_pixels = [&] {
      for (int y = 0; y < kHeight; ++y) {
        const auto* a = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        const auto* b = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        if (std::memcmp(a, b, static_cast<std::size_t>(kWidth) * 4) != 0) return false;
      }
      return true;
    };
    int drawn = 0;
    for (int frame = 0; frame < 90; ++frame) {
      if (frame == 10) table_.card_clips->play("Deal");
      if (frame == 50) table_.caption->text = "Lower";
      if (frame == 60) table_.card->set_local_position({kCardAt.x + 40.0F, kCardAt.y, 0.0F});
      if (frame == 70) table_.card->set_active(false);
      drawn += paint() ? 1 : 0;
      std::vector<platform::Object*> roots;
      for (engine::Node* root : engine_.objects().roots()) roots.push_back(root);
      every_frame.invalidate();
      ASSERT_TRUE(every_frame.paint(roots, layout_, controls_.interaction(0.0)));
      SDL_RenderFlush(renderer);
      ASSERT_TRUE(same_pixels()) << "frame " << frame;
      engine_.step(1.0F / 60.0F);
    }
    // The clip's 30 frames, the three changes and the copies made after each; no more.
    EXPECT_GE(drawn, 30);
    EXPECT_LE(drawn, 60);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

TEST_F(FrameChange, PressAndReleaseAreDrawn) {
  settle();
  mouse_down(kButtonAt);
  EXPECT_TRUE(paint()) << "the pressed look";
  settle();
  mouse_up({kButtonAt.x + 900.0F, kButtonAt.y});  // released off the button: no click
  EXPECT_TRUE(paint()) << "the released look";
}

TEST_F(FrameChange, CaretBlinkIsDrawnOnlyWhenItTurns) {
  settle();
  tap(kFieldAt);
  ASSERT_EQ(controls_.focused(), table_.field);
  for (int i = 0; i < 5 && paint(0.1); ++i) {
  }
  EXPECT_FALSE(paint(0.2)) << "the caret is still shown";
  EXPECT_TRUE(paint(0.7)) << "the caret went out";
  EXPECT_FALSE(paint(0.9));
  EXPECT_TRUE(paint(1.1)) << "the caret came back";
}

}  // namespace
}  // namespace frontend_test
