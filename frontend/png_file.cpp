/*
 * Moves RGBA pixels between a Canvas and a PNG file with libpng's simplified API, where one zeroed
 * png_image with its version set carries size, format and error text from call to call.
 */
#include "frontend/png_file.hpp"

#include <png.h>

#include <cstring>

namespace frontend {

bool write_png(const std::filesystem::path& path, const Canvas& image, std::string* error) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width());
  info.height = static_cast<png_uint_32>(image.height());
  info.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows, so the canvas must hold width * height * 4 bytes.
  const int ok = png_image_write_to_file(&info, path.c_str(), 0, image.pixels().data(), 0, nullptr);
  if (ok == 0 && error != nullptr)
    *error = std::string("cannot write ") + path.string() + ": " + info.message;
  png_image_free(&info);
  return ok != 0;
}

std::optional<Canvas> read_png(const std::filesystem::path& path) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&info, path.c_str()) == 0) return std::nullopt;
  // Set between the two calls: the first fills in the file's own format, and this asks for RGBA
  // instead.
  info.format = PNG_FORMAT_RGBA;
  Canvas image(static_cast<int>(info.width), static_cast<int>(info.height));
  if (png_image_finish_read(&info, nullptr, image.pixels().data(), 0, nullptr) == 0) {
    png_image_free(&info);
    return std::nullopt;
  }
  return image;
}

}  // namespace frontend
