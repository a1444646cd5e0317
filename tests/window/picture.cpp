/*
 * Loads PNG files into pictures and measures boxes of pixels in them. cut(), share() and changed()
 * first pass their box through clip(), so a caller may give a box that reaches past an edge and
 * only the part inside is visited. The two measures return fractions from 0 to 1, which lets one
 * threshold serve boxes of different sizes.
 */
#include "tests/window/picture.hpp"

#include <png.h>

#include <algorithm>
#include <cstdlib>

namespace window_test {
namespace {

// Clamps both corners rather than the size, so a box that starts left of the picture also loses
// width: x -10 and w 30 on a picture 100 wide give x 0 and w 20. A box wholly outside comes back
// with zero width or height.
Box clip(const Picture& picture, const Box& box) {
  const int x0 = std::clamp(box.x, 0, picture.width());
  const int y0 = std::clamp(box.y, 0, picture.height());
  const int x1 = std::clamp(box.x + box.w, 0, picture.width());
  const int y1 = std::clamp(box.y + box.h, 0, picture.height());
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::string describe(const Box& box) {
  return std::to_string(box.w) + "x" + std::to_string(box.h) + " at (" + std::to_string(box.x) + ", " +
         std::to_string(box.y) + ")";
}

Picture Picture::cut(const Box& box) const {
  const Box inside = clip(*this, box);
  Picture part(inside.w, inside.h);
  for (int y = 0; y < inside.h; ++y) {
    for (int x = 0; x < inside.w; ++x) part.at(x, y) = at(inside.x + x, inside.y + y);
  }
  return part;
}

std::optional<Picture> read_png(const std::filesystem::path& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = path.string() + ": " + image.message;
    return std::nullopt;
  }
  // This format has no alpha channel, so the finishing read needs the background colour below to
  // blend see-through pixels.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  png_color black{0, 0, 0};
  if (png_image_finish_read(&image, &black, bytes.data(), 0, nullptr) == 0) {
    error = path.string() + ": " + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // Rows are tightly packed because the read was given a stride of 0. In a picture 10 wide,
      // pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
      const std::size_t at = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3;
      picture.at(x, y) = {bytes[at], bytes[at + 1], bytes[at + 2]};
    }
  }
  return picture;
}

double share(const Picture& picture, const Box& box, const ColourKind& kind) {
  const Box inside = clip(picture, box);
  if (inside.w <= 0 || inside.h <= 0) return 0.0;
  long count = 0;
  for (int y = inside.y; y < inside.y + inside.h; ++y) {
    for (int x = inside.x; x < inside.x + inside.w; ++x) count += kind(picture.at(x, y)) ? 1 : 0;
  }
  return static_cast<double>(count) / (static_cast<double>(inside.w) * inside.h);
}

double changed(const Picture& before, const Picture& after, const Box& box, int tolerance) {
  const Box inside = clip(before, box);
  // Pictures of different sizes give 0 just as unchanged ones do; the check also keeps after.at()
  // within its pixels.
  if (inside.w <= 0 || inside.h <= 0 || before.width() != after.width() || before.height() != after.height())
    return 0.0;
  long count = 0;
  for (int y = inside.y; y < inside.y + inside.h; ++y) {
    for (int x = inside.x; x < inside.x + inside.w; ++x) {
      const Rgb was = before.at(x, y);
      const Rgb now = after.at(x, y);
      // One channel is enough, and the limit itself still counts as equal: with a tolerance of 10,
      // a step from 100 to 110 is no change and one to 111 is.
      count += std::abs(was.r - now.r) > tolerance || std::abs(was.g - now.g) > tolerance ||
                       std::abs(was.b - now.b) > tolerance
                   ? 1
                   : 0;
    }
  }
  return static_cast<double>(count) / (static_cast<double>(inside.w) * inside.h);
}

}  // namespace window_test
