#include "audio/audio_manager.hpp"

#include "events/event_broker.hpp"
#include "online/preference_keys.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"

namespace {

constexpr int kAccountScene = 1;
constexpr int kMainMenuScene = 2;
constexpr int kGameScene = 3;

// 1 means muted; any other value, a missing key included, counts as audible.
bool Muted(std::string_view key) { return platform::preferences().get_int(key) == 1; }

}  // namespace

void AudioManager::on_created() {
  EventBroker::PlaySound.Subscribe<&AudioManager::Play>(this);
  EventBroker::MusicOff.Subscribe<&AudioManager::StopMusic>(this);
  EventBroker::SfxOff.Subscribe<&AudioManager::StopSfx>(this);
  for (Sound& sound : sounds) {
    if (!soundDictionary.emplace(sound.name, &sound).second) {
      platform::log().warning("audio: sound '" + sound.name + "' is configured twice; the first one plays");
    }
    // Every record gets its player, a repeated one too: the mute switches stop them all.
    sound.source = &object().add<platform::AudioSource>();
    sound.source->play_on_awake = sound.playOnAwake;
    sound.source->loop = sound.loop;
    sound.source->clip = sound.Clip;
    sound.source->volume = sound.volume;
    sound.source->pitch = sound.pitch;
  }
}

void AudioManager::on_disabled() { Unsubscribe(); }

// A component created disabled never runs on_disabled; its handlers must not outlive it.
void AudioManager::on_destroyed() { Unsubscribe(); }

void AudioManager::Unsubscribe() {
  EventBroker::PlaySound.Unsubscribe<&AudioManager::Play>(this);
  EventBroker::MusicOff.Unsubscribe<&AudioManager::StopMusic>(this);
  EventBroker::SfxOff.Unsubscribe<&AudioManager::StopSfx>(this);
}

void AudioManager::Play(const std::string& name) {
  const auto found = soundDictionary.find(name);
  if (found == soundDictionary.end()) {
    platform::log().warning("audio: no sound '" + name + "' in this scene");
    return;
  }
  const Sound& sound = *found->second;
  if (sound.music ? Muted(online::keys::kMusicOff) : Muted(online::keys::kSfxOff)) return;
  // One player per name: a sound that still plays starts over instead of overlapping itself.
  if (sound.source != nullptr) sound.source->play();
}

void AudioManager::StopMusic(int sceneIndex) {
  const bool muted = Muted(online::keys::kMusicOff);
  for (const Sound& sound : sounds) {
    if (!sound.music || sound.source == nullptr) continue;
    if (muted) {
      sound.source->stop();
    } else if (((sceneIndex == kAccountScene || sceneIndex == kMainMenuScene) && sound.name == "main") ||
               (sceneIndex == kGameScene && sound.name == "game")) {
      sound.source->play();
    }
  }
}

void AudioManager::StopSfx() {
  // Whatever the switch now says: effects that are playing are cut, later ones follow Play.
  for (const Sound& sound : sounds) {
    if (!sound.music && sound.source != nullptr) sound.source->stop();
  }
}
