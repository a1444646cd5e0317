// Keys that press buttons, as drawn and handled: the key goes to the button that carries it,
// can take input and lies on top at its centre where the last frame drew it (the topmost of
// several), once per press however long the key repeats, never while a text field has the
// typing; the button shows pressed for a moment.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/widgets.hpp"
#include "tests/frontend/painter_fixture.hpp"

namespace frontend_test {
namespace {

using frontend::Point;

class KeyShortcuts : public PainterFixture {
 protected:
  // A 400 x 200 button at (x, y) that counts its presses.
  platform::Button& add_button(const std::string& name, float x, float y, std::vector<std::string> keys,
                               int& presses) {
    platform::Button* made = nullptr;
    make_root(name, [&](platform::Object& root) {
      root.set_local_position({x, y, 0.0F});
      auto& area = root.add<platform::RectArea>();
      area.width = 400.0F;
      area.height = 200.0F;
      root.add<platform::Image>();
      made = &root.add<platform::Button>();
      made->keys = std::move(keys);
      made->on_click.push_back([&presses] { ++presses; });
    });
    return *made;
  }

  // A picture that takes no presses, over what was made before it.
  void add_panel(float x, float y, float w, float h) {
    make_root("Panel", [&](platform::Object& root) {
      root.set_local_position({x, y, 0.0F});
      auto& area = root.add<platform::RectArea>();
      area.width = w;
      area.height = h;
      root.add<platform::Image>();
    });
  }

  void key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0, Uint16 mod = KMOD_NONE, Uint32 milliseconds = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.timestamp = milliseconds;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    send(event);
  }
  void tap_key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    key(SDL_KEYDOWN, sym, 0, mod);
    key(SDL_KEYUP, sym, 0, mod);
  }
  void typed(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    send(event);
  }

  int left_ = 0;
  int right_ = 0;
};

struct Box {
  float x, y, w, h;
};

// Two buttons side by side on "x", Left at x = -250 and Right at x = 250 (drawn after Left),
// and what a case changes about Right.
struct ChoosingCase {
  const char* name;
  bool right_has_key = true;
  bool right_interactable = true;
  // Before the frame the key follows.
  bool right_hidden = false;
  // A picture made after both, or none when empty.
  Box panel{0.0F, 0.0F, 0.0F, 0.0F};
  // A picture inside Right, over its centre.
  bool right_icon = false;
  // After the frame, before the key: an earlier key of the same frame may have done it.
  enum class Since { Nothing, Hidden, Disabled } since = Since::Nothing;
  int left_presses = 0;
  int right_presses = 0;
};

void PrintTo(const ChoosingCase& c, std::ostream* os) { *os << c.name; }

class KeyChoosing : public KeyShortcuts, public ::testing::WithParamInterface<ChoosingCase> {};

TEST_P(KeyChoosing, PressesTheTopmostButtonOnTopAtItsCentreThatCanTakeInput) {
  const ChoosingCase& c = GetParam();
  add_button("Left", -250.0F, 0.0F, {"x"}, left_);
  platform::Button& right = add_button("Right", 250.0F, 0.0F, {"x"}, right_);
  if (!c.right_has_key) right.keys.clear();
  right.interactable = c.right_interactable;
  if (c.right_hidden) right.object().set_active(false);
  if (c.panel.w > 0.0F) add_panel(c.panel.x, c.panel.y, c.panel.w, c.panel.h);
  if (c.right_icon) {
    platform::Object& icon = right.object().add_child("Icon");
    auto& area = icon.add<platform::RectArea>();
    area.width = 100.0F;
    area.height = 100.0F;
    icon.add<platform::Image>();
  }
  frame();
  if (c.since == ChoosingCase::Since::Hidden) right.object().set_active(false);
  if (c.since == ChoosingCase::Since::Disabled) right.set_enabled(false);
  tap_key(SDLK_x);
  EXPECT_EQ(left_, c.left_presses);
  EXPECT_EQ(right_, c.right_presses);
}

