// How the acceptor waits after a failed accept. Out of file handles, accept fails at once for
// as long as the shortage lasts; retrying at once would burn a core and starve the connections
// that are open. The wait grows from 10 ms to a second while the failures last, and one log
// line marks each episode's start and one its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace backend::http {

class AcceptBackoff {
 public:
  struct Wait {
    std::chrono::milliseconds delay;
    std::optional<std::string> note;  // the line that opens an episode
  };

  // After a failed accept: how long to wait before the next, and what to log.
  Wait failed(const std::string& reason, std::chrono::steady_clock::time_point now);
  // After an accept that worked: the line that closes an episode, if one was open.
  std::optional<std::string> succeeded(std::chrono::steady_clock::time_point now);

 private:
  static constexpr std::chrono::milliseconds kFirstDelay{10};
  static constexpr std::chrono::milliseconds kLongestDelay{1000};

  std::uint64_t failures_ = 0;  // in the open episode; 0: none open
  std::chrono::milliseconds delay_ = kFirstDelay;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace backend::http
