// The device behind platform::Device: a unique identifier made once and kept in its own file
// (apart from the preferences, which log-out deletes), and the quit request the run loop obeys.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/device.hpp"

namespace platform {
class Log;
}

namespace engine {

class FileDevice final : public platform::Device {
 public:
  // Reads the identifier from `id_path`, or makes a new one and writes it there. An empty path
  // keeps a fresh identifier in memory only. A file that does not hold an identifier is moved
  // aside and replaced.
  FileDevice(std::filesystem::path id_path, platform::Log& log);

  const std::string& unique_identifier() const override { return identifier_; }
  void quit() override { quit_requested_ = true; }

  bool quit_requested() const { return quit_requested_; }
  void clear_quit() { quit_requested_ = false; }

  // 128 random bits from the random device as 32 lower-case hex digits.
  static std::string make_identifier();
  static bool is_identifier(std::string_view text);

 private:
  std::string identifier_;
  std::atomic<bool> quit_requested_ = false;
};

}  // namespace engine
