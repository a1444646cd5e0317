/*
 * Collects callables under a mutex and runs them in batches on the thread that calls drain, in the
 * order they were posted.
 */
#include "engine/main_thread_queue.hpp"

#include <exception>
#include <string>
#include <utility>

#include "platform/log.hpp"

namespace engine {

void MainThreadQueue::post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
}

std::size_t MainThreadQueue::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // The work runs outside the lock: an item that calls post would otherwise lock the same mutex
    // twice.
    batch.swap(queue_);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& failure) {
      log_.error(std::string("main-thread work failed: ") + failure.what());
    } catch (...) {
      log_.error("main-thread work failed: unknown exception");
    }
  }
  return batch.size();
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace engine
