#include "events/event.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/log.hpp"
#include "platform/services.hpp"

// Why freeing a replaced list is safe.
//
// A list is read by raises and by changes (which copy it to build the next one). Raises happen
// only on the main thread; changes may come from any thread.
//
// - Raises: a raise holds its snapshot from its load until its RaiseScope ends, and every raise
//   runs on the main thread. Lists are freed only by that thread (the one whose raise_state says
//   it raises) and only while its raise depth is 0, so at that moment no raise anywhere holds a
//   list.
// - Changes: every change counts itself in changes_in_flight (read-modify-writes are fine here,
//   changes are rare) before it loads the head, and stops counting after it is done with what it
//   loaded. A list is pushed on retired_lists only after it was replaced in its head. The freer
//   first takes the whole retired stack, then reads the count; everything below is seq_cst, so
//   if a change could still hold a taken list, its increment precedes the head load that found
//   the list, which precedes the replacement, the push, the take and the read of the count: the
//   freer sees a non-zero count and puts the batch back. A count of zero means every change that
//   ever saw a taken list has finished, and no later change can find it, since heads never point
//   to a retired list again. Because a list is not freed while a change that loaded it runs, the
//   change's compare-and-swap cannot be fooled by a recycled address either.
//
// Retired lists therefore wait until the outermost raise ends or a change is made on the main
// thread outside any raise, whichever comes first; what is still waiting at exit is freed by a
// static destructor.

namespace events::detail {

constinit std::atomic<HandlerList*> retired_lists{nullptr};

namespace {

constinit std::atomic<int> changes_in_flight{0};

// Room for `size` handlers and the null one that ends them, all null to start with.
HandlerList* allocate(std::size_t size) {
  void* memory = ::operator new(sizeof(HandlerList) + (size + 1) * sizeof(ErasedHandler));
  auto* list = new (memory) HandlerList{nullptr, size};
  std::uninitialized_value_construct_n(const_cast<ErasedHandler*>(list->begin()), size + 1);
  return list;
}

ErasedHandler* items(HandlerList* list) noexcept { return const_cast<ErasedHandler*>(list->begin()); }

void deallocate(HandlerList* list) noexcept { ::operator delete(list); }

void free_chain(HandlerList* list) noexcept {
  while (list != nullptr) {
    HandlerList* next = list->next_retired;
    deallocate(list);
    list = next;
  }
}

void push_retired(HandlerList* first, HandlerList* last) noexcept {
  HandlerList* top = retired_lists.load(std::memory_order_seq_cst);
  do {
    last->next_retired = top;
  } while (!retired_lists.compare_exchange_weak(top, first, std::memory_order_seq_cst));
}

void reclaim_if_main_thread_idle() noexcept {
  if (raise_state.raises_here && raise_state.depth == 0) reclaim();
}

// Counts a change in flight for as long as it may read a list it loaded.
class ChangeScope {
 public:
  ChangeScope() noexcept { changes_in_flight.fetch_add(1, std::memory_order_seq_cst); }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;
  ~ChangeScope() { changes_in_flight.fetch_sub(1, std::memory_order_seq_cst); }
};

// Frees what is still retired at exit; by then no raise or change runs.
struct RetiredListsAtExit {
  RetiredListsAtExit() = default;
  RetiredListsAtExit(const RetiredListsAtExit&) = delete;
  RetiredListsAtExit& operator=(const RetiredListsAtExit&) = delete;
  ~RetiredListsAtExit() { free_chain(retired_lists.exchange(nullptr)); }
};
RetiredListsAtExit retired_lists_at_exit;

#ifndef NDEBUG
// Debug builds check the main-thread contract the freeing relies on.
std::atomic<std::thread::id> raising_thread{};

[[noreturn]] void contract_broken(const char* what) noexcept {
  platform::log().error(what);
  std::abort();
}
#endif

}  // namespace

HandlerSlot::~HandlerSlot() {
  // Static destruction: no raise is running, so the installed list can go at once.
  if (HandlerList* list = head_.exchange(nullptr)) deallocate(list);
}

template <class Build>
void HandlerSlot::change(Build build) {
  {
    ChangeScope scope;
    HandlerList* current = head_.load(std::memory_order_seq_cst);
    for (;;) {
      // `build` returns `current` itself when there is nothing to change.
      HandlerList* next = build(current);
      if (next == current) break;
      if (head_.compare_exchange_weak(current, next, std::memory_order_seq_cst)) {
        if (current != nullptr) push_retired(current, current);
        break;
      }
      // Never published, so nobody else can hold it.
      if (next != nullptr) deallocate(next);
    }
  }
  reclaim_if_main_thread_idle();
}

void HandlerSlot::add(ErasedHandler handler) {
  if (handler.thunk == nullptr) throw std::invalid_argument("event handler without an operation");
  change([handler](const HandlerList* current) {
    const std::size_t size = current == nullptr ? 0 : current->size;
    HandlerList* next = allocate(size + 1);
    if (current != nullptr) std::copy(current->begin(), current->end(), items(next));
    items(next)[size] = handler;
    return next;
  });
}

void HandlerSlot::remove(ErasedHandler handler) {
  change([handler](HandlerList* current) -> HandlerList* {
    if (current == nullptr) return current;
    const ErasedHandler* last_equal = nullptr;
    for (const ErasedHandler& h : *current) {
      if (h == handler) last_equal = &h;
    }
    if (last_equal == nullptr) return current;
    if (current->size == 1) return nullptr;
    HandlerList* next = allocate(current->size - 1);
    ErasedHandler* out = std::copy(current->begin(), last_equal, items(next));
    std::copy(last_equal + 1, current->end(), out);
    return next;
  });
}

std::vector<ErasedHandler> HandlerSlot::snapshot() const {
  ChangeScope scope;
  const HandlerList* current = head_.load(std::memory_order_seq_cst);
  if (current == nullptr) return {};
  return std::vector<ErasedHandler>(current->begin(), current->end());
}

void reclaim() noexcept {
  raise_state.raises_here = true;
  if (changes_in_flight.load(std::memory_order_seq_cst) != 0) return;
  HandlerList* batch = retired_lists.exchange(nullptr, std::memory_order_seq_cst);
  if (batch == nullptr) return;
#ifndef NDEBUG
  const std::thread::id raiser = raising_thread.load();
  if (raiser != std::thread::id{} && raiser != std::this_thread::get_id()) {
    contract_broken("events: a list was freed while another thread raised; raise on the main thread only");
  }
#endif
  if (changes_in_flight.load(std::memory_order_seq_cst) != 0) {
    HandlerList* last = batch;
    while (last->next_retired != nullptr) last = last->next_retired;
    push_retired(batch, last);
    return;
  }
  free_chain(batch);
}

std::size_t retired_list_count() noexcept {
  std::size_t count = 0;
  for (const HandlerList* list = retired_lists.load(); list != nullptr; list = list->next_retired) ++count;
  return count;
}

#ifndef NDEBUG
void enter_outermost_raise() noexcept {
  std::thread::id idle{};
  if (!raising_thread.compare_exchange_strong(idle, std::this_thread::get_id())) {
    contract_broken("events: two threads raised at once; raise on the main thread only");
  }
}

void leave_outermost_raise() noexcept { raising_thread.store(std::thread::id{}); }
#endif

}  // namespace events::detail
