// Where the server's log lines go: one key=value line per request and a few lines about start
// and stop. Lines never carry a ticket, token, custom id or secret. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace backend {

class RequestLog {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // An empty sink writes to standard error.
  explicit RequestLog(Sink sink);

  // Appends the newline itself.
  void line(std::string_view text);

 private:
  std::mutex mutex_;
  Sink sink_;
};

}  // namespace backend
