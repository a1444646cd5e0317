// Component lifecycle and object tree: hook order, activation, deferred destruction.
#include "engine/scene_tree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/node.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"
#include "tests/engine/recorder.hpp"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives each test a journal, an engine and make(), which builds objects outside any scene. Most
// tests clear the journal after the set-up and then compare the exact order of the hooks that
// follow.
class SceneTreeTest : public ::testing::Test {
 protected:
  Journal journal_;  // outlives the engine, whose shutdown still writes to it
  // The options have to be complete when the engine is constructed, so a lambda run on the spot
  // fills them in within the member initializer.
  engine::Engine engine_{[] {
    engine::EngineOptions options;
    options.seed = 1;
    return options;
  }()};

  // Goes through the engine's own instantiate, so hooks have run by the time it returns. The name
  // is set before the build runs, so an object whose build throws is still named. Without a build
  // the object stays bare; without a parent it is top-level.
  platform::Object& make(const std::string& name, const platform::Template& build = {},
                         platform::Object* parent = nullptr) {
    return engine_.objects().instantiate(
        [&](platform::Object& root) {
          root.set_name(name);
          if (build) build(root);
        },
        {}, parent);
  }
};

TEST_F(SceneTreeTest, SceneBuildRunsCreatedThenEnabledPerComponentInCreationOrder) {
  engine_.register_scene(0, [this](engine::SceneBuilder& scene) {
    platform::Object& a = scene.add_object("A");
    a.add<Recorder>(journal_, "a1");
    platform::Object& b = a.add_child("B");
    b.add<Recorder>(journal_, "b1");
    // A disabled component on an active object is still created, but not enabled. The inactive
    // Hidden object below goes further: its component gets no hook at all.
    a.add<Recorder>(journal_, "a2").set_enabled(false);
    platform::Object& hidden = a.add_child("Hidden");
    hidden.set_active(false);
    hidden.add<Recorder>(journal_, "h1");
    scene.add_object("C").add<Recorder>(journal_, "c1");
    // Nothing runs while the scene is still being built.
    EXPECT_THAT(journal_, IsEmpty());
  });
  ASSERT_TRUE(engine_.load_scene(0));
  // The order is that in which components were added, not object by object: b1 on the child comes
  // before a2, which was added to the parent later.
  EXPECT_THAT(journal_, ElementsAre("a1.created", "a1.enabled", "b1.created", "b1.enabled", "a2.created",
                                    "c1.created", "c1.enabled"));
}

TEST_F(SceneTreeTest, InstantiateRunsHooksOfTheWholeTreeBeforeReturning) {
  bool child_seen_when_created = false;
  platform::Object& made = make("Card", [&](platform::Object& root) {
    root.add<Recorder>(journal_, "root").on("created", [&](Recorder& self) {
      // Face is added after this action is set, yet it is found here, because no hook runs until
      // the whole template has finished.
      child_seen_when_created = self.object().child("Face") != nullptr;
    });
    root.add_child("Face").add<Recorder>(journal_, "face");
  });
  EXPECT_TRUE(child_seen_when_created);
  EXPECT_THAT(journal_, ElementsAre("root.created", "root.enabled", "face.created", "face.enabled"));
  EXPECT_EQ(platform::objects().find("Face"), made.child("Face"));
}

TEST_F(SceneTreeTest, StartedRunsOnceBeforeTheFirstUpdate) {
  make("A", [&](platform::Object& root) { root.add<Recorder>(journal_, "a"); });
  // Drops the created and enabled lines written during make(), leaving only what the frames add.
  journal_.clear();
  engine_.run_frames(3, 0.1F);
  EXPECT_THAT(journal_, ElementsAre("a.started", "a.update", "a.update", "a.update"));
}

TEST_F(SceneTreeTest, ObjectMadeDuringUpdateStartsAndUpdatesFromTheNextFrame) {
  make("Spawner", [&](platform::Object& root) {
    // Spawned is made in the start phase, before that frame's updates, which is the earliest point
    // in the frame this file tries. It is created and enabled inside the make() call, but it must
    // still sit out the rest of the frame.
    root.add<Recorder>(journal_, "spawner").on("started", [&](Recorder&) {
      make("Spawned", [&](platform::Object& kid) { kid.add<Recorder>(journal_, "spawned"); });
    });
  });
  journal_.clear();
  engine_.step(0.1F);
  EXPECT_THAT(journal_,
              ElementsAre("spawner.started", "spawned.created", "spawned.enabled", "spawner.update"));
  journal_.clear();
  engine_.step(0.1F);
  // All starts come before all updates: Spawned starts first although Spawner, being older, is
  // updated ahead of it.
  EXPECT_THAT(journal_, ElementsAre("spawned.started", "spawner.update", "spawned.update"));
}

