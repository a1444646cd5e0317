// Scenes by build index: loading at once and at the frame's end, objects kept across loads,
// asynchronous loads with held-back activation.
#include "engine/scene_loader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"
#include "tests/engine/recorder.hpp"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;

// Scene 0 holds Menu, which goes with its scene, and Music, which stays; scene 1 holds Table. All
// of them write their hooks into one journal, so its order shows how the teardown of one scene and
// the start of the next interleave.
class SceneLoaderTest : public ::testing::Test {
 protected:
  SceneLoaderTest() {
    engine_.register_scene(0, [this](engine::SceneBuilder& scene) {
      scene.add_object("Menu").add<Recorder>(journal_, "menu");
      // Music asks to be kept from inside its created hook, so it is already marked by the time
      // any later load can happen.
      scene.add_object("Music").add<Recorder>(journal_, "music").on("created", [](Recorder& self) {
        platform::objects().keep_across_loads(self.object());
      });
    });
    engine_.register_scene(1, [this](engine::SceneBuilder& scene) {
      EXPECT_EQ(scene.build_index(), 1);
      scene.add_object("Table").add<Recorder>(journal_, "table");
    });
  }

  Journal journal_;  // outlives the engine, whose shutdown still writes to it
  engine::Engine engine_;
};

TEST_F(SceneLoaderTest, LoadWaitsForTheFrameEndAndKeepsOnlyKeptObjects) {
  ASSERT_TRUE(engine_.load_scene(0));
  EXPECT_EQ(engine_.active_index(), 0);
  platform::Object* menu = platform::objects().find("Menu");
  ASSERT_NE(menu, nullptr);
  // The request comes in the middle of the update pass: Music still gets its update after it, and
  // the active index is still 0.
  menu->get<Recorder>()->on("update", [&](Recorder&) {
    platform::scenes().load(1);
    journal_.push_back("load requested, active " + std::to_string(platform::scenes().active_index()));
  });
  journal_.clear();
  engine_.step(0.1F);
  // The old scene is torn down before the new one is created. Music has no disabled or destroyed
  // line because it was kept, and Table has no started line because starting belongs to its first
  // frame.
  EXPECT_THAT(journal_, ElementsAre("menu.started", "music.started", "menu.update",
                                    "load requested, active 0", "music.update", "menu.disabled",
                                    "menu.destroyed", "table.created", "table.enabled"));
  EXPECT_EQ(engine_.active_index(), 1);
  EXPECT_EQ(platform::objects().find("Menu"), nullptr);
  EXPECT_NE(platform::objects().find("Music"), nullptr);
  EXPECT_NE(platform::objects().find("Table"), nullptr);
}

TEST_F(SceneLoaderTest, LoadingAgainRebuildsTheSceneFromScratch) {
  engine_.load_scene(1);
  // Asking for the scene that is already active is not a no-op: the old Table is destroyed before
  // a new one is built.
  engine_.load_scene(1);
  EXPECT_THAT(journal_, ElementsAre("table.created", "table.enabled", "table.disabled", "table.destroyed",
                                    "table.created", "table.enabled"));
}

TEST_F(SceneLoaderTest, UnknownBuildIndexIsAnErrorAndChangesNothing) {
  engine_.load_scene(0);
  EXPECT_FALSE(engine_.load_scene(9));
  platform::scenes().load(9);
  // Even for an unknown index a handle comes back that can be queried, but it never becomes done.
  // This is the third request for index 9, and each one logs its own error.
  auto pending = platform::scenes().load_async(9);
  engine_.run_frames(5, 0.1F);
  EXPECT_EQ(engine_.active_index(), 0);
  EXPECT_NE(platform::objects().find("Menu"), nullptr);
  EXPECT_EQ(engine_.log().count(platform::LogLevel::Error), 3U);
  EXPECT_TRUE(engine_.log().contains(platform::LogLevel::Error, "no scene with build index 9"));
  EXPECT_FALSE(pending->is_done());
}

