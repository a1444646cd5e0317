// A reader-writer lock for data read on every request and written rarely: each reading
// thread takes only a lock of its own (one per cache line), so readers on different cores
// never contend for one line; a writer takes them all. Meets the SharedMutex requirements,
// so std::shared_lock and std::unique_lock work with it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <shared_mutex>

namespace backend::ranks {

class ReadMostlyLock {
 public:
  void lock() {
    for (Slot& slot : slots_) slot.mutex.lock();
  }
  void unlock() {
    for (Slot& slot : slots_) slot.mutex.unlock();
  }
  bool try_lock() {
    for (std::size_t i = 0; i < kSlots; ++i) {
      if (!slots_[i].mutex.try_lock()) {
        while (i > 0) slots_[--i].mutex.unlock();
        return false;
      }
    }
    return true;
  }
  void lock_shared() { slots_[own_slot()].mutex.lock_shared(); }
  void unlock_shared() { slots_[own_slot()].mutex.unlock_shared(); }
  bool try_lock_shared() { return slots_[own_slot()].mutex.try_lock_shared(); }

 private:
  // About the request threads of a server; more would only lengthen a writer's round.
  static constexpr std::size_t kSlots = 8;

  struct alignas(64) Slot {
    std::shared_mutex mutex;
  };

  // Threads take slots in the order they first read, so up to kSlots threads have one each.
  static std::size_t own_slot() {
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t slot = next.fetch_add(1, std::memory_order_relaxed) % kSlots;
    return slot;
  }

  std::array<Slot, kSlots> slots_;
};

}  // namespace backend::ranks