TEST_F(SceneTreeTest, DisabledComponentStartsOnlyOnceEnabled) {
  Recorder* recorder = nullptr;
  make("A", [&](platform::Object& root) {
    recorder = &root.add<Recorder>(journal_, "a");
    recorder->set_enabled(false);
  });
  engine_.run_frames(2, 0.1F);
  EXPECT_THAT(journal_, ElementsAre("a.created"));
  // Enabling runs the enabled hook within this call, while started waits for the next frame.
  recorder->set_enabled(true);
  EXPECT_THAT(journal_, ElementsAre("a.created", "a.enabled"));
  engine_.step(0.1F);
  recorder->set_enabled(false);
  engine_.step(0.1F);
  recorder->set_enabled(true);
  engine_.step(0.1F);
  // Being enabled a second time gives enabled and update but no second started: that hook runs
  // once in a component's life. The frame stepped while it was disabled leaves no line.
  EXPECT_THAT(journal_, ElementsAre("a.created", "a.enabled", "a.started", "a.update", "a.disabled",
                                    "a.enabled", "a.update"));
}

TEST_F(SceneTreeTest, DeactivatingAParentDisablesItsActiveDescendants) {
  platform::Object& top = make("Top", [&](platform::Object& root) {
    root.add<Recorder>(journal_, "top");
    platform::Object& middle = root.add_child("Middle");
    middle.add<Recorder>(journal_, "middle");
    middle.add_child("Bottom").add<Recorder>(journal_, "bottom");
    platform::Object& off = root.add_child("Off");
    // Off is inactive in its own right from the start, so its component is not even created and it
    // stays out of the parent's switching below.
    off.set_active(false);
    off.add<Recorder>(journal_, "off");
  });
  platform::Object& middle = *top.child("Middle");
  engine_.step(0.1F);
  journal_.clear();

  top.set_active(false);
  // Parents are disabled before their children, all within the call to set_active.
  EXPECT_THAT(journal_, ElementsAre("top.disabled", "middle.disabled", "bottom.disabled"));
  EXPECT_FALSE(middle.active_in_hierarchy());
  // The object's own flag is untouched by its parent. That is how the tree knows, when Top comes
  // back, that Middle should return and Off should not.
  EXPECT_TRUE(middle.active_self());
  journal_.clear();
  engine_.step(0.1F);
  EXPECT_THAT(journal_, IsEmpty()) << "inactive objects get no updates";

  // Switching a child off under an inactive parent changes nothing visible.
  middle.set_active(false);
  middle.set_active(true);
  EXPECT_THAT(journal_, IsEmpty());

  top.set_active(true);
  EXPECT_THAT(journal_, ElementsAre("top.enabled", "middle.enabled", "bottom.enabled"));
  journal_.clear();
  // This is the first time Off is active with all its parents, so the created hook that was held
  // back runs now, followed by enabled.
  top.child("Off")->set_active(true);
  EXPECT_THAT(journal_, ElementsAre("off.created", "off.enabled"));
}

TEST_F(SceneTreeTest, ComponentAddedToALiveObjectGetsItsHooksAtOnce) {
  platform::Object& live = make("Live");
  live.add<Recorder>(journal_, "late");
  EXPECT_THAT(journal_, ElementsAre("late.created", "late.enabled"));

  platform::Object& asleep = make("Asleep");
  asleep.set_active(false);
  // On an inactive object even created is held back. It runs together with enabled once the object
  // is switched on.
  asleep.add<Recorder>(journal_, "sleeper");
  EXPECT_THAT(journal_, ElementsAre("late.created", "late.enabled"));
  asleep.set_active(true);
  EXPECT_THAT(journal_, ElementsAre("late.created", "late.enabled", "sleeper.created", "sleeper.enabled"));
}