ChoosingCase choosing(const char* name, int left, int right) {
  ChoosingCase c;
  c.name = name;
  c.left_presses = left;
  c.right_presses = right;
  return c;
}

template <typename Change>
ChoosingCase choosing(const char* name, int left, int right, Change change) {
  ChoosingCase c = choosing(name, left, right);
  change(c);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyChoosing,
    ::testing::Values(
        choosing("BothOnTopTheOneDrawnLast", 0, 1),
        choosing("TheOnlyOneWithTheKey", 1, 0, [](ChoosingCase& c) { c.right_has_key = false; }),
        choosing("APanelOverTheLastBlocksItsKey", 1, 0,
                 [](ChoosingCase& c) {
                   c.panel = {250.0F, 0.0F, 500.0F, 300.0F};
                 }),
        choosing("APanelOverBothBlocksTheKey", 0, 0,
                 [](ChoosingCase& c) {
                   c.panel = {0.0F, 0.0F, 1080.0F, 2340.0F};
                 }),
        choosing("APanelOverItsEdgeButNotItsCentre", 0, 1,
                 [](ChoosingCase& c) {
                   c.panel = {450.0F, 0.0F, 100.0F, 400.0F};
                 }),
        choosing("APictureInsideItAtItsCentre", 0, 1, [](ChoosingCase& c) { c.right_icon = true; }),
        choosing("NotInteractable", 1, 0, [](ChoosingCase& c) { c.right_interactable = false; }),
        choosing("HiddenBeforeTheFrame", 1, 0, [](ChoosingCase& c) { c.right_hidden = true; }),
        choosing("HiddenSinceTheFrame", 1, 0, [](ChoosingCase& c) { c.since = ChoosingCase::Since::Hidden; }),
        choosing("DisabledSinceTheFrame", 1, 0,
                 [](ChoosingCase& c) { c.since = ChoosingCase::Since::Disabled; })),
    [](const ::testing::TestParamInfo<ChoosingCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(KeyShortcuts, AButtonMadeSinceTheLastFrameTakesNoKeyUntilDrawn) {
  frame();
  add_button("New", 0.0F, 0.0F, {"x"}, left_);
  tap_key(SDLK_x);
  EXPECT_EQ(left_, 0);
  frame();
  tap_key(SDLK_x);
  EXPECT_EQ(left_, 1);
}

TEST_F(KeyShortcuts, AKeyPressesOncePerPressAndNotInAChord) {
  add_button("Higher", 0.0F, 0.0F, {"up", "h"}, left_);
  frame();
  key(SDL_KEYDOWN, SDLK_UP);
  for (Uint8 repeats = 1; repeats <= 3; ++repeats) key(SDL_KEYDOWN, SDLK_UP, 1);
  EXPECT_EQ(left_, 1) << "a held key pressed again while it repeated";
  key(SDL_KEYUP, SDLK_UP);
  tap_key(SDLK_h);
  EXPECT_EQ(left_, 2);
  for (const Uint16 mod : {KMOD_LCTRL, KMOD_RALT, KMOD_LGUI}) tap_key(SDLK_h, mod);
  EXPECT_EQ(left_, 2) << "a chord pressed the button";
  tap_key(SDLK_h, KMOD_LSHIFT);
  EXPECT_EQ(left_, 3) << "Shift kept the letter from pressing";
  tap_key(SDLK_DOWN);
  EXPECT_EQ(left_, 3) << "a key the button does not carry pressed it";
}

TEST_F(KeyShortcuts, AFocusedFieldKeepsItsTypingAndEnter) {
  add_button("Confirm", 0.0F, -400.0F, {"return", "h", "space"}, left_);
  std::vector<std::string> submitted;
  platform::TextInput* field = nullptr;
  make_root("Field", [&](platform::Object& root) {
    root.set_local_position({0.0F, 300.0F, 0.0F});
    auto& area = root.add<platform::RectArea>();
    area.width = 800.0F;
    area.height = 160.0F;
    root.add<platform::Image>();
    field = &root.add<platform::TextInput>();
    field->on_submit.push_back([&submitted](const std::string& text) { submitted.push_back(text); });
  });
  frame();
  tap({0.0F, 300.0F});
  ASSERT_EQ(controls_.focused(), field);
  // SDL sends a typed character as a key and as text.
  key(SDL_KEYDOWN, SDLK_h);
  typed("h");
  key(SDL_KEYUP, SDLK_h);
  key(SDL_KEYDOWN, SDLK_SPACE);
  typed(" ");
  key(SDL_KEYUP, SDLK_SPACE);
  tap_key(SDLK_RETURN);
  EXPECT_EQ(field->text, "h ");
  EXPECT_EQ(submitted, (std::vector<std::string>{"h "}));
  EXPECT_EQ(left_, 0) << "a key of the field's typing pressed the button";
  // Enter left the field: the next one is the button's.
  ASSERT_EQ(controls_.focused(), nullptr);
  frame();
  tap_key(SDLK_KP_ENTER);
  EXPECT_EQ(left_, 1);
  EXPECT_EQ(submitted.size(), 1U);
}

TEST_F(KeyShortcuts, TheButtonShowsPressedForAMomentAndWhileTheKeyIsHeld) {
  platform::Button& button = add_button("Higher", 0.0F, 0.0F, {"up"}, left_);
  frame();
  key(SDL_KEYDOWN, SDLK_UP, 0, KMOD_NONE, 10'000);
  EXPECT_EQ(controls_.interaction(10.0).pressed, &button);
  EXPECT_EQ(controls_.interaction(12.0).pressed, &button) << "held, yet not shown pressed";
  key(SDL_KEYUP, SDLK_UP, 0, KMOD_NONE, 12'000);
  EXPECT_EQ(controls_.interaction(12.5).pressed, nullptr) << "let go long ago, yet shown pressed";

  // A quick tap shows for a moment after it.
  key(SDL_KEYDOWN, SDLK_UP, 0, KMOD_NONE, 20'000);
  key(SDL_KEYUP, SDLK_UP, 0, KMOD_NONE, 20'010);
  EXPECT_EQ(controls_.interaction(20.02).pressed, &button);
  EXPECT_EQ(controls_.interaction(20.5).pressed, nullptr);

  // The look is the painter's pressed one: darker at the centre than at rest.
  key(SDL_KEYDOWN, SDLK_UP, 0, KMOD_NONE, 30'000);
  painter_->paint({&button.object()}, layout_, controls_.interaction(30.0));
  SDL_RenderFlush(renderer_);
  const SDL_Color pressed = colour_at({0.0F, 0.0F});
  key(SDL_KEYUP, SDLK_UP, 0, KMOD_NONE, 30'010);
  painter_->paint({&button.object()}, layout_, controls_.interaction(31.0));
  SDL_RenderFlush(renderer_);
  const SDL_Color rest = colour_at({0.0F, 0.0F});
  EXPECT_LT(pressed.r + pressed.g + pressed.b, rest.r + rest.g + rest.b);
}

TEST_F(KeyShortcuts, KeyNamesAreTheButtonsWords) {
  const std::vector<std::pair<SDL_Keycode, std::string>> names = {
      {SDLK_LEFT, "left"},   {SDLK_RIGHT, "right"},   {SDLK_UP, "up"},
      {SDLK_DOWN, "down"},   {SDLK_RETURN, "return"}, {SDLK_KP_ENTER, "return"},
      {SDLK_SPACE, "space"}, {SDLK_a, "a"},           {SDLK_z, "z"},
      {SDLK_0, "0"},         {SDLK_9, "9"},           {SDLK_ESCAPE, ""},
      {SDLK_F1, ""},         {SDLK_LSHIFT, ""},       {SDLK_KP_1, ""}};
  for (const auto& [code, name] : names) EXPECT_EQ(frontend::key_name(code), name) << SDL_GetKeyName(code);
}

}  // namespace
}  // namespace frontend_test
