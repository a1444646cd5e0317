// Where the server's log lines go: one key=value line per request and a few lines about start
// and stop. Lines never carry a ticket, token, custom id or secret. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace backend {

class RequestLog {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // An empty sink writes to standard error, from a thread of the log's own that writes the
  // queued lines in batches, in the order they were given. A sink given is called in line(),
  // one line at a time, so its caller sees the line in it once line() returns.
  explicit RequestLog(Sink sink);
  // Writes every line still queued first, unless standard error takes nothing for a while:
  // then what is left is given up.
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Appends the newline itself. Never waits for standard error: past a backlog the line is
  // dropped and counted, and the count written after the lines queued before it
  // ("log: N log lines dropped").
  void line(std::string_view text);
  // Returns once every line given before it is written, or once standard error has taken
  // nothing for a while.
  void flush();

 private:
  void write_batches();
  // False when standard error took nothing for the give-up time while the log stops.
  bool write_out(std::string_view bytes);

  std::mutex mutex_;
  Sink sink_;

  // Standard error: the lines not yet handed to the writer, each with its newline.
  std::string pending_;
  std::uint64_t queued_ = 0;   // lines given so far
  std::uint64_t written_ = 0;  // lines written (or given up) so far
  std::uint64_t dropped_ = 0;  // lines dropped since the last count was queued
  bool writer_idle_ = false;
  bool stopping_ = false;
  std::size_t waiting_ = 0;  // callers of flush() waiting on drained_
  std::condition_variable wake_writer_;
  std::condition_variable drained_;
  std::thread writer_;
};

}  // namespace backend
