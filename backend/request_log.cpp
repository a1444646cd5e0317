#include "backend/request_log.hpp"

#include <cstdio>
#include <string>

namespace backend {

RequestLog::RequestLog(Sink sink) : sink_(std::move(sink)) {}

void RequestLog::line(std::string_view text) {
  if (sink_) {
    std::lock_guard lock(mutex_);
    sink_(text);
    return;
  }
  // One write per line, made before taking the lock: standard error is unbuffered, and every
  // request thread passes here.
  std::string whole;
  whole.reserve(text.size() + 1);
  whole.append(text).push_back('\n');
  std::lock_guard lock(mutex_);
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

}  // namespace backend