TEST_F(SceneTreeTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
  // Victim is made before Killer, so it and Kid still get their update in the frame in which
  // Killer asks for their destruction.
  platform::Object& victim = make("Victim", [&](platform::Object& root) {
    root.add<Recorder>(journal_, "victim");
    root.add_child("Kid").add<Recorder>(journal_, "kid");
  });
  bool valid_after_destroy = false;
  make("Killer", [&](platform::Object& root) {
    root.add<Recorder>(journal_, "killer").on("update", [&](Recorder&) {
      platform::objects().destroy(victim);
      platform::objects().destroy(victim);                // twice is harmless
      platform::objects().destroy(*victim.child("Kid"));  // and so is a child with its parent
      // After the requests the object can still be found and its reference still read, so hooks
      // later in the same frame may go on using it.
      valid_after_destroy = platform::objects().find("Kid") != nullptr && victim.name() == "Victim";
      journal_.push_back("destroy requested");
    });
  });
  journal_.clear();
  engine_.step(0.1F);
  EXPECT_TRUE(valid_after_destroy);
  // Three requests give one teardown. Each component gets disabled and then destroyed before the
  // next one's turn, parent before child.
  EXPECT_THAT(journal_, ElementsAre("victim.started", "kid.started", "killer.started", "victim.update",
                                    "kid.update", "killer.update", "destroy requested", "victim.disabled",
                                    "victim.destroyed", "kid.disabled", "kid.destroyed"));
  EXPECT_EQ(platform::objects().find("Victim"), nullptr);
  EXPECT_EQ(platform::objects().find("Kid"), nullptr);
}

TEST_F(SceneTreeTest, PendingDestroyStopsStartsAndUpdatesOfTheWholeTree) {
  // Killer must be made first: its started hook then runs before those of Kid and Twin, and the
  // request takes effect in the middle of the start phase.
  make("Killer", [&](platform::Object& root) {
    root.add<Recorder>(journal_, "killer").on("started", [&](Recorder&) {
      platform::objects().destroy(*platform::objects().find("Victim"));
    });
  });
  make("Victim", [&](platform::Object& root) {
    root.add_child("Kid").add<Recorder>(journal_, "kid");
    root.add_child("Twin").add<Recorder>(journal_, "twin");
  });
  journal_.clear();
  engine_.step(0.1F);
  // Neither child starts or updates, though the request named their parent only. They were enabled
  // when made, so they still get disabled before destroyed.
  EXPECT_THAT(journal_, ElementsAre("killer.started", "killer.update", "kid.disabled", "kid.destroyed",
                                    "twin.disabled", "twin.destroyed"));
}

TEST_F(SceneTreeTest, PendingDestroyGetsNoMoreUpdatesAndDisabledComponentsOnlyDestroyed) {
  platform::Object& doomed = make("Doomed", [&](platform::Object& root) {
    root.add<Recorder>(journal_, "on");
    root.add<Recorder>(journal_, "off").set_enabled(false);
  });
  engine_.step(0.1F);
  journal_.clear();
  // Requested between frames, so the coming frame carries it out at its end. No update is written
  // for the component in that frame, although it had already started.
  platform::objects().destroy(doomed);
  engine_.step(0.1F);
  // The second component was created but never enabled, so it has no disabled hook to balance and
  // goes straight to destroyed.
  EXPECT_THAT(journal_, ElementsAre("on.disabled", "on.destroyed", "off.destroyed"));
}

TEST_F(SceneTreeTest, InactiveObjectsNeverCreatedAreDestroyedWithoutHooks) {
  platform::Object& never = make("Never", [&](platform::Object& root) {
    root.set_active(false);
    root.add<Recorder>(journal_, "never");
  });
  // The hooks stay paired: a component whose created hook never ran gets no destroyed hook either.
  platform::objects().destroy(never);
  engine_.step(0.1F);
  EXPECT_THAT(journal_, IsEmpty());
}

TEST_F(SceneTreeTest, DestroyHooksMayDestroyAndMakeObjects) {
  platform::Object& other =
      make("Other", [&](platform::Object& root) { root.add<Recorder>(journal_, "other"); });
  platform::Object& first = make("First", [&](platform::Object& root) {
    // Both calls run while the engine is already destroying. Making Phoenix runs its hooks at
    // once, but the destruction of Other is queued, so phoenix.created comes before
    // other.destroyed despite the order of the calls.
    root.add<Recorder>(journal_, "first").on("destroyed", [&](Recorder&) {
      platform::objects().destroy(other);
      make("Phoenix", [&](platform::Object& kid) { kid.add<Recorder>(journal_, "phoenix"); });
    });
  });
  journal_.clear();
  platform::objects().destroy(first);
  // One frame is enough for the request made during teardown as well, and a frame of zero length
  // still carries out destruction. The references first and other are dead after this line.
  engine_.step(0.0F);
  EXPECT_THAT(only(journal_, {"created", "destroyed"}),
              ElementsAre("first.destroyed", "phoenix.created", "other.destroyed"));
  EXPECT_NE(platform::objects().find("Phoenix"), nullptr);
  EXPECT_EQ(platform::objects().find("Other"), nullptr);
}

