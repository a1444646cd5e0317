// Game time: frame duration and time scale, delayed calls by name, routines.
#include "engine/clock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "engine/engine.hpp"
#include "platform/call_table.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/services.hpp"
#include "tests/engine/recorder.hpp"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A component with calls by name; each call writes "<tag>.<Call>@<frame>".
class Caller : public platform::Component {
 public:
  Caller(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

  // The table is built on the first call and shared by all Callers. Its names are the strings that
  // tests pass to invoke, and a name left out of it counts as unknown.
  const platform::CallTable& calls() const override {
    static const platform::CallTable table = platform::CallTable::of<Caller>({{"Alpha", &Caller::Alpha},
                                                                              {"Beta", &Caller::Beta},
                                                                              {"Gamma", &Caller::Gamma},
                                                                              {"Fail", &Caller::Fail}});
    return table;
  }

  void Alpha() { note("Alpha"); }
  void Beta() { note("Beta"); }
  void Gamma() { note("Gamma"); }
  void Fail() { throw std::runtime_error("call failed on purpose"); }

  // Counts its resumes; its frame's guard tells when the coroutine frame is freed.
  platform::Routine Ticker(int& resumes, bool& freed) {
    // Ticker's loop never ends, so the guard is destroyed only when the suspended coroutine itself
    // is. The flag is held by reference and must outlive the routine.
    struct Guard {
      bool& flag;
      ~Guard() { flag = true; }
    } guard{freed};
    for (;;) {
      ++resumes;
      co_await platform::next_frame();
    }
  }

  // The count tells how far the routine got: 1 after the start, 2 once the wait is over. The
  // seconds are copied into the coroutine frame, but the count stays a reference and must outlive
  // it.
  platform::Routine Waiter(float seconds, int& resumes) {
    ++resumes;
    co_await platform::wait_seconds(seconds);
    ++resumes;
    note("waited");
  }

 private:
  void note(const std::string& what) {
    // to_string rounds to six decimals before the cut, so small errors from adding up float steps
    // vanish: 0.3000000045 becomes "0.300000" and then "0.3". Three characters are enough while
    // times stay below ten seconds.
    journal_.push_back(tag_ + "." + what + "@" + std::to_string(platform::time().time()).substr(0, 3));
  }

  Journal& journal_;
  std::string tag_;
};

class ClockTest : public ::testing::Test {
 protected:
  // The one name serves as the object's name, which the log messages quote, and as the tag in the
  // journal. The returned reference is good only until the object is destroyed.
  Caller& make_caller(const std::string& name) {
    platform::Object& object = platform::objects().instantiate(
        [&](platform::Object& root) {
          root.set_name(name);
          root.add<Caller>(journal_, name);
        },
        {}, nullptr);
    return *object.get<Caller>();
  }

