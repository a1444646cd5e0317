// The engine's log: keeps the latest entries so tests can read what was written, and optionally
// echoes each line to standard error for the window and headless runs. A long play session
// would otherwise hold every line it wrote: past its capacity the oldest entries are dropped
// and counted. Safe from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.hpp"

namespace engine {

class MemoryLog final : public platform::Log {
 public:
  struct Entry {
    platform::LogLevel level;
    std::string text;
    bool operator==(const Entry&) const = default;
  };

  // Far more than a test or a scene's start-up writes.
  static constexpr std::size_t kDefaultCapacity = 10000;

  explicit MemoryLog(bool echo_to_stderr = false, std::size_t capacity = kDefaultCapacity)
      : capacity_(capacity == 0 ? 1 : capacity), echo_(echo_to_stderr) {}

  void write(platform::LogLevel level, std::string_view text) override;

  // The kept entries, oldest first; a copy, so readers never race with writers.
  std::vector<Entry> entries() const;
  // Whether some kept entry of `level` contains `text` (a substring match).
  bool contains(platform::LogLevel level, std::string_view text) const;
  // Kept entries of `level`.
  std::size_t count(platform::LogLevel level) const;
  // Entries let go to stay within the capacity since the log was made or cleared.
  std::size_t dropped() const;
  void clear();

  void set_echo(bool echo);

 private:
  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
  std::size_t capacity_;
  std::size_t dropped_ = 0;
  bool echo_;
};

std::string_view level_name(platform::LogLevel level);

}  // namespace engine
