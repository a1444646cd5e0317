/*
 * Keeps one table of service pointers, which install overwrites whole and the accessors read
 * afresh on each call. A null log pointer selects the standard error writer; any other null
 * pointer makes its accessor print the service's name and abort the process. Only the pointers are
 * copied, so the installed objects must outlive their use.
 */
#include "platform/services.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log.hpp"

namespace platform {
namespace {

Services installed;

class StandardErrorLog final : public Log {
 public:
  void write(LogLevel level, std::string_view text) override {
    // Indexed by the level's integer value, so the order must follow LogLevel.
    static constexpr const char* kNames[] = {"info", "warning", "error"};
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "[%s] %.*s\n", kNames[static_cast<int>(level)], static_cast<int>(text.size()),
                 text.data());
  }
};

template <class T>
T& require(T* service, const char* name) {
  if (service == nullptr) {
    std::fprintf(stderr, "platform service '%s' used before the engine installed it\n", name);
    std::abort();
  }
  return *service;
}

}  // namespace

void install(const Services& services) { installed = services; }
const Services& services() { return installed; }

Log& log() {
  static StandardErrorLog fallback;
  return installed.log != nullptr ? *installed.log : fallback;
}
Random& random() { return require(installed.random, "random"); }
Time& time() { return require(installed.time, "time"); }
Objects& objects() { return require(installed.objects, "objects"); }
Scenes& scenes() { return require(installed.scenes, "scenes"); }
Preferences& preferences() { return require(installed.preferences, "preferences"); }
Device& device() { return require(installed.device, "device"); }
Input& input() { return require(installed.input, "input"); }
MainThread& main_thread() { return require(installed.main_thread, "main_thread"); }
Backend& backend() { return require(installed.backend, "backend"); }

}  // namespace platform
