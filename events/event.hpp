// One publish/subscribe event: an immutable handler list swapped whole by lock-free changes and
// raised from a snapshot. EventBroker holds one per named event; game code reaches them through
// the broker, tests and benchmarks also use it directly.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace events::detail {

// A handler with its thunk's type erased, so the list machinery is one non-template piece of
// code. The thunk is cast back to its real type only by the Event that made it.
using ErasedThunk = void (*)();

struct ErasedHandler {
  void* receiver = nullptr;
  ErasedThunk thunk = nullptr;

  bool operator==(const ErasedHandler&) const = default;
};

// Header of an immutable handler array; the handlers follow it in the same allocation, ended by
// one with a null thunk, so a raise walks the array without reading the size.
struct HandlerList {
  HandlerList* next_retired = nullptr;
  std::size_t size = 0;

  const ErasedHandler* begin() const noexcept {
    return reinterpret_cast<const ErasedHandler*>(reinterpret_cast<const std::byte*>(this) +
                                                  sizeof(HandlerList));
  }
  const ErasedHandler* end() const noexcept { return begin() + size; }
};
static_assert(sizeof(HandlerList) % alignof(ErasedHandler) == 0);

// The atomic head of one event's list and the compare-and-swap changes on it. Empty is null.
class HandlerSlot {
 public:
  constexpr HandlerSlot() noexcept = default;
  HandlerSlot(const HandlerSlot&) = delete;
  HandlerSlot& operator=(const HandlerSlot&) = delete;
  ~HandlerSlot();

  // Refuses a handler without an operation (std::invalid_argument).
  void add(ErasedHandler handler);
  // Removes the last entry equal to `handler`; does nothing when there is none.
  void remove(ErasedHandler handler);
  // A copy of the current list, safe from any thread.
  std::vector<ErasedHandler> snapshot() const;

  // For raising only: the list stays valid until the raising thread's outermost raise ends.
  const HandlerList* load_for_raise() const noexcept { return head_.load(std::memory_order_acquire); }

 private:
  template <class Build>
  void change(Build build);

  std::atomic<HandlerList*> head_{nullptr};
};

// Per-thread raise bookkeeping; plain memory, so a raise pays no atomic read-modify-write.
struct RaiseState {
  int depth = 0;
  // Set by the first reclaim at the end of a raise: this is the main thread, the only one that
  // may free lists, so from then on its changes outside a raise free what they replace at once.
  bool raises_here = false;
};
inline constinit thread_local RaiseState raise_state{};

// Replaced lists waiting until no raise can still be reading them.
extern constinit std::atomic<HandlerList*> retired_lists;

// Frees retired lists that nothing can still read; called by the raising thread at depth 0.
void reclaim() noexcept;
// How many replaced lists wait to be freed. For tests; call from the raising thread.
std::size_t retired_list_count() noexcept;

#ifndef NDEBUG
void enter_outermost_raise() noexcept;
void leave_outermost_raise() noexcept;
#endif

// Marks a raise in progress on this thread for as long as it holds a snapshot, exceptions
// included; the outermost one gives retired lists back when it ends. The depth is restored from
// a register rather than decremented, so back-to-back raises do not queue on their own stores.
class RaiseScope {
 public:
  RaiseScope() noexcept : outer_depth_(raise_state.depth) {
#ifndef NDEBUG
    if (outer_depth_ == 0) enter_outermost_raise();
#endif
    raise_state.depth = outer_depth_ + 1;
  }
  RaiseScope(const RaiseScope&) = delete;
  RaiseScope& operator=(const RaiseScope&) = delete;
  ~RaiseScope() {
    raise_state.depth = outer_depth_;
#ifndef NDEBUG
    if (outer_depth_ == 0) leave_outermost_raise();
#endif
    if (outer_depth_ == 0 && retired_lists.load(std::memory_order_relaxed) != nullptr) [[unlikely]] {
      reclaim();
    }
  }

 private:
  int outer_depth_;
};

template <class MemberPointer>
struct MemberClass;
template <class T, class C>
struct MemberClass<T C::*> {
  using type = C;
};

}  // namespace events::detail

template <class Signature>
class Event;

// Handlers are (receiver, operation) pairs known at compile time:
//   event.Subscribe<&Card::SetupCard>(this);   event.Unsubscribe<&Card::SetupCard>(this);
//   event.Subscribe<&free_function>();
// A notification returns nothing; a query (non-void R) runs every handler and yields the last
// one's value, or nothing when the list is empty.
template <class R, class... Args>
class Event<R(Args...)> {
  static_assert((!std::is_rvalue_reference_v<Args> && ...),
                "every handler receives the same arguments, so none may take them by rvalue reference");

