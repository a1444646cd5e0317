#include "backend/request_log.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string>

namespace backend {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Past this much unwritten text new lines are dropped: a standard error nobody reads must
// neither grow the queue without end nor hold up a request.
constexpr std::size_t kMostPending = 1 << 20;

// A woken writer lets lines gather this long before it takes them, so a busy server makes a
// few large writes, and its request threads rarely have to wake the writer.
constexpr auto kGather = std::chrono::microseconds(500);

// How long a stopping log (or a flush) waits for a standard error that takes nothing.
constexpr auto kGiveUp = std::chrono::seconds(2);
constexpr int kPollMillis = 100;

}  // namespace

RequestLog::RequestLog(Sink sink) : sink_(std::move(sink)) {
  if (!sink_) writer_ = std::thread([this] { write_batches(); });
}

RequestLog::~RequestLog() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_writer_.notify_one();
  writer_.join();
}

void RequestLog::line(std::string_view text) {
  if (sink_) {
    std::lock_guard lock(mutex_);
    sink_(text);
    return;
  }
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (pending_.size() >= kMostPending) {
      ++dropped_;
      return;
    }
    pending_.append(text).push_back('\n');
    ++queued_;
    if (writer_idle_) {
      writer_idle_ = false;
      wake = true;
    }
  }
  if (wake) wake_writer_.notify_one();
}

void RequestLog::flush() {
  if (sink_) return;
  std::unique_lock lock(mutex_);
  std::uint64_t target = queued_;
  if (written_ >= target) return;
  if (writer_idle_) {
    writer_idle_ = false;
    wake_writer_.notify_one();
  }
  ++waiting_;
  for (;;) {
    std::uint64_t before = written_;
    if (drained_.wait_for(lock, kGiveUp, [&] { return written_ >= target; })) break;
    if (written_ == before) break;  // standard error takes nothing: waiting longer gains nothing
  }
  --waiting_;
}

bool RequestLog::write_out(std::string_view bytes) {
  struct stat status {};
  // A file takes what it is given; a pipe or terminal may stall, so it is written only when it
  // has room, a pipe's atomic unit at a time, and the writer can give up between tries.
  bool plain_file = ::fstat(STDERR_FILENO, &status) == 0 && S_ISREG(status.st_mode);
  SteadyClock::time_point progress = SteadyClock::now();
  while (!bytes.empty()) {
    if (!plain_file) {
      pollfd wanted{STDERR_FILENO, POLLOUT, 0};
      int ready = ::poll(&wanted, 1, kPollMillis);
      if (ready < 0 && errno != EINTR) return true;  // cannot be waited for: the lines are lost
      if (ready > 0 && (wanted.revents & (POLLERR | POLLNVAL)) != 0) return true;
      if (ready <= 0) {
        std::lock_guard lock(mutex_);
        if (stopping_ && SteadyClock::now() - progress >= kGiveUp) return false;
        continue;
      }
    }
    std::size_t chunk = plain_file ? bytes.size() : std::min<std::size_t>(bytes.size(), PIPE_BUF);
    ssize_t wrote = ::write(STDERR_FILENO, bytes.data(), chunk);
    if (wrote < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return true;  // a closed or broken standard error: the lines are lost
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    progress = SteadyClock::now();
  }
  return true;
}

void RequestLog::write_batches() {
  std::string batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (pending_.empty()) {
      if (stopping_) return;
      writer_idle_ = true;
      wake_writer_.wait(lock, [&] { return !writer_idle_ || stopping_; });
      writer_idle_ = false;
      if (!stopping_) {
        lock.unlock();
        std::this_thread::sleep_for(kGather);
        lock.lock();
      }
      continue;
    }
    batch.swap(pending_);
    // Lines are dropped only while the queue is full, so every dropped line came after the
    // ones in this batch.
    if (dropped_ > 0) {
      batch += "log: " + std::to_string(dropped_) + " log lines dropped\n";
      dropped_ = 0;
    }
    std::uint64_t taken = queued_;
    lock.unlock();
    bool taken_out = write_out(batch);
    batch.clear();
    lock.lock();
    written_ = taken;
    if (!taken_out) {
      // Stopping, and nobody reads standard error: what is left is given up.
      pending_.clear();
      written_ = queued_;
    }
    if (waiting_ > 0) drained_.notify_all();
    if (!taken_out) return;
  }
}

}  // namespace backend
