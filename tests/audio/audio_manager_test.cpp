// The audio manager on the real engine: one player per configured sound, the two mute switches as
// players' state (playing or not, how often started), and names the scene does not configure.
#include "audio/audio_manager.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/cardtable/scene_fixture.hpp"

namespace {

using platform::LogLevel;

// Music and effects get different volume and pitch, and the clip's name differs from the sound's,
// so a setting copied from the wrong place shows up in a comparison.
Sound MakeSound(const std::string& name, bool music, bool loop = false, float length = 1.0F) {
  Sound sound;
  sound.name = name;
  sound.Clip = platform::AudioClip{"clip " + name, length};
  sound.volume = music ? 0.4F : 0.9F;
  sound.pitch = music ? 1.0F : 1.2F;
  sound.SpatialBlend = 0.3F;
  sound.loop = loop;
  sound.music = music;
  return sound;
}

// The order matters: tests reach "button" as index 2, after the two music tracks. Effects take the
// default length of one second and do not loop.
std::vector<Sound> GameSounds() {
  std::vector<Sound> sounds{MakeSound("main", true, true, 60.0F), MakeSound("game", true, true, 90.0F)};
  for (const char* effect : {"button", "draw", "right", "wrong", "Effect1"})
    sounds.push_back(MakeSound(effect, false));
  return sounds;
}

class AudioManagerTest : public scene_test::SceneTest {
 protected:
  // Sets `manager` while the scene is built, so the other helpers work only after this call. The
  // list is captured by value, and a test that changes its own copy later does not touch the
  // scene.
  void start(std::vector<Sound> sounds = GameSounds()) {
    load([this, sounds](engine::SceneBuilder& scene) {
      manager = &scene.add_object("Audio").add<AudioManager>();
      manager->sounds = sounds;
    });
  }
  // An empty value writes nothing, which leaves the key missing instead of storing a zero.
  void mute(const char* key, std::optional<int> value) {
    if (value) engine->preferences().set_int(key, *value);
  }
  // Goes through the dictionary by name, so it cannot reach the player of a repeated record; that
  // test indexes `sounds` instead.
  platform::AudioSource& player(const std::string& name) const {
    return *manager->soundDictionary.at(name)->source;
  }

  AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, EachSoundGetsItsOwnPlayerWithItsSettings) {
  std::vector<Sound> sounds = GameSounds();
  // Index 2 is "button". The flag must reach its player, yet the player must still be silent after
  // the scene has started.
  sounds[2].playOnAwake = true;
  start(sounds);
  std::vector<platform::AudioSource*> players;
  for (platform::Component* component : manager->object().components()) {
    if (auto* source = dynamic_cast<platform::AudioSource*>(component)) players.push_back(source);
  }
  // Stops the test here on a mismatch, since the loop below indexes both lists with the same `i`.
  ASSERT_EQ(players.size(), sounds.size());
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const Sound& record = manager->sounds[i];
    ASSERT_EQ(record.source, players[i]) << record.name;
    // Compares addresses: the dictionary must point at the manager's own record, not at a copy of
    // it.
    EXPECT_EQ(manager->soundDictionary.at(record.name), &record);
    EXPECT_EQ(record.source->clip.name, "clip " + record.name);
    EXPECT_EQ(record.source->volume, record.volume);
    EXPECT_EQ(record.source->pitch, record.pitch);
    EXPECT_EQ(record.source->loop, record.loop);
    EXPECT_EQ(record.source->play_on_awake, record.playOnAwake);
    // The player exists before its settings: nothing starts on its own.
    EXPECT_FALSE(record.source->is_playing()) << record.name;
  }
}

// The two switches are the stored preference values, with an empty one meaning the key is never
// written; `plays` is the outcome for `sound`.
struct MuteCase {
  const char* name;
  std::optional<int> music_off;
  std::optional<int> sfx_off;
  const char* sound;
  bool plays;
};

class MuteTest : public AudioManagerTest, public ::testing::WithParamInterface<MuteCase> {};

// The switches are written after the scene has started, so the manager has to look at them when
// the sound is asked for, not once at the start.
TEST_P(MuteTest, PlaySoundHonoursTheSwitchOfItsKind) {
  const MuteCase& c = GetParam();
  start();
  mute("MusicOff", c.music_off);
  mute("SfxOff", c.sfx_off);
  EventBroker::CallPlaySound(c.sound);
  EXPECT_EQ(player(c.sound).is_playing(), c.plays);
  EXPECT_EQ(player(c.sound).starts(), c.plays ? 1U : 0U);
}

// Only the value 1 mutes: with 2 in both keys "game" still plays, and so does "Effect1" with no
// keys at all. The crossed cases show that each switch leaves the other kind alone.
INSTANTIATE_TEST_SUITE_P(Switches, MuteTest,
                         ::testing::Values(MuteCase{"music_muted_game", 1, 0, "game", false},
                                           MuteCase{"music_muted_draw", 1, 0, "draw", true},
                                           MuteCase{"sfx_muted_game", 0, 1, "game", true},
                                           MuteCase{"sfx_muted_draw", 0, 1, "draw", false},
                                           MuteCase{"both_muted_main", 1, 1, "main", false},
                                           MuteCase{"both_muted_button", 1, 1, "button", false},
                                           MuteCase{"two_is_audible", 2, 2, "game", true},
                                           MuteCase{"missing_keys_are_audible", std::nullopt, std::nullopt,
                                                    "Effect1", true}),
                         scene_test::CaseName());

struct MusicCase {
  const char* name;
  int music_off;
  int scene;
  unsigned main_starts;
  unsigned game_starts;
};

class MusicSwitchTest : public AudioManagerTest, public ::testing::WithParamInterface<MusicCase> {};

