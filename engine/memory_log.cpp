/*
 * Stores log lines in a bounded queue and answers questions about them. One mutex guards the
 * entries, the drop count and the echo flag, and each method holds it for its whole run, so a
 * reader sees no half-made change.
 */
#include "engine/memory_log.hpp"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string_view level_name(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::Info:
      return "info";
    case platform::LogLevel::Warning:
      return "warning";
    case platform::LogLevel::Error:
      return "error";
  }
  // Reached only by a value outside the named levels.
  return "unknown";
}

void MemoryLog::write(platform::LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  // Making room first keeps the size within capacity_. The constructor raises a capacity of 0 to
  // 1, so pop_front never meets an empty queue.
  if (entries_.size() >= capacity_) {
    entries_.pop_front();
    ++dropped_;
  }
  entries_.push_back({level, std::string(text)});
  if (echo_) {
    const std::string_view name = level_name(level);
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(text.size()), text.data());
  }
}

std::vector<MemoryLog::Entry> MemoryLog::entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

bool MemoryLog::contains(platform::LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.level == level && entry.text.find(text) != std::string::npos;
  });
}

std::size_t MemoryLog::count(platform::LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [&](const Entry& entry) { return entry.level == level; }));
}

std::size_t MemoryLog::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void MemoryLog::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  dropped_ = 0;
}

void MemoryLog::set_echo(bool echo) {
  std::lock_guard lock(mutex_);
  echo_ = echo;
}

}  // namespace engine