  // Declared before the engine: routines still alive at the end write into them while the
  // engine shuts down.
  Journal journal_;
  int ticks = 0;
  bool freed = false;
  int waits = 0;
  int reached = 0;
  engine::Engine engine_;
  // Bound from engine_, so it has to be declared after it.
  engine::Clock& clock_ = engine_.clock();
};

TEST_F(ClockTest, DeltaTimeFollowsTheTimeScale) {
  clock_.set_time_scale(0.5F);
  engine_.step(0.2F);
  EXPECT_FLOAT_EQ(clock_.delta_time(), 0.1F);
  EXPECT_FLOAT_EQ(clock_.unscaled_delta_time(), 0.2F);
  clock_.set_time_scale(0.0F);
  engine_.step(0.2F);
  EXPECT_FLOAT_EQ(clock_.delta_time(), 0.0F);
  // The first frame adds 0.2 × 0.5 = 0.1 to game time and the second 0.2 × 0 = 0, while unscaled
  // time gets 0.2 from both.
  EXPECT_NEAR(clock_.time(), 0.1, 1e-6);
  EXPECT_NEAR(clock_.unscaled_time(), 0.4, 1e-6);
  EXPECT_EQ(clock_.frame_count(), 2U);
}

TEST_F(ClockTest, InvalidTimeScaleIsRefused) {
  // A negative scale and NaN are refused alike: each logs one error and leaves the scale at 1.
  clock_.set_time_scale(-1.0F);
  clock_.set_time_scale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(clock_.time_scale(), 1.0F);
  EXPECT_EQ(engine_.log().count(platform::LogLevel::Error), 2U);
}

TEST_F(ClockTest, DelayedCallsRunInDueOrderWithTiesInSchedulingOrder) {
  Caller& caller = make_caller("c");
  // Due times are 0.3, 0.1, 0.1 and 0. A delay of zero does not run inside invoke but waits for
  // the next frame, so the first frame, at 0.1, runs the last Alpha first and then Beta before the
  // earlier Alpha.
  clock_.invoke(caller, "Gamma", 0.3F);
  clock_.invoke(caller, "Beta", 0.1F);
  clock_.invoke(caller, "Alpha", 0.1F);
  clock_.invoke(caller, "Alpha", 0.0F);
  engine_.run_frames(2, 0.1F);
  EXPECT_THAT(journal_, ElementsAre("c.Alpha@0.1", "c.Beta@0.1", "c.Alpha@0.1"));
  EXPECT_TRUE(clock_.is_invoking(caller, "Gamma"));
  EXPECT_FALSE(clock_.is_invoking(caller, "Beta"));
  engine_.step(0.1F);
  EXPECT_THAT(journal_, ElementsAre("c.Alpha@0.1", "c.Beta@0.1", "c.Alpha@0.1", "c.Gamma@0.3"));
  EXPECT_FALSE(clock_.is_invoking(caller, "Gamma"));
}

TEST_F(ClockTest, TimeScaleZeroStopsDelayedCallsAndTimedWaitsButNotNextFrameRoutines) {
  Caller& caller = make_caller("c");
  clock_.set_time_scale(0.0F);
  clock_.invoke(caller, "Alpha", 0.1F);
  // start_routine runs the body up to its first suspension, so the count is 1 before any frame,
  // and five frames bring it to 6 although game time stands still.
  clock_.start_routine(caller, caller.Ticker(ticks, freed));
  clock_.start_routine(caller, caller.Waiter(0.1F, waits));
  engine_.run_frames(5, 0.1F);
  EXPECT_THAT(journal_, IsEmpty());
  EXPECT_EQ(ticks, 6) << "first run at start, then once per frame";
  EXPECT_EQ(waits, 1);

  clock_.set_time_scale(1.0F);
  // Game time stayed at 0 through the five frames, so both delays of 0.1 fall due in this first
  // moving frame. The delayed call comes before the routine.
  engine_.step(0.1F);
  EXPECT_THAT(journal_, ElementsAre("c.Alpha@0.1", "c.waited@0.1"));
}

TEST_F(ClockTest, DelayedCallsDieWithTheirComponent) {
  Caller& doomed = make_caller("doomed");
  Caller& other = make_caller("other");
  clock_.invoke(doomed, "Alpha", 0.2F);
  clock_.invoke(other, "Alpha", 0.2F);
  clock_.invoke(other, "Beta", 0.2F);
  // Cancelling by component drops both of its calls, whatever their names, and leaves those of the
  // other component alone. The latter must go through the destroy below.
  clock_.cancel_invokes(other);
  EXPECT_FALSE(clock_.is_invoking(other, "Alpha"));
  platform::objects().destroy(doomed.object());
  engine_.run_frames(3, 0.1F);
  EXPECT_THAT(journal_, IsEmpty());
  EXPECT_EQ(clock_.pending_invokes(), 0U);
}

TEST_F(ClockTest, UnknownCallNameIsLoggedAndNothingScheduled) {
  Caller& caller = make_caller("Card");
  // The name is looked up when the call is scheduled, so the error appears at once and not when
  // the delay has passed.
  clock_.invoke(caller, "Nonexistent", 0.1F);
  EXPECT_FALSE(clock_.is_invoking(caller, "Nonexistent"));
  EXPECT_EQ(clock_.pending_invokes(), 0U);
  EXPECT_TRUE(
      engine_.log().contains(platform::LogLevel::Error, "no call 'Nonexistent' on component on 'Card'"));
}

TEST_F(ClockTest, FailingDelayedCallIsLoggedAndTheOthersStillRun) {
  Caller& caller = make_caller("Card");
  // Both calls are due in the same frame, with the failing one first, so Alpha runs only if the
  // exception is caught around the single call.
  clock_.invoke(caller, "Fail", 0.0F);
  clock_.invoke(caller, "Alpha", 0.0F);
  engine_.step(0.1F);
  EXPECT_THAT(journal_, ElementsAre("Card.Alpha@0.1"));
  EXPECT_TRUE(engine_.log().contains(platform::LogLevel::Error,
                                     "call 'Fail' of component on 'Card' failed: call failed on purpose"));
}

TEST_F(ClockTest, RoutineRunsAtOnceThenOncePerFrameAndDiesWithItsComponent) {
  Caller& caller = make_caller("c");
  clock_.start_routine(caller, caller.Ticker(ticks, freed));
  EXPECT_EQ(ticks, 1);
  engine_.run_frames(3, 0.1F);
  EXPECT_EQ(ticks, 4);
  platform::objects().destroy(caller.object());
  // The destroy takes effect at the end of this frame, so Ticker resumes once more: 1 at the
  // start, 3 in the frames before, 1 here.
  engine_.step(0.1F);
  EXPECT_TRUE(freed);
  EXPECT_EQ(ticks, 5) << "ran in the frame of the destroy, freed at its end";
  EXPECT_EQ(clock_.routine_count(), 0U);
}

TEST_F(ClockTest, RoutineStopsWhenItsObjectIsDeactivated) {
  Caller& caller = make_caller("c");
  clock_.start_routine(caller, caller.Ticker(ticks, freed));
  caller.set_enabled(false);
  engine_.step(0.1F);
  EXPECT_EQ(ticks, 2) << "disabling the component does not stop it";
  // Deactivating the object frees the coroutine immediately, before another frame runs, unlike
  // disabling the component above.
  caller.object().set_active(false);
  EXPECT_TRUE(freed);
  engine_.step(0.1F);
  EXPECT_EQ(ticks, 2);

  // Calling Ticker only creates a suspended coroutine; its body first runs inside start_routine.
  // That is why a refused start leaves the count at 2.
  clock_.start_routine(caller, caller.Ticker(ticks, freed));
  EXPECT_EQ(ticks, 2) << "an inactive object cannot start one";
  EXPECT_TRUE(engine_.log().contains(platform::LogLevel::Error, "is not active"));
}

TEST_F(ClockTest, WaitSecondsCountsGameTimeFromTheSuspension) {
  Caller& caller = make_caller("c");
  engine_.step(0.1F);
  // The wait begins at 0.1 and is due at 0.35, so the frames at 0.2 and 0.3 pass it by and the one
  // at 0.4 resumes it.
  clock_.start_routine(caller, caller.Waiter(0.25F, waits));
  engine_.run_frames(2, 0.1F);
  EXPECT_EQ(waits, 1);
  engine_.step(0.1F);
  EXPECT_EQ(waits, 2);
  EXPECT_THAT(journal_, ElementsAre("c.waited@0.4"));
}

// The second increment comes just before the throw, so a count of 2 proves that the exception left
// a resumed routine and not the call that started it.
platform::Routine Thrower(int& reached) {
  ++reached;
  co_await platform::next_frame();
  ++reached;
  throw std::runtime_error("routine broke");
}

platform::Routine StopsItself(platform::Component& owner, int& reached) {
  ++reached;
  co_await platform::next_frame();
  // Stopping from inside does not cut the body short: it goes on to its next co_await and is never
  // resumed from there. The count therefore ends at 2, and the third increment is not reached.
  platform::time().stop_routines(owner);
  ++reached;
  co_await platform::next_frame();
  ++reached;
}

TEST_F(ClockTest, ThrowingRoutineIsLoggedAndDropped) {
  Caller& caller = make_caller("Card");
  clock_.start_routine(caller, Thrower(reached));
  // Started after the failing routine, so it also shows that the rest of the frame's routines
  // still resume. It is the one routine left in the final count.
  clock_.start_routine(caller, caller.Ticker(ticks, freed));
  engine_.run_frames(3, 0.1F);
  EXPECT_EQ(reached, 2);
  EXPECT_EQ(ticks, 4);
  EXPECT_TRUE(engine_.log().contains(platform::LogLevel::Error,
                                     "routine of component on 'Card' failed: routine broke"));
  EXPECT_EQ(clock_.routine_count(), 1U);
}

TEST_F(ClockTest, RoutineMayStopItsOwnRoutines) {
  Caller& caller = make_caller("c");
  clock_.start_routine(caller, StopsItself(caller, reached));
  engine_.run_frames(3, 0.1F);
  EXPECT_EQ(reached, 2);
  EXPECT_EQ(clock_.routine_count(), 0U);
}

}  // namespace
}  // namespace engine_test
