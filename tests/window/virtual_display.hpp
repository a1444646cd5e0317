// An X display of the test's own: Xvfb started on a display number it finds free, its screen
// kept in a memory-mapped file the test reads to see what the window shows while it runs,
// and stopped at the end. No display of the machine is used or needed.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/window/child_process.hpp"
#include "tests/window/picture.hpp"

namespace window_test {

class VirtualDisplay {
 public:
  // Starts Xvfb with one screen of `width` x `height` at 24 bits and waits until it accepts
  // clients. Throws std::runtime_error (with Xvfb's own words) when it does not start.
  VirtualDisplay(const std::string& xvfb_program, int width, int height,
                 const std::filesystem::path& scratch);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // What the screen shows now.
  Picture screen() const;

 private:
  std::filesystem::path framebuffer_dir_;
  std::filesystem::path log_;
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace window_test
