// Country flags from the flag-icons set (MIT licence), as PNG files that scripts/fetch_flags.sh
// converts from its SVGs: "de.png" is the flag of "DE", and "xx.png", the set's unknown flag,
// is the default flag shown for any code the set lacks.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "frontend/art/canvas.hpp"
#include "frontend/art/fonts.hpp"
#include "frontend/art/picture.hpp"

namespace frontend {

// Size every flag is drawn at when the scene gives none, whatever the files' pixel size.
inline constexpr float kFlagLogicalWidth = 144.0F;
inline constexpr float kFlagLogicalHeight = 108.0F;

// The folder of flag PNGs: $NEXTCARD_FLAG_DIR when set, else the one the build was configured with.
std::filesystem::path flag_dir();

class FlagBook {
 public:
  explicit FlagBook(std::filesystem::path dir);

  // The flag of a two-letter code (upper case, as the country table has them). A code without a
  // readable file of its own gets the default flag and one warning in the log, however often
  // it is asked for.
  Picture flag(Fonts& fonts, std::string_view code);
  // The set's unknown flag; when even that is missing (the set is not installed), a stand-in
  // drawn by our own code, with one warning for the whole book.
  Picture default_flag(Fonts& fonts);

  // Where a code's own flag would be, whether or not it is there.
  std::filesystem::path file_of(std::string_view code) const;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  // Under mutex_.
  Picture default_locked(Fonts& fonts);

  std::filesystem::path dir_;
  std::mutex mutex_;
  std::optional<Canvas> default_canvas_;
  bool default_read_ = false;
  std::set<std::string, std::less<>> warned_;
};

// The process-wide book over flag_dir(), made on first use; the picture book draws flags from it.
FlagBook& flag_book();

}  // namespace frontend
