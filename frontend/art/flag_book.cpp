/*
 * Loads a country's flag from its PNG and falls back to a shared default, then to a drawn flag. A
 * code's own file is read on each call, outside the lock; only the default canvas is kept. The
 * mutex guards that canvas, its read flag and the set of codes already warned about.
 */
#include "frontend/art/flag_book.hpp"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "frontend/art/ui_art.hpp"
#include "frontend/png_file.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

#ifndef NEXTCARD_FLAG_DIR
#define NEXTCARD_FLAG_DIR "flags"
#endif

namespace frontend {
namespace {

constexpr std::string_view kDefaultFile = "xx.png";

Picture flag_sized(Canvas canvas) { return {std::move(canvas), kFlagLogicalWidth, kFlagLogicalHeight}; }

}  // namespace

std::filesystem::path flag_dir() {
  // A variable that is set but empty counts as unset.
  if (const char* own = std::getenv("NEXTCARD_FLAG_DIR"); own != nullptr && *own != '\0') return own;
  return NEXTCARD_FLAG_DIR;
}

FlagBook::FlagBook(std::filesystem::path dir) : dir_(std::move(dir)) {}

std::filesystem::path FlagBook::file_of(std::string_view code) const {
  // The set names its files by the lower-case code.
  std::string file;
  for (const char c : code) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return dir_ / (file + ".png");
}

Picture FlagBook::flag(Fonts& fonts, std::string_view code) {
  if (std::optional<Canvas> own = read_png(file_of(code))) return flag_sized(std::move(*own));
  const std::lock_guard lock(mutex_);
  // This must come before the test below, since it is what fills default_canvas_. It expects the
  // lock to be held already; calling default_flag here would lock the mutex twice.
  Picture fallback = default_locked(fonts);
  // Without the set at all the book has said so once; a line per code would only repeat it.
  if (default_canvas_ && warned_.emplace(code).second) {
    platform::log().warning("no flag picture for '" + std::string(code) + "' (" + file_of(code).string() +
                            "); showing the default flag");
  }
  return fallback;
}

Picture FlagBook::default_flag(Fonts& fonts) {
  const std::lock_guard lock(mutex_);
  return default_locked(fonts);
}

Picture FlagBook::default_locked(Fonts& fonts) {
  if (!default_read_) {
    // Set before the read, so a failed attempt is neither repeated nor logged again.
    default_read_ = true;
    default_canvas_ = read_png(dir_ / kDefaultFile);
    if (!default_canvas_) {
      platform::log().warning("flag pictures missing from " + dir_.string() +
                              " (scripts/setup.sh installs them); drawing stand-in flags");
    }
  }
  // Copies the kept canvas, leaving it for later calls.
  if (default_canvas_) return flag_sized(*default_canvas_);
  return flag_picture(fonts, "");
}

FlagBook& flag_book() {
  static FlagBook book(flag_dir());
  return book;
}

}  // namespace frontend
