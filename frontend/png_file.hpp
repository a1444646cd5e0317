// PNG files for screenshots and for the tests that read them back, through libpng.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "frontend/art/canvas.hpp"

namespace frontend {

// Writes RGBA pixels; returns false with the reason in `error` (when given).
bool write_png(const std::filesystem::path& path, const Canvas& image, std::string* error = nullptr);
// Reads any PNG as RGBA; nothing when the file is missing or not a PNG.
std::optional<Canvas> read_png(const std::filesystem::path& path);

}  // namespace frontend
