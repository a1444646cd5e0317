// The engine's log: keeps every entry so tests can read what was written, and optionally
// echoes each line to standard error for the window and headless runs. Safe from any thread.
#pragma once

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

  explicit MemoryLog(bool echo_to_stderr = false) : echo_(echo_to_stderr) {}

  void write(platform::LogLevel level, std::string_view text) override;

  // A copy, so readers never race with writers.
  std::vector<Entry> entries() const;
  // Whether some entry of `level` contains `text` (a substring match).
  bool contains(platform::LogLevel level, std::string_view text) const;
  std::size_t count(platform::LogLevel level) const;
  void clear();

  void set_echo(bool echo);

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  bool echo_;
};

std::string_view level_name(platform::LogLevel level);

}  // namespace engine
