/*
 * Opens the SDL window and renderer, feeds queued events to the controls, paints the live roots of
 * the scene tree and reads a frame back as a PNG or as JSON lines. One flag carries the state of a
 * frame: draw records in it whether the painter painted, screenshot may repaint and set it, and
 * present shows the back buffer only while it is set, then clears it. A screenshot therefore
 * belongs between draw and present. The painter measures in renderer pixels, and the ratio of
 * pixels to window points leads from there to SDL's window coordinates.
 */
#include "frontend/sdl/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/node.hpp"
#include "engine/scene_tree.hpp"
#include "frontend/art/fonts.hpp"
#include "frontend/audio/mixer.hpp"
#include "frontend/png_file.hpp"
#include "frontend/sdl/controls.hpp"
#include "frontend/sdl/painter.hpp"
#include "platform/widgets.hpp"

namespace frontend {
namespace {

// 9:19.5, the reference screen's shape.
constexpr float kAspect = kLogicalWidth / kLogicalHeight;

// Quotes text as a JSON string. A quote or backslash gets a backslash in front, and a control byte
// becomes a four-digit escape, so a newline (10) ends in 000a. Bytes from 0x80 up pass unchanged,
// which keeps UTF-8 text as UTF-8.
std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      // The escape takes six characters and a terminator, 7 of the 8 bytes. The cast in the
      // condition keeps bytes from 0x80 up, negative where char is signed, out of this branch.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x",
                    static_cast<unsigned>(static_cast<unsigned char>(ch)));
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Climbs from the object to its root, putting each parent's name in front: a Play inside Panel
// inside Menu gives Menu/Panel/Play. Quoting is left to json_text.
std::string path_of(const platform::Object& object) {
  std::string path = object.name();
  for (const platform::Object* at = object.parent(); at != nullptr; at = at->parent())
    path = at->name() + "/" + path;
  return path;
}

}  // namespace

// Owns the raw SDL handles and the one subsystem start made by the Window constructor. It also
// runs when that constructor throws halfway, hence the null checks. The renderer goes before the
// window it draws into.
struct Window::Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Sdl() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Only a full quit lets go of what the video drivers hold (the session bus connection).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
};

Window::Window(const WindowOptions& options) {
  // Linear filtering for scaled textures. SDL reads this hint when a texture is created, so it has
  // to be set before the painter makes one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // A phone app never minimises because another window took the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A failure here throws before sdl_ exists, so no subsystem is quit that never started. Every
  // later throw is cleaned up by Sdl's destructor.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("cannot start the display (") + SDL_GetError() +
                             "); is DISPLAY set? `nextcard --headless` plays without a window");
  }
  sdl_ = std::make_unique<Sdl>();
  // Without a display SDL falls back to drawing off screen; a player would see nothing, so only
  // a hidden window or an explicitly chosen driver (screenshots without a display) may use it.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!options.hidden && (chosen == nullptr || *chosen == '\0') &&
      (driver == "offscreen" || driver == "dummy")) {
    throw std::runtime_error(
        "no display to open the window on (DISPLAY is not set); `nextcard --headless` "
        "plays without one");
  }
  int width = options.width;
  int height = options.height;
  // One missing side is enough to have both fitted to the display; a lone width or height is
  // ignored.
  if (width <= 0 || height <= 0) {
    // These starting numbers serve when neither display query fills the rectangle.
    SDL_Rect usable{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    // On a usable height of 1080, 92% is 993.6, cut to 993, and the width becomes 458.
    height = std::clamp(static_cast<int>(static_cast<float>(usable.h) * 0.92F), 320, 1014);
    width = static_cast<int>(std::lround(static_cast<float>(height) * kAspect));
    // On a narrow display the width decides instead and the height is worked out again from it,
    // which keeps the shape. An unknown width of 0 must not shrink the window to nothing.
    if (width > usable.w && usable.w > 0) {
      width = usable.w;
      height = static_cast<int>(std::lround(static_cast<float>(width) / kAspect));
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  sdl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
  if (sdl_->window == nullptr)
    throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  // The smallest size has the reference shape too: 390 / 180 equals 19.5 / 9.
  SDL_SetWindowMinimumSize(sdl_->window, 180, 390);
  Uint32 renderer_flags = options.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  if (options.vsync && !options.software) renderer_flags |= SDL_RENDERER_PRESENTVSYNC;
  sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, renderer_flags);
  // Falls back to software drawing, without asking for vsync. When software was requested in the
  // first place, the same attempt has just failed and is not repeated.
  if (sdl_->renderer == nullptr && !options.software) {
    sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (sdl_->renderer == nullptr)
    throw std::runtime_error(std::string("cannot make a renderer: ") + SDL_GetError());

  // The fonts come first because the painter is built on them and on the renderer.
  fonts_ = std::make_unique<Fonts>();
  painter_ = std::make_unique<Painter>(sdl_->renderer, *fonts_);
  controls_ = std::make_unique<Controls>();
  // Without audio the mixer stays null, which draw checks and callers of mixer() must too.
  if (options.audio) mixer_ = std::make_unique<Mixer>();
}

// Takes things down in the reverse of their making: the painter before the fonts and the renderer
// it was given, and SDL last.
Window::~Window() {
  mixer_.reset();
  painter_.reset();
  fonts_.reset();
  sdl_.reset();
}

void Window::set_front_roots(std::vector<std::string> names) { painter_->set_front_roots(std::move(names)); }

// Measured in renderer pixels, not window points, and asked anew on each call, so it follows
// resizing and high-DPI displays.
Layout Window::layout() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(sdl_->renderer, &w, &h);
  return Layout(w, h);
}

std::string Window::renderer_name() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(sdl_->renderer, &info) == 0 && info.name != nullptr ? info.name : "";
}

