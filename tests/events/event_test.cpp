/*
 * Exercises an event type whose handlers pair a receiver address with an operation fixed at
 * compile time, covering identity, return values, refusal of null, list reclamation and threads.
 * The tests share two file-level events, so each test removes what it subscribed; a leftover entry
 * would point at a dead local and distort the next test. A change made during a raise replaces the
 * handler list while the raise keeps walking its snapshot, and the retired list count shows when
 * replaced lists are freed. The last two tests run the same operations from several threads at
 * once.
 */
#include "events/event.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Counter {
  int calls = 0;
  int last = 0;
  void Hit(int value) {
    ++calls;
    last = value;
  }
  void Other(int) {}
  int Peek() const { return calls; }
};

// Another base in front, so a Counter inside sits at a different address than the object.
struct Padding {
  long padding = 0;
};
// The order of the bases matters: Padding comes first and is not empty, so converting a Widget
// pointer to a Counter pointer changes the address.
struct Widget : Padding, Counter {};

int free_calls = 0;
void free_hit(int) { ++free_calls; }
void other_free_hit(int) {}

// At namespace scope so that the local structs in the tests, which cannot capture a test's
// variables, can change the event from inside a handler.
Event<void(int)> numbers;
Event<int()> peeks;

TEST(EventTest, HandlerIdentityIsTheReceiverAndTheOperation) {
  using E = Event<void(int)>;
  Counter a;
  Counter b;
  EXPECT_EQ(E::Bind<&Counter::Hit>(&a), E::Bind<&Counter::Hit>(&a));
  EXPECT_NE(E::Bind<&Counter::Hit>(&a), E::Bind<&Counter::Hit>(&b));
  EXPECT_NE(E::Bind<&Counter::Hit>(&a), E::Bind<&Counter::Other>(&a));
  EXPECT_EQ(E::Bind<&free_hit>(), E::Bind<&free_hit>());
  EXPECT_NE(E::Bind<&free_hit>(), E::Bind<&other_free_hit>());
}

TEST(EventTest, IdentityDoesNotDependOnThePointerTypeHeld) {
  Widget widget;
  Counter* as_counter = &widget;
  ASSERT_NE(static_cast<void*>(as_counter), static_cast<void*>(&widget));
  EXPECT_EQ(Event<void(int)>::Bind<&Counter::Hit>(&widget),
            Event<void(int)>::Bind<&Counter::Hit>(as_counter));

  // Subscribed through the derived pointer and removed through the base one: if the unconverted
  // Widget address were stored, the removal would find no match.
  numbers.Subscribe<&Counter::Hit>(&widget);
  numbers.Raise(3);
  EXPECT_EQ(widget.calls, 1);
  EXPECT_EQ(widget.last, 3);
  numbers.Unsubscribe<&Counter::Hit>(as_counter);
  EXPECT_TRUE(numbers.Handlers().empty());
}

TEST(EventTest, FreeFunctionsSubscribeAndUnsubscribe) {
  // The counter is global, so it is reset for runs that repeat the tests in one process.
  free_calls = 0;
  numbers.Subscribe<&free_hit>();
  numbers.Subscribe<&other_free_hit>();
  numbers.Raise(1);
  numbers.Unsubscribe<&free_hit>();
  numbers.Raise(1);
  EXPECT_EQ(free_calls, 1);
  EXPECT_EQ(numbers.Handlers().size(), 1u);
  numbers.Unsubscribe<&other_free_hit>();
  EXPECT_TRUE(numbers.Handlers().empty());
}

TEST(EventTest, QueryYieldsNothingWhenEmptyAndTheLastValueOtherwise) {
  EXPECT_EQ(peeks.Raise(), std::nullopt);
  const Counter two{2, 0};
  const Counter five{5, 0};
  peeks.Subscribe<&Counter::Peek>(&five);  // a const operation on a const object
  peeks.Subscribe<&Counter::Peek>(&two);
  // Handlers run in subscription order, so the 5 from the first is replaced by the 2 from the
  // second; once that one is removed, 5 is the last value again.
  EXPECT_EQ(peeks.Raise(), 2);
  peeks.Unsubscribe<&Counter::Peek>(&two);
  EXPECT_EQ(peeks.Raise(), 5);
  peeks.Unsubscribe<&Counter::Peek>(&five);
  EXPECT_EQ(peeks.Raise(), std::nullopt);
}

