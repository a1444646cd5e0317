// The device and the application: a stable unique identifier and quitting.
#pragma once

#include <string>

namespace platform {

class Device {
 public:
  virtual ~Device() = default;
  // Stays the same across starts and is not removed when the preferences are deleted.
  virtual const std::string& unique_identifier() const = 0;
  virtual void quit() = 0;
};

}  // namespace platform
