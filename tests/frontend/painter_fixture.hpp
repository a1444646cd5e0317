// The painter and controls on SDL's software renderer drawing into a plain surface: no display,
// no window, no video driver. Objects come from a real engine; pointer and wheel input is fed
// as the SDL events the window would pass on, at logical positions.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/node.hpp"
#include "engine/scene_tree.hpp"
#include "frontend/art/fonts.hpp"
#include "frontend/layout.hpp"
#include "frontend/sdl/controls.hpp"
#include "frontend/sdl/painter.hpp"
#include "platform/object.hpp"

namespace frontend_test {

// Half the reference screen: half a pixel per layout unit.
inline constexpr int kWidth = 540;
inline constexpr int kHeight = 1170;

class PainterFixture : public ::testing::Test {
 protected:
  PainterFixture() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ != nullptr) painter_ = std::make_unique<frontend::Painter>(renderer_, fonts_);
  }
  ~PainterFixture() override {
    painter_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }
  PainterFixture(const PainterFixture&) = delete;
  PainterFixture& operator=(const PainterFixture&) = delete;

  void SetUp() override { ASSERT_NE(painter_, nullptr) << SDL_GetError(); }

  platform::Object& make_root(const std::string& name, const platform::Template& build) {
    return engine_.objects().instantiate_in_place(
        [&](platform::Object& root) {
          root.set_name(name);
          build(root);
        },
        nullptr);
  }

  // Draws a frame as the window does, then lets the controls see what was drawn.
  void frame() {
    std::vector<platform::Object*> roots;
    for (engine::Node* root : engine_.objects().roots()) roots.push_back(root);
    painter_->paint(roots, layout_, controls_.interaction(0.0));
    controls_.forget_missing(*painter_);
    SDL_RenderFlush(renderer_);
  }

  frontend::Point pixel_of(frontend::Point logical) const { return layout_.to_pixels(logical); }

  const frontend::Hit* hit_at(frontend::Point logical) const { return painter_->hit_at(pixel_of(logical)); }

  // The drawn colour at a logical position.
  SDL_Color colour_at(frontend::Point logical) const {
    const frontend::Point p = pixel_of(logical);
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + static_cast<int>(p.y) * surface_->pitch;
    const Uint32 value = reinterpret_cast<const Uint32*>(row)[static_cast<int>(p.x)];
    SDL_Color c{0, 0, 0, 255};
    SDL_GetRGB(value, surface_->format, &c.r, &c.g, &c.b);
    return c;
  }

  void send(const SDL_Event& event) {
    controls_.handle(event, *painter_, {1.0F, 1.0F},
                     {static_cast<float>(kWidth), static_cast<float>(kHeight)});
  }

  void mouse_button(Uint32 type, frontend::Point logical) {
    const frontend::Point p = pixel_of(logical);
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<Sint32>(p.x);
    event.button.y = static_cast<Sint32>(p.y);
    send(event);
  }
  void mouse_down(frontend::Point logical) { mouse_button(SDL_MOUSEBUTTONDOWN, logical); }
  void mouse_up(frontend::Point logical) { mouse_button(SDL_MOUSEBUTTONUP, logical); }
  void mouse_move(frontend::Point logical) {
    const frontend::Point p = pixel_of(logical);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Sint32>(p.x);
    event.motion.y = static_cast<Sint32>(p.y);
    event.motion.state = SDL_BUTTON_LMASK;
    send(event);
  }
  // Positive notches turn the wheel away from the player.
  void wheel(frontend::Point logical, float notches) {
    const frontend::Point p = pixel_of(logical);
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = static_cast<Sint32>(notches);
    event.wheel.preciseY = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = static_cast<Sint32>(p.x);
    event.wheel.mouseY = static_cast<Sint32>(p.y);
    send(event);
  }
  void finger(Uint32 type, frontend::Point logical, SDL_FingerID id = 7) {
    const frontend::Point p = pixel_of(logical);
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = p.x / static_cast<float>(kWidth);
    event.tfinger.y = p.y / static_cast<float>(kHeight);
    send(event);
  }

  // A press, a move in steps with a frame drawn after each (as events arrive between frames),
  // and a release at the end; by mouse or by finger.
  void drag(frontend::Point from, frontend::Point to, bool by_finger, int steps = 4) {
    if (by_finger)
      finger(SDL_FINGERDOWN, from);
    else
      mouse_down(from);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      const frontend::Point at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      if (by_finger)
        finger(SDL_FINGERMOTION, at);
      else
        mouse_move(at);
      frame();
    }
    if (by_finger)
      finger(SDL_FINGERUP, to);
    else
      mouse_up(to);
    frame();
  }

  void tap(frontend::Point at) {
    mouse_down(at);
    mouse_up(at);
    frame();
  }

  engine::Engine engine_{[] {
    engine::EngineOptions options;
    options.seed = 1;
    return options;
  }()};
  frontend::Fonts fonts_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<frontend::Painter> painter_;
  frontend::Controls controls_;
  frontend::Layout layout_{kWidth, kHeight};
};

}  // namespace frontend_test