 public:
  using Thunk = R (*)(void*, Args...);

  // Equal when receiver and operation are the same: a freshly bound handler equals an earlier one.
  struct Handler {
    events::detail::ErasedHandler erased;

    bool operator==(const Handler&) const = default;
  };

  constexpr Event() noexcept = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // The identity is the object as the operation's own class plus the operation, so it does not
  // depend on the pointer type the caller happens to hold.
  template <auto Method, class Receiver>
  requires std::is_member_function_pointer_v<decltype(Method)> &&
      std::is_invocable_r_v<R, decltype(Method), Receiver*, Args...>
  static Handler Bind(Receiver* receiver) {
    using Owner = typename events::detail::MemberClass<decltype(Method)>::type;
    if (receiver == nullptr) throw std::invalid_argument("event handler bound to a null receiver");
    const Owner* owner = receiver;
    return make(const_cast<Owner*>(owner), &member_thunk<Method, Owner>);
  }

  template <auto Function>
  requires(!std::is_member_pointer_v<decltype(Function)>) &&
      std::is_invocable_r_v<R, decltype(Function), Args...> static Handler Bind() {
    return make(nullptr, &function_thunk<Function>);
  }

  template <auto Method, class Receiver>
  void Subscribe(Receiver* receiver) {
    Subscribe(Bind<Method>(receiver));
  }
  template <auto Function>
  void Subscribe() {
    Subscribe(Bind<Function>());
  }
  void Subscribe(Handler handler) { slot_.add(handler.erased); }

  template <auto Method, class Receiver>
  void Unsubscribe(Receiver* receiver) {
    Unsubscribe(Bind<Method>(receiver));
  }
  template <auto Function>
  void Unsubscribe() {
    Unsubscribe(Bind<Function>());
  }
  void Unsubscribe(Handler handler) { slot_.remove(handler.erased); }

  // Calls every handler of the current list in subscription order. Main thread only.
  auto Raise(Args... args) const {
    const events::detail::HandlerList* list = slot_.load_for_raise();
    if constexpr (std::is_void_v<R>) {
      if (list == nullptr) return;
      events::detail::RaiseScope scope;
      // The list never changes, so the next handler is read before the call: the jump target
      // is ready when the call returns instead of waiting on a load after it.
      const events::detail::ErasedHandler* h = list->begin();
      for (events::detail::ErasedHandler current = *h; current.thunk != nullptr;) {
        const events::detail::ErasedHandler next = *++h;
        to_thunk(current)(current.receiver, args...);
        current = next;
      }
    } else {
      if (list == nullptr) return std::optional<R>();
      events::detail::RaiseScope scope;
      const events::detail::ErasedHandler* h = list->begin();
      for (; h[1].thunk != nullptr; ++h) to_thunk (*h)(h->receiver, args...);
      return std::optional<R>(to_thunk(*h)(h->receiver, args...));
    }
  }

  // The current list in subscription order.
  std::vector<Handler> Handlers() const {
    std::vector<Handler> handlers;
    for (const events::detail::ErasedHandler& h : slot_.snapshot()) handlers.push_back(Handler{h});
    return handlers;
  }

 private:
  static Handler make(void* receiver, Thunk thunk) {
    return Handler{{receiver, reinterpret_cast<events::detail::ErasedThunk>(thunk)}};
  }
  static Thunk to_thunk(const events::detail::ErasedHandler& h) noexcept {
    return reinterpret_cast<Thunk>(h.thunk);
  }

  // One thunk per operation: its address is the operation's half of a handler's identity.
  // Flattened so the operation's body is the thunk itself: one indirect call per handler.
  template <auto Method, class Owner>
  [[gnu::flatten]] static R member_thunk(void* receiver, Args... args) {
    if constexpr (std::is_void_v<R>) {
      std::invoke(Method, static_cast<Owner*>(receiver), args...);
    } else {
      return std::invoke(Method, static_cast<Owner*>(receiver), args...);
    }
  }
  template <auto Function>
  [[gnu::flatten]] static R function_thunk(void*, Args... args) {
    if constexpr (std::is_void_v<R>) {
      std::invoke(Function, args...);
    } else {
      return std::invoke(Function, args...);
    }
  }

  events::detail::HandlerSlot slot_;
};
