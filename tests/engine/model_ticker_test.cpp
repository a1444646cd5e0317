// Animation and audio models moved by the engine's frames: clip events call operations by name
// at their times, transitions follow parameters and triggers, a pause stops animation but not
// audio, and scene data naming an unknown operation is reported when it goes live.
#include "engine/model_ticker.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace {

// Frame length in seconds. The expected frame counts below follow from it: a 0.5 s state ends in
// the fifth step.
constexpr float kStep = 0.1F;

// Offers Hit and Done to clip events, which know them only as strings. Hit also stores the engine
// time, while Done leaves its bare name so that a test can compare it directly.
class Target : public platform::Component {
 public:
  // Must be set before any event fires, because Hit and Done dereference it unchecked. The vector
  // belongs to the test fixture.
  std::vector<std::string>* seen = nullptr;
  void Hit() { seen->push_back("Hit@" + std::to_string(platform::time().time())); }
  void Done() { seen->push_back("Done"); }
  // The table is a function-local static, built on the first call and then shared by all Target
  // objects. Its keys must match the event names in the clips exactly.
  const platform::CallTable& calls() const override {
    static const auto table =
        platform::CallTable::of<Target>({{"Hit", &Target::Hit}, {"Done", &Target::Done}});
    return table;
  }
};

// Deal plays once and goes to Idle at its end without any condition. Idle loops until okToGo is
// true, and End can be reached from any state through its trigger.
std::shared_ptr<platform::AnimatorController> controller() {
  auto made = std::make_shared<platform::AnimatorController>();
  made->states = {{"Deal", 0.5F, false, {{0.0F, "Hit"}, {0.5F, "Done"}}},
                  {"Idle", 1.0F, true, {}},
                  {"Right", 0.3F, false, {{0.3F, "Done"}}},
                  {"End", 0.2F, false, {}}};
  made->entry = "Deal";
  made->transitions = {{"Deal", "Idle", {}, true, 1.0F},
                       {"Idle", "Right", {{platform::Condition::Kind::IfTrue, "okToGo"}}, false, 1.0F},
                       {"", "End", {{platform::Condition::Kind::Trigger, "End"}}, false, 1.0F}};
  return made;
}

class ModelTickerTest : public ::testing::Test {
 protected:
  ModelTickerTest() {
    engine::EngineOptions options;
    options.seed = 1;
    engine_ = std::make_unique<engine::Engine>(options);
    // The builder stores raw pointers to components that the scene owns, so they hold as long as
    // this scene stays loaded. Controller, clips and sound are filled in here, before the scene
    // goes live.
    engine_->register_scene(0, [this](engine::SceneBuilder& scene) {
      platform::Object& object = scene.add_object("Card");
      object.add<Target>().seen = &calls_;
      animator_ = &object.add<platform::Animator>();
      animator_->controller = controller();
      player_ = &object.add<platform::AnimationPlayer>();
      player_->clips = {{"AddShield", 0.4F, false, {{0.2F, "Hit"}}}};
      audio_ = &object.add<platform::AudioSource>();
      audio_->clip = {"draw", 0.35F};
    });
    engine_->load_scene(0);
  }

  // Declared before engine_, so it is destroyed after it: the Target in the scene keeps a pointer
  // to this vector for as long as the engine exists.
  std::vector<std::string> calls_;
  std::unique_ptr<engine::Engine> engine_;
  platform::Animator* animator_ = nullptr;
  platform::AnimationPlayer* player_ = nullptr;
  platform::AudioSource* audio_ = nullptr;
};

TEST_F(ModelTickerTest, ClipEventsRunAtTheirTimesThenTheExitTransitionFollows) {
  engine_->step(kStep);
  ASSERT_EQ(calls_.size(), 1U) << "the event at 0 runs in the first frame of the state";
  // The state's clock now stands at 0.4 s, short of the Done event and of the exit, both at 0.5 s.
  // The next step reaches both at once.
  engine_->run_frames(3, kStep);
  EXPECT_EQ(calls_.size(), 1U);
  EXPECT_EQ(animator_->state(), "Deal");
  engine_->step(kStep);
  ASSERT_EQ(calls_.size(), 2U);
  EXPECT_EQ(calls_[1], "Done");
  EXPECT_EQ(animator_->state(), "Idle");
  // These 2 s are two full rounds of the 1 s Idle loop, so the end of a clip alone does not let it
  // leave.
  engine_->run_frames(20, kStep);
  EXPECT_EQ(animator_->state(), "Idle") << "waits for its parameter";
  animator_->set_bool("okToGo", true);
  engine_->step(kStep);
  EXPECT_EQ(animator_->state(), "Right");
}