// A 450 by 975 window with a 900 by 1950 output gives 2 by 2. A window side of zero gives 1 rather
// than a division by zero.
Point Window::pixels_per_point() const {
  int pw = 0;
  int ph = 0;
  int ww = 0;
  int wh = 0;
  SDL_GetRendererOutputSize(sdl_->renderer, &pw, &ph);
  SDL_GetWindowSize(sdl_->window, &ww, &wh);
  return {ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0F,
          wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0F};
}

// Ratio and output size are read once, before the loop, so the events of one call share them. A
// quit event does not end the loop: the queue is still emptied and the keys applied.
bool Window::poll(engine::InputState& input) {
  bool open = true;
  const Point ratio = pixels_per_point();
  int pw = 0;
  int ph = 0;
  SDL_GetRendererOutputSize(sdl_->renderer, &pw, &ph);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) open = false;
    // What was on screen may be gone: uncovered, resized, or the renderer's targets lost.
    if ((event.type == SDL_WINDOWEVENT &&
         (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)) ||
        event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      // Without this a still scene would count as already on screen, and the lost picture would
      // not be painted again.
      painter_->invalidate();
    }
    controls_->handle(event, *painter_, ratio, {static_cast<float>(pw), static_cast<float>(ph)});
  }
  controls_->apply_keys(input);
  return open;
}

// The root list is rebuilt on each draw, so it holds no object that has since left the tree. The
// mixer follows the scene even when nothing was painted, since sound can change while the picture
// stands still.
void Window::draw(const engine::SceneTree& tree) {
  roots_.clear();
  for (engine::Node* root : tree.roots()) {
    if (root->live()) roots_.push_back(root);
  }
  const Layout view = layout();
  drew_ =
      painter_->paint(roots_, view, controls_->interaction(static_cast<double>(SDL_GetTicks64()) / 1000.0));
  controls_->forget_missing(*painter_);
  if (mixer_) mixer_->sync(roots_);
}

bool Window::screenshot(const std::filesystem::path& path, std::string& error) {
  // A frame not drawn left the back buffer as the last present did: undefined.
  if (!drew_) {
    // Setting the flag as well lets the next present show this repainted frame.
    painter_->redraw();
    drew_ = true;
  }
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(sdl_->renderer, &w, &h);
  Canvas image(w, h);
  // RGBA32 means the byte order R, G, B, A on any machine; four bytes a pixel make the row length
  // w * 4.
  if (SDL_RenderReadPixels(sdl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels().data(), w * 4) !=
      0) {
    error = std::string("cannot read the frame back: ") + SDL_GetError();
    return false;
  }
  // Alpha is the fourth byte of each pixel (3, 7, 11, ...). It is forced to opaque so that
  // whatever the back buffer held there cannot make the PNG see-through.
  for (std::size_t i = 3; i < image.pixels().size(); i += 4) image.pixels()[i] = 255;
  return write_png(path, image, &error);
}

