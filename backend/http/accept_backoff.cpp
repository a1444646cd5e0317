/*
 * Tracks one episode of failed accepts: the first failure opens it, later ones lengthen the wait,
 * and a success reports and resets it.
 */
#include "backend/http/accept_backoff.hpp"

#include <algorithm>

namespace backend::http {

AcceptBackoff::Wait AcceptBackoff::failed(const std::string& reason, std::chrono::steady_clock::time_point now) {
  // Takes the current delay before it is doubled, so the waits run 10, 20, 40 and so on to 640,
  // then 1000 ms.
  Wait wait{delay_, std::nullopt};
  if (failures_++ == 0) {
    started_ = now;
    wait.note = "http: accept failed (" + reason + "); new connections wait until it works again";
  }
  delay_ = std::min(delay_ * 2, kLongestDelay);
  return wait;
}

std::optional<std::string> AcceptBackoff::succeeded(std::chrono::steady_clock::time_point now) {
  if (failures_ == 0) return std::nullopt;
  auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_);
  std::string note = "http: accepting again after " + std::to_string(failures_) + " failed accepts in " +
                     std::to_string(lasted.count()) + " ms";
  failures_ = 0;
  delay_ = kFirstDelay;
  return note;
}

}  // namespace backend::http