TEST_F(ModelTickerTest, TriggersFireOnceFromAnyState) {
  engine_->step(kStep);
  animator_->set_trigger("End");
  engine_->step(kStep);
  EXPECT_EQ(animator_->state(), "End");
  EXPECT_TRUE(animator_->play("Idle"));
  // The End transition starts from any state, so a trigger still set would pull the animator out
  // of Idle during these frames.
  engine_->run_frames(3, kStep);
  EXPECT_EQ(animator_->state(), "Idle") << "the trigger was used up";
  EXPECT_FALSE(animator_->play("Missing"));
  EXPECT_TRUE(engine_->log().contains(platform::LogLevel::Error, "no state 'Missing'"));
}

TEST_F(ModelTickerTest, PauseStopsAnimationButNotAudio) {
  engine_->step(kStep);
  player_->play("AddShield");
  audio_->play();
  platform::time().set_time_scale(0.0F);
  // One second of frames passes. At time scale zero AddShield never gets to its event at 0.2 s,
  // and the single call counted is Deal's Hit from the first step.
  engine_->run_frames(10, kStep);
  EXPECT_EQ(calls_.size(), 1U) << "no animation event while paused";
  EXPECT_TRUE(player_->is_playing());
  EXPECT_FALSE(audio_->is_playing()) << "a 0.35 s sound ends in real time";
  platform::time().set_time_scale(1.0F);
  // AddShield moves to 0.3 s and passes its Hit at 0.2 s. Deal stands at 0.4 s, just before its
  // own Done, so exactly one call is added.
  engine_->run_frames(3, kStep);
  EXPECT_EQ(calls_.size(), 2U);
  engine_->run_frames(3, kStep);
  EXPECT_FALSE(player_->is_playing());
}

TEST(ModelTicker, UnknownOperationIsReportedWhenTheSceneGoesLive) {
  engine::EngineOptions options;
  options.seed = 1;
  engine::Engine engine(options);
  engine.register_scene(0, [](engine::SceneBuilder& scene) {
    platform::Object& object = scene.add_object("Panel");
    auto& player = object.add<platform::AnimationPlayer>();
    player.clips = {{"Deal", 1.0F, false, {{0.5F, "RandomizeJokr"}}}};
  });
  // Panel has no component offering this operation. The error must be there straight after
  // loading, with no frame stepped, well before the event's time of 0.5 s.
  engine.load_scene(0);
  EXPECT_TRUE(engine.log().contains(platform::LogLevel::Error, "Panel/RandomizeJokr"));
}

TEST(AudioSource, RestartLoopAndPlayOnAwake) {
  platform::AudioSource source;
  source.clip = {"game", 1.0F};
  source.loop = true;
  source.play();
  // Two full rounds of the 1 s clip are taken off, which leaves 2.5 - 2.0 = 0.5 s into the third.
  source.advance(2.5F);
  EXPECT_TRUE(source.is_playing());
  EXPECT_NEAR(source.time(), 0.5F, 1e-4);
  // Playing a source that is already playing starts it over at 0 and counts as another start.
  source.play();
  EXPECT_EQ(source.starts(), 2U);
  EXPECT_FLOAT_EQ(source.time(), 0.0F);
  source.stop();
  EXPECT_FALSE(source.is_playing());
}

}  // namespace

namespace {

class Listener : public platform::Component {
 public:
  int* hits = nullptr;
};

TEST(GuardedCallback, StopsReachingTheComponentOnceDestroyed) {
  engine::EngineOptions options;
  options.seed = 1;
  engine::Engine engine(options);
  int hits = 0;
  Listener* listener = nullptr;
  engine.register_scene(0, [&](engine::SceneBuilder& scene) {
    listener = &scene.add_object("Listener").add<Listener>();
    listener->hits = &hits;
  });
  engine.load_scene(0);
  // The wrapper passes its arguments on while the component lives. It can be kept longer than the
  // component, whose end turns later calls into no-ops.
  auto callback = listener->guarded([&hits](int by) { hits += by; });
  callback(2);
  EXPECT_EQ(hits, 2);
  // Destruction is carried out at the end of a frame, so the step below is needed before the
  // component is gone. The listener pointer must not be used after it.
  platform::objects().destroy(listener->object());
  engine.step(kStep);
  callback(5);
  EXPECT_EQ(hits, 2) << "a late backend answer must not reach a destroyed component";
}

}  // namespace
