// The persistent key-value store of the device: integers and texts, presence, delete all.
// An absent integer reads 0 and an absent text reads empty.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual int get_int(std::string_view key, int fallback = 0) const = 0;
  virtual std::string get_string(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual bool has_key(std::string_view key) const = 0;
  virtual void delete_all() = 0;
  // Writes pending changes to storage now; implementations also save on their own.
  virtual void save() = 0;
};

}  // namespace platform
