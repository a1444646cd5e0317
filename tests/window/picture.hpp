// The pixels a window test looks at: a PNG the game wrote, or the virtual display's screen,
// with the few measures the checks need (how much of a box is of a kind of colour, how much
// of it changed between two pictures).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace window_test {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// Pixels, origin top left.
struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

std::string describe(const Box& box);

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  Rgb& at(int x, int y) { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  // The part under `box`, clipped to the picture.
  Picture cut(const Box& box) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

// Decodes any PNG through libpng, flattening alpha onto black; nothing (and why) when the file
// is missing or no PNG.
std::optional<Picture> read_png(const std::filesystem::path& path, std::string& error);

using ColourKind = std::function<bool(const Rgb&)>;

// The share of the box's pixels (clipped to the picture) that are of the kind; 0 for an empty box.
double share(const Picture& picture, const Box& box, const ColourKind& kind);
// The share of the box's pixels that differ between two pictures of the same size by more
// than `tolerance` in some channel.
double changed(const Picture& before, const Picture& after, const Box& box, int tolerance);

}  // namespace window_test
