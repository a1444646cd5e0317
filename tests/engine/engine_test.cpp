// The frame loop: phase order, services, failures in game code, real-time running and
// shutdown.
#include "engine/engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "platform/call_table.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/services.hpp"
#include "tests/engine/recorder.hpp"

namespace engine_test {
namespace {

using ::testing::ElementsAre;

// A recorder with a call by name and a routine, so one object can touch every phase.
class Everything : public Recorder {
 public:
  using Recorder::Recorder;
  const platform::CallTable& calls() const override {
    static const platform::CallTable table =
        platform::CallTable::of<Everything>({{"Delayed", &Everything::Delayed}});
    return table;
  }
  void Delayed() { journal().push_back("delayed call"); }
  // Suspends before it writes anything, so starting it leaves no trace in the journal and its
  // first entry belongs to the next frame.
  platform::Routine Routine() {
    for (;;) {
      co_await platform::next_frame();
      journal().push_back("routine");
    }
  }
};

TEST(EngineTest, FramePhasesRunInTheirDocumentedOrder) {
  Journal journal;
  engine::Engine engine;
  engine.register_scene(0, [&](engine::SceneBuilder&) { journal.push_back("scene 0 built"); });
  engine.add_frame_start_hook([&] { journal.push_back("frame start"); });
  engine.add_system([&](float dt) { journal.push_back("system " + std::to_string(dt).substr(0, 4)); });
  engine.add_frame_end_hook([&] { journal.push_back("frame end"); });
  // This hook reads the dirty flag at the end of the frame. "saved" proves that the preference
  // changed during update was written before the frame end hooks ran.
  engine.add_frame_end_hook([&] { journal.push_back(engine.preferences().dirty() ? "dirty" : "saved"); });

  platform::Object& actor = engine.objects().instantiate(
      [&](platform::Object& root) {
        // One update hook asks for a destroy, a scene load and a preference change, so the journal
        // shows when each takes effect. The destroy and the load wait until the delayed calls and
        // routines have run. Victim has to exist by then, because the result of find is
        // dereferenced unchecked.
        root.add<Everything>(journal, "actor").on("update", [&](Recorder&) {
          platform::objects().destroy(*platform::objects().find("Victim"));
          platform::scenes().load(0);
          platform::preferences().set_int("touched", 1);
        });
      },
      {}, nullptr);
  engine.objects().instantiate(
      [&](platform::Object& root) {
        root.set_name("Victim");
        root.add<Recorder>(journal, "victim");
      },
      {}, nullptr);
  auto& everything = *actor.get<Everything>();
  platform::time().invoke(everything, "Delayed", 0.0F);
  platform::time().start_routine(everything, everything.Routine());
  platform::main_thread().post([&] { journal.push_back("main-thread work"); });
  // Drops the entries written while the objects were created, so the expected list covers the
  // frame alone.
  journal.clear();

  // Victim is started but gets no update, as the actor destroys it earlier in the same pass. The
  // actor itself goes because loading scene 0 removes the objects that are not kept, and it goes
  // before the new scene is built.
  engine.step(0.25F);
  EXPECT_THAT(journal, ElementsAre("frame start", "main-thread work", "actor.started", "victim.started",
                                   "actor.update", "system 0.25", "delayed call", "routine",
                                   "victim.disabled", "victim.destroyed", "actor.disabled", "actor.destroyed",
                                   "scene 0 built", "frame end", "saved"));
}

TEST(EngineTest, StartedUpdatedSystemsDelayedCallsAndRoutinesInOneFrame) {
  Journal journal;
  engine::Engine engine;
  engine.add_system([&](float) { journal.push_back("system"); });
  engine.objects().instantiate(
      [&](platform::Object& root) {
        // The created hook runs inside instantiate, before any frame. What it schedules still
        // waits for the first frame and comes after the started and update hooks and the systems.
        // The cast holds because the component was added as Everything.
        root.add<Everything>(journal, "a").on("created", [&](Recorder& self) {
          auto& me = static_cast<Everything&>(self);
          platform::time().invoke(me, "Delayed", 0.0F);
          platform::time().start_routine(me, me.Routine());
        });
      },
      {}, nullptr);
  journal.clear();
  engine.step(0.1F);
  EXPECT_THAT(journal, ElementsAre("a.started", "a.update", "system", "delayed call", "routine"));
}

TEST(EngineTest, InstallsItsServicesForItsLifetime) {
  {
    engine::Engine engine;
    const platform::Services& services = platform::services();
    EXPECT_EQ(services.log, &engine.log());
    EXPECT_EQ(services.time, &engine.clock());
    EXPECT_EQ(services.objects, &engine.objects());
    EXPECT_EQ(services.scenes, &engine.scenes());
    EXPECT_EQ(services.preferences, &engine.preferences());
    EXPECT_EQ(services.device, &engine.device());
    EXPECT_EQ(services.input, &engine.input());
    EXPECT_EQ(services.main_thread, &engine.main_thread());
    EXPECT_EQ(services.random, &engine.random());
    EXPECT_EQ(services.backend, nullptr);
    // Only the address is compared, so no real backend is needed. Nothing may be called through
    // this pointer.
    auto* fake_backend = reinterpret_cast<platform::Backend*>(&engine);
    engine.set_backend(fake_backend);
    EXPECT_EQ(platform::services().backend, fake_backend);
    // Setting the backend must not disturb the services installed by the constructor.
    EXPECT_EQ(platform::services().time, &engine.clock());
  }
  // The destructor clears the table again, so code that runs after the engine finds null and not a
  // pointer into a dead engine.
  EXPECT_EQ(platform::services().time, nullptr);
  EXPECT_EQ(platform::services().log, nullptr);
}

TEST(EngineTest, ShutdownRunsTheDestroyHooksOfEveryObjectKeptOrNot) {
  // Declared outside the scope of the engine, because the destroy hooks write to it from the
  // engine's destructor.
  Journal journal;
  {
    engine::Engine engine;
    platform::Object& kept = engine.objects().instantiate(
        [&](platform::Object& root) { root.add<Recorder>(journal, "kept"); }, {}, nullptr);
    // Keeping an object saves it from scene loads only; shutdown destroys it like the others.
    engine.objects().keep_across_loads(kept);
    engine.objects().instantiate(
        [&](platform::Object& root) {
          // Uses a service in the middle of shutdown: the objects have to be destroyed while the
          // services are still installed.
          root.add<Recorder>(journal, "plain").on("destroyed", [](Recorder&) {
            platform::log().info("services still there");
          });
        },
        {}, nullptr);
    journal.clear();
  }
  EXPECT_THAT(journal, ElementsAre("kept.disabled", "kept.destroyed", "plain.disabled", "plain.destroyed"));
}

struct ThrowingHook {
  // The name without its "on_" prefix, in the form throw_in takes; the test puts the prefix back
  // to match the log message.
  const char* hook;
};

class ThrowingHookTest : public ::testing::TestWithParam<ThrowingHook> {};

// Takes the faulty object through all six hooks: creating it runs created and enabled, the frames
// run started and update, switching it off runs disabled, and the destroy is carried out by the
// last step. Whichever hook throws, the rest of the path must go on as usual.
TEST_P(ThrowingHookTest, IsLoggedWithTheObjectNameAndTheFrameGoesOn) {
  const std::string hook = GetParam().hook;
  Journal journal;
  engine::Engine engine;
  platform::Object& faulty = engine.objects().instantiate(
      [&](platform::Object& root) {
        root.set_name("Faulty");
        root.add<Recorder>(journal, "faulty").throw_in(hook);
      },
      {}, nullptr);
  engine.objects().instantiate([&](platform::Object& root) { root.add<Recorder>(journal, "healthy"); }, {},
                               nullptr);
  engine.run_frames(2, 0.1F);
  faulty.set_active(false);
  faulty.set_active(true);
  engine.objects().destroy(faulty);
  engine.step(0.1F);
  EXPECT_TRUE(engine.log().contains(platform::LogLevel::Error,
                                    "on_" + hook + " of component on 'Faulty' failed: boom in " + hook));
  // Two frames from run_frames and one from the last step: the healthy object misses none of them.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "healthy.update"), 3);
  // Holds for every parameter, so an earlier failure neither skips the destroyed hook nor makes it
  // run twice.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "faulty.destroyed"), 1);
}

// The last argument names each case after its hook, so a failure reads as "created" or "update"
// and not as an index. GoogleTest wants these names unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Hooks, ThrowingHookTest,
                         ::testing::Values(ThrowingHook{"created"}, ThrowingHook{"enabled"},
                                           ThrowingHook{"started"}, ThrowingHook{"update"},
                                           ThrowingHook{"disabled"}, ThrowingHook{"destroyed"}),
                         [](const auto& test_case) { return std::string(test_case.param.hook); });

TEST(EngineTest, FailingSystemsHooksAndSceneBuildsAreLogged) {
  engine::Engine engine;
  int systems_after = 0;
  engine.add_system([](float) { throw std::runtime_error("system broke"); });
  // Added after the throwing system, so it counts only if that failure is caught per system and
  // does not end the whole pass.
  engine.add_system([&](float) { ++systems_after; });
  engine.add_frame_end_hook([] { throw std::runtime_error("hook broke"); });
  engine.register_scene(3, [](engine::SceneBuilder& scene) {
    // Added before the throw: a failed build is not rolled back, and what it had made by then
    // stays in the scene.
    scene.add_object("Half");
    throw std::runtime_error("build broke");
  });
  // True although the build throws. The result does not report a failed build; the log does.
  EXPECT_TRUE(engine.load_scene(3));
  engine.step(0.1F);
  EXPECT_EQ(systems_after, 1);
  EXPECT_NE(platform::objects().find("Half"), nullptr);
  for (const char* text : {"system broke", "hook broke", "build of scene 3 failed: build broke"}) {
    EXPECT_TRUE(engine.log().contains(platform::LogLevel::Error, text)) << text;
  }
}

TEST(EngineTest, UncreatableDataFolderFallsBackToMemory) {
  TempDir dir;
  // A regular file stands where the parent folder should be, so creating the data folder fails
  // whatever rights the test runs with.
  std::ofstream(dir / "file") << "x";
  engine::EngineOptions options;
  options.data_dir = dir / "file" / "data";
  engine::Engine engine(options);
  EXPECT_TRUE(engine.log().contains(platform::LogLevel::Error, "cannot create data folder"));
  // An empty path means that the preferences live in memory only. The single error counted below
  // shows that the frame's save then has nothing to complain about.
  EXPECT_TRUE(engine.preferences().path().empty());
  platform::preferences().set_int("a", 1);
  engine.step(0.1F);
  EXPECT_EQ(platform::preferences().get_int("a"), 1);
  EXPECT_EQ(engine.log().count(platform::LogLevel::Error), 1U);
}

TEST(EngineTest, BadFrameDurationIsLoggedAndTreatedAsZero) {
  engine::Engine engine;
  // A negative and an infinite duration each log one error and count as zero, so game time does
  // not move.
  engine.step(-1.0F);
  engine.step(std::numeric_limits<float>::infinity());
  EXPECT_DOUBLE_EQ(engine.clock().time(), 0.0);
  EXPECT_EQ(engine.log().count(platform::LogLevel::Error), 2U);
}

TEST(EngineTest, StepInsideAFrameIsRefused) {
  engine::Engine engine;
  int systems = 0;
  engine.add_system([&](float) {
    ++systems;
    // Without the refusal this call would run the systems again, which would call step again,
    // without end. The count of 1 shows that the inner call did nothing.
    engine.step(0.1F);
  });
  engine.step(0.1F);
  EXPECT_EQ(systems, 1);
  EXPECT_TRUE(engine.log().contains(platform::LogLevel::Error, "called from inside a frame"));
}

TEST(EngineTest, HooksOutsideAFrameCannotPullTheSceneAwayUnderThemselves) {
  Journal journal;
  engine::Engine engine;
  engine.register_scene(0, [](engine::SceneBuilder& scene) { scene.add_object("Fresh"); });
  engine.objects().instantiate(
      [&](platform::Object& root) {
        root.set_name("Eager");
        // This hook runs inside instantiate while no frame is in progress. The load is put off and
        // the step refused, because either one taking effect here would destroy the object whose
        // hook is still running, and the last line uses that object.
        root.add<Recorder>(journal, "eager").on("created", [&](Recorder& self) {
          engine.load_scene(0);
          engine.step(0.1F);
          self.object().set_name("still alive");
        });
      },
      {}, nullptr);
  EXPECT_NE(platform::objects().find("still alive"), nullptr);
  EXPECT_TRUE(engine.log().contains(platform::LogLevel::Error, "called from inside a frame or hook"));
  // The load asked for in the hook is carried out by now: the old object is gone and the scene's
  // own object stands in its place.
  engine.step(0.1F);
  EXPECT_EQ(engine.active_index(), 0);
  EXPECT_NE(platform::objects().find("Fresh"), nullptr);
  EXPECT_EQ(platform::objects().find("still alive"), nullptr);
}

TEST(EngineTest, RunRealtimeStopsWhenQuitIsRequested) {
  engine::Engine engine;
  int frames = 0;
  engine.add_system([&](float) {
    // The quit request does not break off the frame it is made in. The third frame is finished and
    // counted, so the result is 3.
    if (++frames == 3) platform::device().quit();
  });
  EXPECT_EQ(engine.run_realtime(0), 3U);
  EXPECT_TRUE(engine.device().quit_requested());
}

TEST(EngineTest, SeededEnginesDrawTheSameNumbers) {
  engine::EngineOptions options;
  options.seed = 42;
  std::vector<int> first;
  std::vector<int> second;
  {
    // The two engines live one after the other because platform::random() goes through the global
    // services, which belong to the engine alive at the time.
    engine::Engine engine(options);
    for (int i = 0; i < 5; ++i) first.push_back(platform::random().range(0, 52));
  }
  {
    engine::Engine engine(options);
    for (int i = 0; i < 5; ++i) second.push_back(platform::random().range(0, 52));
  }
  EXPECT_EQ(first, second);
}

TEST(EngineTest, PreferencesChangedInAFrameAreOnDiskAfterIt) {
  TempDir dir;
  engine::EngineOptions options;
  options.data_dir = dir.path();
  engine::Engine engine(options);
  engine.add_system([](float) { platform::preferences().set_string("PlayerName", "Ada"); });
  engine.step(0.1F);
  engine::MemoryLog log;
  // A second store reads the file while the engine is still alive, so the value must have been
  // written by the step and not by a save at shutdown.
  engine::FilePreferences reread(dir / "preferences", log);
  EXPECT_EQ(reread.get_string("PlayerName"), "Ada");
}

}  // namespace
}  // namespace engine_test