TEST_F(SceneTreeTest, FindSeesNestedAndInactiveObjects) {
  platform::Object& top = make(
      "Top", [](platform::Object& root) { root.add_child("Panel").add_child("Button").set_active(false); });
  EXPECT_EQ(platform::objects().find("Top"), &top);
  // Search by name goes down the whole tree and ignores the active flag: Button is two levels deep
  // and inactive.
  EXPECT_EQ(platform::objects().find("Button"), top.child("Panel")->child("Button"));
  EXPECT_EQ(platform::objects().find("Missing"), nullptr);
}

TEST_F(SceneTreeTest, KeepAcrossLoadsRefusesNestedObjects) {
  platform::Object& top = make("Top", [](platform::Object& root) { root.add_child("Kid"); });
  // The refusal is reported through the log, not to the caller. Kid would otherwise have to
  // outlive the parent that holds it.
  platform::objects().keep_across_loads(*top.child("Kid"));
  EXPECT_TRUE(engine_.log().contains(platform::LogLevel::Error, "'Kid' is not a top-level object"));
}

// One parent placement and the scene position asked for. The name becomes part of the test's name,
// so it must be unique in the list and made of letters, digits or underscores.
struct PlacementCase {
  const char* name;
  float parent_rotation;
  platform::Vec3 parent_position;
  platform::Vec3 wanted;
};

class PlacementTest : public SceneTreeTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, InstantiateUnderAParentLandsAtTheScenePositionUnrotated) {
  const PlacementCase& c = GetParam();
  platform::Object& parent = make("Parent");
  parent.set_local_position(c.parent_position);
  parent.set_local_rotation(c.parent_rotation);
  // The cast gives access to the world transform and is unchecked, so it relies on the engine
  // making its objects as Node. The 33 degrees set by the template must not survive, since the
  // result has to stand unrotated in the scene.
  auto& made = static_cast<engine::Node&>(engine_.objects().instantiate(
      [](platform::Object& root) { root.set_local_rotation(33.0F); }, c.wanted, &parent));
  EXPECT_EQ(made.parent(), &parent);
  // Compared with a tolerance because the position goes into the parent's rotated frame and back,
  // which rounds.
  EXPECT_NEAR(made.world_position().x, c.wanted.x, 1e-4);
  EXPECT_NEAR(made.world_position().y, c.wanted.y, 1e-4);
  EXPECT_NEAR(made.world_position().z, c.wanted.z, 1e-4);
  EXPECT_NEAR(made.world_rotation(), 0.0F, 1e-4);
}

// In Quarter the wanted point lies (0, 5, 0) from the parent, which a 90 degree turn puts on the
// parent's own x axis. Using the wanted position directly as a local one would miss it, and the
// local rotation has to cancel the parent's 90 degrees.
INSTANTIATE_TEST_SUITE_P(Parents, PlacementTest,
                         ::testing::Values(PlacementCase{"Unturned", 0.0F, {1, 2, 0}, {5, -3, 1}},
                                           PlacementCase{"Quarter", 90.0F, {10, 0, 0}, {10, 5, 0}},
                                           PlacementCase{"Odd", -137.5F, {-4, 7, 2}, {3, 3, 3}}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(SceneTreeTest, InstantiateInPlaceKeepsTheTemplatesOwnTransform) {
  platform::Object& parent = make("Parent");
  parent.set_local_position({100, 100, 0});
  // Unlike instantiate with a position, this takes the template's transform as local to the
  // parent. The parent stands at (100, 100, 0), so any conversion from scene coordinates would
  // show up in the values below.
  platform::Object& made = engine_.objects().instantiate_in_place(
      [](platform::Object& root) {
        root.set_local_position({1, 2, 3});
        root.set_local_rotation(45.0F);
      },
      &parent);
  EXPECT_EQ(made.local_position(), (platform::Vec3{1, 2, 3}));
  EXPECT_EQ(made.local_rotation(), 45.0F);
  // A new child goes to the end of its parent's list.
  EXPECT_EQ(parent.children().back(), &made);
}

TEST_F(SceneTreeTest, TemplateThatThrowsIsLoggedAndTheObjectStillMade) {
  platform::Object& made = make("Broken", [&](platform::Object& root) {
    // Added before the throw, so it stays on the object and still gets its hooks. What a template
    // did before failing is kept, not rolled back.
    root.add<Recorder>(journal_, "part");
    throw std::runtime_error("bad template");
  });
  EXPECT_EQ(made.name(), "Broken");
  EXPECT_TRUE(engine_.log().contains(platform::LogLevel::Error, "bad template"));
  EXPECT_THAT(journal_, ElementsAre("part.created", "part.enabled"));
}

}  // namespace
}  // namespace engine_test