TEST(EventTest, BindingANullReceiverIsRefusedAndChangesNothing) {
  Counter* missing = nullptr;
  EXPECT_THROW(numbers.Subscribe<&Counter::Hit>(missing), std::invalid_argument);
  EXPECT_TRUE(numbers.Handlers().empty());
}

TEST(EventTest, ReplacedListsWaitForTheOutermostRaiseThenGo) {
  Counter a;
  Counter b;
  numbers.Subscribe<&Counter::Hit>(&a);
  // A repeated subscription adds a second entry instead of merging, which is why the test ends by
  // unsubscribing this receiver twice.
  numbers.Subscribe<&Counter::Hit>(&a);
  // The first raise that finds something retired frees it and marks this as the raising thread.
  numbers.Raise(0);
  EXPECT_EQ(events::detail::retired_list_count(), 0u);
  numbers.Subscribe<&Counter::Hit>(&a);
  numbers.Unsubscribe<&Counter::Hit>(&a);
  EXPECT_EQ(events::detail::retired_list_count(), 0u)
      << "the raising thread's changes free what they replace";

  std::size_t retired_inside = 0;
  struct Changer {
    Counter* b;
    std::size_t* retired_inside;
    // Runs inside the raise, so Subscribe has to replace a list that is still being walked; the
    // count is read before that raise returns.
    void During(int) {
      numbers.Subscribe<&Counter::Hit>(b);
      *retired_inside = events::detail::retired_list_count();
    }
  } changer{&b, &retired_inside};
  numbers.Subscribe<&Changer::During>(&changer);
  numbers.Raise(1);
  EXPECT_GE(retired_inside, 1u) << "the raising snapshot must outlive the change made inside it";
  EXPECT_EQ(events::detail::retired_list_count(), 0u);
  // This receiver was added after the raise took its snapshot, so that raise does not reach it.
  EXPECT_EQ(b.calls, 0);

  numbers.Unsubscribe<&Changer::During>(&changer);
  numbers.Unsubscribe<&Counter::Hit>(&a);
  numbers.Unsubscribe<&Counter::Hit>(&a);
  numbers.Unsubscribe<&Counter::Hit>(&b);
  EXPECT_TRUE(numbers.Handlers().empty());
}

TEST(EventTest, AFailedRaiseStillGivesItsSnapshotBack) {
  struct Thrower {
    void Fail(int) {
      // Removing itself first replaces the list in the middle of the raise, so there is a retired
      // list to free when the exception unwinds.
      numbers.Unsubscribe<&Thrower::Fail>(this);
      throw std::runtime_error("fail");
    }
  } thrower;
  numbers.Subscribe<&Thrower::Fail>(&thrower);
  EXPECT_THROW(numbers.Raise(1), std::runtime_error);
  // A raise depth left behind by the exception would keep every later list alive.
  EXPECT_EQ(events::detail::retired_list_count(), 0u);
  Counter a;
  numbers.Subscribe<&Counter::Hit>(&a);
  numbers.Unsubscribe<&Counter::Hit>(&a);
  EXPECT_EQ(events::detail::retired_list_count(), 0u);
  EXPECT_TRUE(numbers.Handlers().empty());
}

