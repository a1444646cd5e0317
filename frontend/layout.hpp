// The one logical layout every scene is written against, and its mapping onto a window of any
// size and pixel density. Used by the painter, the pointer input and the tests.
//
// Convention: the reference screen is 1080 x 2340 logical units (a 9:19.5 portrait phone).
// An object's local_position is in logical units relative to its parent's centre, x to the
// right and y UP; a top-level object is relative to the screen centre. So the screen centre is
// (0, 0), the top edge y = +1170, the bottom y = -1170, the left edge x = -540, the right +540.
// local_rotation turns counter-clockwise in degrees. RectArea width/height are logical units,
// centred on the object's position. The layout is scaled uniformly to fit the window and
// centred in it; the bars left over (letterbox) are outside the scene's objects, though the
// painter covers them with the scene's background.
#pragma once

namespace frontend {

inline constexpr float kLogicalWidth = 1080.0F;
inline constexpr float kLogicalHeight = 2340.0F;

struct Point {
  float x = 0.0F;
  float y = 0.0F;
};

struct PixelRect {
  float x = 0.0F;
  float y = 0.0F;
  float w = 0.0F;
  float h = 0.0F;
};

class Layout {
 public:
  // A drawable of `pixel_width` x `pixel_height` (pixels, y down, origin top left).
  Layout(int pixel_width, int pixel_height);

  // Pixels per logical unit.
  float scale() const { return scale_; }
  // Where the logical screen lies in the drawable.
  PixelRect viewport() const { return viewport_; }
  // The whole drawable, bars included.
  PixelRect drawable() const { return drawable_; }

  Point to_pixels(Point logical) const;
  Point to_logical(Point pixel) const;
  // Whether a pixel lies on the logical screen (not on a letterbox bar).
  bool on_screen(Point pixel) const;

 private:
  float scale_ = 1.0F;
  PixelRect viewport_;
  PixelRect drawable_;
};

}  // namespace frontend