TEST_F(SceneLoaderTest, LoadSceneFromInsideAFrameWaitsForItsEnd) {
  engine_.load_scene(0);
  platform::objects().find("Menu")->get<Recorder>()->on("started", [&](Recorder&) {
    // Between frames this call switches scenes at once; inside a frame it is put off, so the index
    // read on the next line is still the old one.
    engine_.load_scene(1);
    journal_.push_back("still " + std::to_string(engine_.active_index()));
  });
  engine_.step(0.1F);
  EXPECT_EQ(engine_.active_index(), 1);
  // The "still 0" line drops out of this comparison: it has no dot, so only() takes the whole line
  // as the hook name, which matches neither wanted hook. It is looked up separately below.
  EXPECT_THAT(only(journal_, {"started", "destroyed"}),
              ElementsAre("menu.started", "music.started", "menu.destroyed"));
  EXPECT_NE(std::find(journal_.begin(), journal_.end(), "still 0"), journal_.end());
}

TEST_F(SceneLoaderTest, AsyncLoadRisesToNinetyPercentThenActivates) {
  engine_.load_scene(0);
  auto load = platform::scenes().load_async(1);
  std::vector<float> progress{load->progress()};
  std::vector<bool> done{load->is_done()};
  for (int frame = 0; frame < 4; ++frame) {
    engine_.step(0.1F);
    progress.push_back(load->progress());
    done.push_back(load->is_done());
  }
  // One sample before any frame, then one after each. The third frame completes the loading part
  // and activates at its end, so the sample jumps from 0.6 to 1.0 and 0.9 is never seen here.
  EXPECT_THAT(progress,
              ElementsAre(FloatEq(0.0F), FloatEq(0.3F), FloatEq(0.6F), FloatEq(1.0F), FloatEq(1.0F)));
  EXPECT_THAT(done, ElementsAre(false, false, false, true, true));
  EXPECT_EQ(engine_.active_index(), 1);
}

TEST_F(SceneLoaderTest, HeldBackActivationStaysAtNinetyPercentUntilAllowed) {
  engine_.load_scene(0);
  auto load = platform::scenes().load_async(1);
  load->set_allow_activation(false);
  // Ten frames are far more than the three an unhindered load needs, so what holds the load at 0.9
  // is the missing permission.
  engine_.run_frames(10, 0.1F);
  EXPECT_FLOAT_EQ(load->progress(), 0.9F);
  EXPECT_FALSE(load->is_done());
  EXPECT_EQ(engine_.active_index(), 0);

  load->set_allow_activation(true);
  EXPECT_FALSE(load->is_done()) << "activation happens at a frame end";
  engine_.step(0.1F);
  EXPECT_TRUE(load->is_done());
  EXPECT_FLOAT_EQ(load->progress(), 1.0F);
  EXPECT_EQ(engine_.active_index(), 1);
  EXPECT_NE(platform::objects().find("Table"), nullptr);
}

TEST_F(SceneLoaderTest, LaterAsyncLoadWaitsForAnEarlierHeldBackOne) {
  // Starting in scene 1 makes both later switches visible in the active index: to 0 for the first
  // load, then back to 1 for the second.
  engine_.load_scene(1);
  auto first = platform::scenes().load_async(0);
  first->set_allow_activation(false);
  auto second = platform::scenes().load_async(1);
  engine_.run_frames(5, 0.1F);
  EXPECT_FALSE(second->is_done());
  first->set_allow_activation(true);
  // One activation takes place per frame end. The second load has had five frames to get ready,
  // yet it still needs a frame of its own after the first.
  engine_.step(0.1F);
  EXPECT_TRUE(first->is_done());
  EXPECT_EQ(engine_.active_index(), 0);
  engine_.step(0.1F);
  EXPECT_TRUE(second->is_done());
  EXPECT_EQ(engine_.active_index(), 1);
}

}  // namespace
}  // namespace engine_test