// Nothing plays before the switch is raised, so the start counts come from this one call.
TEST_P(MusicSwitchTest, AudibleMusicStartsTheScenesOwnTrack) {
  const MusicCase& c = GetParam();
  start();
  mute("MusicOff", c.music_off);
  EventBroker::CallMusicOff(c.scene);
  EXPECT_EQ(player("main").starts(), c.main_starts);
  EXPECT_EQ(player("game").starts(), c.game_starts);
  EXPECT_EQ(player("main").is_playing(), c.main_starts > 0);
  EXPECT_EQ(player("game").is_playing(), c.game_starts > 0);
  EXPECT_FALSE(player("button").is_playing());
}

// Scene 3 starts "game", scenes 1 and 2 start "main", and scenes 0 and 7 start neither, even
// though their music is audible.
INSTANTIATE_TEST_SUITE_P(Scenes, MusicSwitchTest,
                         ::testing::Values(MusicCase{"game_scene", 0, 3, 0, 1},
                                           MusicCase{"main_menu", 0, 2, 1, 0},
                                           MusicCase{"account_scene", 0, 1, 1, 0},
                                           MusicCase{"loading_scene", 0, 0, 0, 0},
                                           MusicCase{"unknown_scene", 2, 7, 0, 0}),
                         scene_test::CaseName());

TEST_F(AudioManagerTest, MusicSwitchRestartsTheTrackFromItsBeginning) {
  start();
  EventBroker::CallPlaySound("game");
  // Twelve seconds into a track of ninety, so the zero expected below can only come from a
  // restart. The second start is the switch's, the first was CallPlaySound's.
  player("game").advance(12.0F);
  ASSERT_GT(player("game").time(), 0.0F);
  EventBroker::CallMusicOff(3);
  EXPECT_EQ(player("game").time(), 0.0F);
  EXPECT_EQ(player("game").starts(), 2U);
}

TEST_F(AudioManagerTest, MutedMusicSwitchStopsAllMusicAndNoEffect) {
  start();
  for (const char* name : {"main", "game", "button"}) EventBroker::CallPlaySound(name);
  // Writing the preference alone is not what the test relies on; the event that follows makes the
  // manager act on it. Both tracks must stop, not just scene 3's own "game".
  mute("MusicOff", 1);
  EventBroker::CallMusicOff(3);
  EXPECT_FALSE(player("main").is_playing());
  EXPECT_FALSE(player("game").is_playing());
  EXPECT_TRUE(player("button").is_playing());
}

// The parameter is the value SfxOff holds when the event is raised: 0 for audible, 1 for muted.
class SfxSwitchTest : public AudioManagerTest, public ::testing::WithParamInterface<int> {};

// Whatever the switch now says, effects that still play are cut and music goes on.
TEST_P(SfxSwitchTest, SfxSwitchCutsPlayingEffects) {
  start();
  for (const char* name : {"game", "button", "draw"}) EventBroker::CallPlaySound(name);
  mute("SfxOff", GetParam());
  EventBroker::CallSfxOff();
  EXPECT_FALSE(player("button").is_playing());
  EXPECT_FALSE(player("draw").is_playing());
  EXPECT_TRUE(player("game").is_playing());
}

INSTANTIATE_TEST_SUITE_P(NewValue, SfxSwitchTest, ::testing::Values(0, 1));

TEST_F(AudioManagerTest, PlayingASoundAgainRestartsItsOnePlayer) {
  start();
  EventBroker::CallPlaySound("button");
  // Half of the one-second clip, so the second call meets a player that is still running.
  player("button").advance(0.5F);
  EventBroker::CallPlaySound("button");
  EXPECT_TRUE(player("button").is_playing());
  EXPECT_EQ(player("button").starts(), 2U);
  EXPECT_EQ(player("button").time(), 0.0F);
}

// The name has no record, so the call must end in a warning, with every configured player left at
// zero starts.
TEST_F(AudioManagerTest, UnconfiguredNameIsIgnoredWithAWarning) {
  start();
  EventBroker::CallPlaySound("fanfare");
  EXPECT_TRUE(logged(LogLevel::Warning, "no sound 'fanfare'"));
  for (const Sound& sound : manager->sounds) EXPECT_EQ(sound.source->starts(), 0U) << sound.name;
}

TEST_F(AudioManagerTest, RepeatedNamePlaysTheFirstRecord) {
  std::vector<Sound> sounds = GameSounds();
  Sound second = MakeSound("button", false);
  // The repeated record goes to the end of the list with the same name but another clip; the first
  // "button" stays at index 2.
  second.Clip.name = "clip second button";
  sounds.push_back(second);
  start(sounds);
  EXPECT_TRUE(logged(LogLevel::Warning, "sound 'button' is configured twice"));
  EventBroker::CallPlaySound("button");
  EXPECT_EQ(manager->sounds[2].source->starts(), 1U);
  EXPECT_EQ(manager->sounds.back().source->starts(), 0U);
  // The repeated record still has its player, so the switches reach it.
  manager->sounds.back().source->play();
  // The dictionary cannot lead to this player under its name, so the switch has to go through all
  // records.
  EventBroker::CallSfxOff();
  EXPECT_FALSE(manager->sounds.back().source->is_playing());
}

// No mute key is set, so with the manager enabled these two calls would start "button" and "game".
// Zero starts show that its handlers no longer run.
TEST_F(AudioManagerTest, DisabledManagerLeavesTheBroker) {
  start();
  manager->set_enabled(false);
  EventBroker::CallPlaySound("button");
  EventBroker::CallMusicOff(3);
  EXPECT_EQ(player("button").starts(), 0U);
  EXPECT_EQ(player("game").starts(), 0U);
}

}  // namespace