// Clearing the flag makes a second present without a new draw do nothing, so the undefined back
// buffer is not shown.
void Window::present() {
  if (drew_) SDL_RenderPresent(sdl_->renderer);
  drew_ = false;
}

// Passing no event leaves the waiting one in the queue for poll. Rounding is downwards: 0.0165 s
// waits 16 ms, and less than one millisecond, or a negative time, only looks at the queue.
bool Window::wait(double seconds) {
  const int ms = static_cast<int>(std::floor(seconds * 1000.0));
  if (ms <= 0) return SDL_PollEvent(nullptr) != 0;
  return SDL_WaitEventTimeout(nullptr, ms) != 0;
}

std::string Window::layout_dump() const {
  const Point ratio = pixels_per_point();
  std::string out;
  std::vector<const platform::Component*> seen;
  const auto& hits = painter_->hits();
  for (const Hit& hit : hits) {
    // Passing over hits that carry an option index helps keep the dump at one line per widget.
    if (hit.target == nullptr || hit.option >= 0) continue;
    if (std::find(seen.begin(), seen.end(), hit.target) != seen.end()) continue;
    // The target's own object gives its rectangle; a picture inside it only leads to it.
    if (&hit.target->object() != hit.object) continue;
    // Marked only after the object check, so a picture met first does not use up its target's
    // line.
    seen.push_back(hit.target);
    // A target that is none of the three widget types below is reported as an interactable button.
    const char* kind = "button";
    bool interactable = true;
    if (const auto* button = dynamic_cast<const platform::Button*>(hit.target)) {
      interactable = button->interactable;
    } else if (const auto* input = dynamic_cast<const platform::TextInput*>(hit.target)) {
      kind = "text_input";
      interactable = input->interactable;
    } else if (const auto* dropdown = dynamic_cast<const platform::Dropdown*>(hit.target)) {
      kind = "dropdown";
      interactable = dropdown->interactable;
    }
    // Only the centre is tested, so a cover over an edge still counts as on top. Targets are
    // compared, not objects: a picture belonging to the same widget does not hide it.
    const Hit* top = painter_->hit_at({hit.rect.x + hit.rect.w * 0.5F, hit.rect.y + hit.rect.h * 0.5F});
    const bool on_top = top != nullptr && top->target == hit.target;
    char rect[160];
    // From pixels to window coordinates: x 300 at a ratio of 2 is written as 150.0.
    std::snprintf(rect, sizeof rect, "\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f", hit.rect.x / ratio.x,
                  hit.rect.y / ratio.y, hit.rect.w / ratio.x, hit.rect.h / ratio.y);
    out += "{\"name\":" + json_text(hit.object->name()) + ",\"path\":" + json_text(path_of(*hit.object)) +
           ",\"kind\":\"" + kind + "\"," + rect + ",\"interactable\":" + (interactable ? "true" : "false") +
           ",\"on_top\":" + (on_top ? "true" : "false") + "}\n";
  }
  // Scroll rects: their visible box and how far they are scrolled, in layout units.
  for (const ScrollArea& area : painter_->scroll_areas()) {
    if (area.rect == nullptr) continue;
    const platform::Object& object = area.rect->object();
    char rect[200];
    // Only the box is divided by the ratio; the two offsets are written as the area holds them.
    std::snprintf(rect, sizeof rect,
                  "\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f,\"offset\":%.1f,\"max_offset\":%.1f",
                  area.box.x / ratio.x, area.box.y / ratio.y, area.box.w / ratio.x, area.box.h / ratio.y,
                  area.offset, area.max_offset);
    out += "{\"name\":" + json_text(object.name()) + ",\"path\":" + json_text(path_of(object)) +
           ",\"kind\":\"scroll\"," + rect + "}\n";
  }
  return out;
}

}  // namespace frontend
