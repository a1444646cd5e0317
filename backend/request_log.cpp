#include "backend/request_log.hpp"

#include <cstdio>

namespace backend {

RequestLog::RequestLog(Sink sink) : sink_(std::move(sink)) {}

void RequestLog::line(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (sink_) {
    sink_(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace backend
