// The persistent key-value store behind platform::Preferences: integers and texts in one file,
// saved atomically at the end of a frame when something changed. Without a path it keeps the
// values in memory only (tests). A corrupt file is moved aside and the store starts empty; so is
// anything that is no regular file (a FIFO, a directory, a device) or larger than
// engine::kStateFileLimit (1 MiB), which is never read: the start neither blocks nor fills
// memory. What cannot be moved is left in place, and the store starts empty all the same.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/preferences.hpp"

namespace platform {
class Log;
}

namespace engine {

class FilePreferences final : public platform::Preferences {
 public:
  using Value = std::variant<int, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  FilePreferences(std::filesystem::path path, platform::Log& log);
  // Saves pending changes, so a clean exit never loses the last frame's writes.
  ~FilePreferences() override;
  FilePreferences(const FilePreferences&) = delete;
  FilePreferences& operator=(const FilePreferences&) = delete;

  // An integer key reads its fallback through get_string and the other way round.
  int get_int(std::string_view key, int fallback = 0) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
  void set_int(std::string_view key, int value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  void delete_all() override;
  void save() override;

  bool dirty() const { return dirty_; }
  const std::filesystem::path& path() const { return path_; }

  // The file form: a header line "nextcard-preferences 1 <crc32> <body length>", then one
  // line per key, "i <key> <int>" or "s <key> <text>", keys and texts escaped so that any
  // bytes survive (spaces, newlines, backslashes and non-ASCII become \xHH).
  static std::string encode(const Values& values);
  // nullopt when the text is not a complete, intact file; `why` then says what is wrong.
  static std::optional<Values> decode(std::string_view text, std::string& why);
  // The CRC-32 of a body, as the header carries it.
  static std::uint32_t checksum(std::string_view body);

 private:
  void load();

  std::filesystem::path path_;
  platform::Log& log_;
  Values values_;
  bool dirty_ = false;
  bool save_failing_ = false;
};

}  // namespace engine
