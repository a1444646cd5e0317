// Raise cost of the broker against a plain std::function loop and Boost.Signals2, with 1, 4 and
// 16 handlers, plus the cost of a subscribe/unsubscribe pair. Run from a Release build.
#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>
#include <functional>
#include <vector>

#include "events/event_broker.hpp"

namespace {

// Trivial work the optimiser cannot drop: the sum is read after the timed loop.
struct Scorer {
  long total = 0;
  void Add(int number) { total += number; }
};

void consume(const std::vector<Scorer>& scorers) {
  for (const Scorer& scorer : scorers) benchmark::DoNotOptimize(scorer.total);
}

void BM_BrokerRaise(benchmark::State& state) {
  std::vector<Scorer> scorers(static_cast<std::size_t>(state.range(0)));
  for (Scorer& scorer : scorers) EventBroker::ScoreSet.Subscribe<&Scorer::Add>(&scorer);
  int number = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number);
    EventBroker::CallScoreSet(number);
  }
  consume(scorers);
  for (Scorer& scorer : scorers) EventBroker::ScoreSet.Unsubscribe<&Scorer::Add>(&scorer);
}

void BM_FunctionVectorRaise(benchmark::State& state) {
  std::vector<Scorer> scorers(static_cast<std::size_t>(state.range(0)));
  std::vector<std::function<void(int)>> handlers;
  for (Scorer& scorer : scorers) handlers.emplace_back([&scorer](int number) { scorer.Add(number); });
  benchmark::DoNotOptimize(handlers.data());
  int number = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number);
    for (const auto& handler : handlers) handler(number);
    benchmark::ClobberMemory();
  }
  consume(scorers);
}

void BM_Signals2Raise(benchmark::State& state) {
  std::vector<Scorer> scorers(static_cast<std::size_t>(state.range(0)));
  boost::signals2::signal<void(int)> signal;
  for (Scorer& scorer : scorers) signal.connect([&scorer](int number) { scorer.Add(number); });
  int number = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number);
    signal(number);
  }
  consume(scorers);
}

// The pair a component makes over its life, on a list already holding 4 other handlers.
void BM_BrokerSubscribeUnsubscribe(benchmark::State& state) {
  std::vector<Scorer> others(4);
  for (Scorer& other : others) EventBroker::ScoreSet.Subscribe<&Scorer::Add>(&other);
  EventBroker::CallScoreSet(0);  // as in the game, the changing thread is the raising one
  Scorer scorer;
  for (auto _ : state) {
    EventBroker::ScoreSet.Subscribe<&Scorer::Add>(&scorer);
    EventBroker::ScoreSet.Unsubscribe<&Scorer::Add>(&scorer);
  }
  for (Scorer& other : others) EventBroker::ScoreSet.Unsubscribe<&Scorer::Add>(&other);
}

void BM_Signals2ConnectDisconnect(benchmark::State& state) {
  std::vector<Scorer> others(4);
  boost::signals2::signal<void(int)> signal;
  for (Scorer& other : others) signal.connect([&other](int number) { other.Add(number); });
  Scorer scorer;
  for (auto _ : state) {
    boost::signals2::connection connection = signal.connect([&scorer](int number) { scorer.Add(number); });
    connection.disconnect();
  }
  // Signals2 sweeps disconnected slots lazily, on later raises and connects.
  signal(0);
}

BENCHMARK(BM_BrokerRaise)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_FunctionVectorRaise)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_Signals2Raise)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_BrokerSubscribeUnsubscribe);
BENCHMARK(BM_Signals2ConnectDisconnect);

}  // namespace

BENCHMARK_MAIN();
