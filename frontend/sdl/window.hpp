// The game's window: a portrait phone-shaped SDL window (resizable, high-DPI aware) with its
// renderer, the painter that draws the scene tree into it through the one logical layout, the
// controls that turn pointer and keys into presses, and the mixer that plays the scene's audio
// players. The app drives it once per frame: poll before the engine's frame, draw after it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/layout.hpp"

namespace engine {
class InputState;
class SceneTree;
}  // namespace engine

namespace platform {
class Object;
}

namespace frontend {

class Controls;
class Fonts;
class Mixer;
class Painter;

struct WindowOptions {
  std::string title = "nextcard";
  // Window size in screen points; 0 fits a 9:19.5 window to the display.
  int width = 0;
  int height = 0;
  // Hidden and drawn by the software renderer: benchmarks and headless drawing.
  bool hidden = false;
  bool software = false;
  bool vsync = true;
  bool audio = true;
};

class Window {
 public:
  // Starts SDL video, opens the window and renderer and the audio. Throws std::runtime_error
  // (saying what failed) when there is no display or no renderer; audio failing only silences.
  explicit Window(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Top-level objects drawn over all the others, in this order.
  void set_front_roots(std::vector<std::string> names);
  // Handles the events waiting and sets the input for the coming frame. Returns false once
  // the window has been closed.
  bool poll(engine::InputState& input);
  // Draws the scene and follows its audio players. A frame that would look as the one on
  // screen is not drawn (nor presented): a still screen costs the walk of the tree alone.
  void draw(const engine::SceneTree& tree);
  // Whether the last draw drew, so that present() shows a new frame.
  bool drew() const { return drew_; }
  // The drawn frame as a PNG (before present, while the back buffer still holds it).
  bool screenshot(const std::filesystem::path& path, std::string& error);
  void present();
  // Sleeps until an event waits or `seconds` have passed, whichever comes first; whether an
  // event waits.
  bool wait(double seconds);

  // One JSON line per button, text input and drop-down drawn in the last frame: its object's
  // name and path, kind, rectangle in window coordinates (what a pointer event uses; inside a
  // scroll rect only its visible part), whether it takes input and whether it is on top at its
  // centre. Then one per scroll rect ("kind":"scroll"): its visible box, offset and max_offset.
  std::string layout_dump() const;

  Layout layout() const;
  // The SDL renderer drawing the window ("software", "opengl", ...).
  std::string renderer_name() const;
  Painter& painter() { return *painter_; }
  Controls& controls() { return *controls_; }
  Mixer* mixer() { return mixer_.get(); }

 private:
  Point pixels_per_point() const;

  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<Fonts> fonts_;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<Controls> controls_;
  std::unique_ptr<Mixer> mixer_;
  std::vector<platform::Object*> roots_;
  bool drew_ = false;
};

}  // namespace frontend
