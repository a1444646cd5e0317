// The engine boundary around calls into game code: a call that throws is logged with the
// object's name and the failure text, and the frame goes on. One faulty component must never
// end the game. Used by the scene tree, the clock and the frame loop.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/component.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"

namespace engine {

// "component on 'Card'" or "component without object", for log lines.
inline std::string describe(const platform::Component& component) {
  if (!component.attached()) return "component without object";
  return "component on '" + component.object().name() + "'";
}

// Returns false when the call threw.
template <class Call>
bool guarded(platform::Log& log, std::string_view where, Call&& call) noexcept {
  try {
    call();
    return true;
  } catch (const std::exception& failure) {
    try {
      log.error(std::string(where) + " failed: " + failure.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      log.error(std::string(where) + " failed: unknown exception");
    } catch (...) {
    }
  }
  return false;
}

template <class Call>
bool guarded(platform::Log& log, const platform::Component& component, std::string_view hook,
             Call&& call) noexcept {
  try {
    call();
    return true;
  } catch (const std::exception& failure) {
    try {
      log.error(std::string(hook) + " of " + describe(component) + " failed: " + failure.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      log.error(std::string(hook) + " of " + describe(component) + " failed: unknown exception");
    } catch (...) {
    }
  }
  return false;
}

}  // namespace engine
