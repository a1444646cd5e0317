// How much of a 60 Hz frame (16.7 ms) the engine itself takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/engine.hpp"
#include "platform/call_table.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/services.hpp"

namespace {

// The load for these benchmarks: a small update each frame, plus a tick that can come from a call
// by name or from a routine.
class Spinner : public platform::Component {
 public:
  // The table is a function-local static, built on the first call and shared by every Spinner.
  const platform::CallTable& calls() const override {
    static const platform::CallTable table = platform::CallTable::of<Spinner>({{"Tick", &Spinner::Tick}});
    return table;
  }
  void on_update() override { angle_ += platform::time().delta_time(); }
  void Tick() { ++ticks_; }
  // Never finishes: each resumption adds one tick and suspends again.
  platform::Routine Loop() {
    for (;;) {
      ++ticks_;
      co_await platform::next_frame();
    }
  }

 private:
  float angle_ = 0.0F;
  int ticks_ = 0;
};

// Objects of three levels, one component per node, like a menu of panels with buttons.
void build_tree(platform::Object& root) {
  // One root, three panels and three buttons make 7 Spinners per tree, so the 1000-object case
  // updates 7000 components.
  root.add<Spinner>();
  for (int panel = 0; panel < 3; ++panel) {
    platform::Object& node = root.add_child("panel");
    node.add<Spinner>();
    node.add_child("button").add<Spinner>();
  }
}

void UpdateFrame(benchmark::State& state) {
  engine::Engine engine;
  const auto objects = state.range(0);
  for (int64_t i = 0; i < objects; ++i) engine.objects().instantiate(build_tree, {}, nullptr);
  // One untimed step keeps the cost of the first frame after instantiation out of the figure.
  engine.step(0.016F);
  for (auto _ : state) engine.step(0.016F);
  state.counters["components"] = static_cast<double>(engine.objects().live_component_count());
}
BENCHMARK(UpdateFrame)->Arg(10)->Arg(100)->Arg(1000);

void InstantiateAndDestroy(benchmark::State& state) {
  engine::Engine engine;
  for (auto _ : state) {
    platform::Object& made = engine.objects().instantiate(build_tree, {1, 2, 0}, nullptr);
    engine.objects().destroy(made);
    // Timed with the rest, so the figure covers a frame as well as the building and destroying.
    engine.step(0.016F);
  }
}
BENCHMARK(InstantiateAndDestroy);

void DelayedCallsAndRoutines(benchmark::State& state) {
  engine::Engine engine;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < 100; ++i) {
    auto& object =
        engine.objects().instantiate([](platform::Object& root) { root.add<Spinner>(); }, {}, nullptr);
    auto* spinner = object.get<Spinner>();
    // Started once, before timing, whereas the calls by name are queued afresh in each iteration.
    engine.clock().start_routine(*spinner, spinner->Loop());
    spinners.push_back(spinner);
  }
  for (auto _ : state) {
    // The name must match the entry in Spinner's call table.
    for (Spinner* spinner : spinners) engine.clock().invoke(*spinner, "Tick", 0.0F);
    engine.step(0.016F);
  }
}
BENCHMARK(DelayedCallsAndRoutines);

}  // namespace

BENCHMARK_MAIN();
