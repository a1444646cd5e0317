#include "backend/request_log.hpp"

#include <chrono>
#include <cstdio>
#include <string>

namespace backend {
namespace {

// Past this much unwritten text a caller waits for the writer, as it waited for its own write
// before: a stalled standard error must not grow the queue without end.
constexpr std::size_t kMostPending = 4 << 20;

// A woken writer lets lines gather this long before it takes them, so a busy server makes a
// few large writes, and its request threads rarely have to wake the writer.
constexpr auto kGather = std::chrono::microseconds(500);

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
    std::unique_lock lock(mutex_);
    if (pending_.size() >= kMostPending) {
      ++waiting_;
      drained_.wait(lock, [&] { return pending_.size() < kMostPending; });
      --waiting_;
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
  drained_.wait(lock, [&] { return written_ >= target; });
  --waiting_;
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
    std::uint64_t taken = queued_;
    lock.unlock();
    // Standard error is unbuffered: the whole batch goes out in one write where it can.
    std::fwrite(batch.data(), 1, batch.size(), stderr);
    batch.clear();
    lock.lock();
    written_ = taken;
    if (waiting_ > 0) drained_.notify_all();
  }
}

}  // namespace backend