TEST(EventTest, ConcurrentChangesNeverLoseOneAnother) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 150;
  // Sized once and never resized, because the handlers hold the addresses of these elements.
  std::vector<std::vector<Counter>> receivers(kThreads, std::vector<Counter>(kPerThread));
  Counter resident;
  numbers.Subscribe<&Counter::Hit>(&resident);

  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value since the loop changes it while threads run; the references
    // stay valid because all threads are joined before the locals go away.
    threads.emplace_back([&, t] {
      std::vector<Counter>& mine = receivers[t];
      std::mt19937 random(static_cast<unsigned>(t + 1));
      for (Counter& c : mine) numbers.Subscribe<&Counter::Hit>(&c);
      // Every second receiver twice, then one of its two entries removed again.
      for (int i = 0; i < kPerThread; i += 2) numbers.Subscribe<&Counter::Hit>(&mine[i]);
      // The even indices 0 to 148, shuffled with a seed fixed per thread, so removals reach
      // entries in mixed positions.
      std::vector<int> order(kPerThread / 2);
      for (int i = 0; i < kPerThread / 2; ++i) order[i] = 2 * i;
      std::shuffle(order.begin(), order.end(), random);
      for (int i : order) numbers.Unsubscribe<&Counter::Hit>(&mine[i]);
      // Every third receiver leaves altogether.
      for (int i = 0; i < kPerThread; i += 3) {
        numbers.Unsubscribe<&Counter::Hit>(&mine[i]);
        // An even receiver is already down to one entry here: for i = 6 the call before removes
        // it, and this one must find nothing and leave the list alone.
        if (i % 2 == 0) numbers.Unsubscribe<&Counter::Hit>(&mine[i]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  // In each thread 150 - 50 = 100 receivers remain with one entry, so with the resident 801
  // entries are expected. Counting per address catches lost removals as well as lost additions.
  std::map<const void*, int> expected_entries;
  for (const auto& mine : receivers) {
    for (int i = 0; i < kPerThread; ++i) {
      if (i % 3 != 0) expected_entries[&mine[i]] = 1;
    }
  }
  expected_entries[&resident] = 1;
  std::map<const void*, int> entries;
  for (const auto& handler : numbers.Handlers()) ++entries[handler.erased.receiver];
  EXPECT_EQ(entries, expected_entries);
  // Each thread's survivors keep their subscription order: the duplicates removed were the
  // later entries.
  for (const auto& mine : receivers) {
    std::vector<const void*> order;
    for (const auto& handler : numbers.Handlers()) {
      const auto* receiver = static_cast<const Counter*>(handler.erased.receiver);
      const std::less<const Counter*> before;
      // Keeps addresses inside this thread's array, leaving out the resident and other threads'
      // receivers. std::less is needed because the built-in comparison of pointers into different
      // arrays has no guaranteed order.
      if (!before(receiver, mine.data()) && before(receiver, mine.data() + mine.size()))
        order.push_back(receiver);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), std::less<const void*>()));
  }

  numbers.Raise(9);
  for (const auto& mine : receivers) {
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(mine[i].calls, i % 3 != 0 ? 1 : 0);
  }

  // Covers the multiples of three too, which are already gone; those calls must change nothing.
  for (auto& mine : receivers) {
    for (Counter& c : mine) numbers.Unsubscribe<&Counter::Hit>(&c);
  }
  numbers.Unsubscribe<&Counter::Hit>(&resident);
  EXPECT_TRUE(numbers.Handlers().empty());
  EXPECT_EQ(events::detail::retired_list_count(), 0u);
}

TEST(EventTest, RaisingWhileOtherThreadsChangeTheList) {
  // Workers churn their own handlers while this thread keeps raising; the resident handler is
  // called exactly once per raise and freed lists are never read (the sanitizers watch).
  constexpr int kWorkers = 4;
  constexpr int kRounds = 400;
  Counter resident;
  numbers.Subscribe<&Counter::Hit>(&resident);
  std::vector<Counter> churners(kWorkers);
  std::atomic<int> running{kWorkers};
  std::vector<std::thread> workers;
  workers.reserve(kWorkers);
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int round = 0; round < kRounds; ++round) {
        numbers.Subscribe<&Counter::Hit>(&churners[w]);
        numbers.Unsubscribe<&Counter::Hit>(&churners[w]);
      }
      running.fetch_sub(1);
    });
  }
  int raises = 0;
  // The second condition forces at least one raise even if the workers finish before this thread
  // first looks.
  while (running.load() > 0 || raises == 0) {
    numbers.Raise(raises);
    ++raises;
  }
  for (std::thread& worker : workers) worker.join();

  EXPECT_EQ(resident.calls, raises);
  EXPECT_EQ(numbers.Handlers().size(), 1u);
  numbers.Unsubscribe<&Counter::Hit>(&resident);
  EXPECT_TRUE(numbers.Handlers().empty());
  // Workers may replace lists after the last raise has finished, so this also requires that such
  // lists are freed without another raise.
  EXPECT_EQ(events::detail::retired_list_count(), 0u);
}

}  // namespace
