/*
 * Keeps the playback position of one sound, scaled by pitch, until the clip wraps or stops.
 */
#include "platform/audio.hpp"

#include <cmath>

namespace platform {

void AudioSource::play() {
  playing_ = true;
  time_ = 0.0F;
  ++starts_;
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0.0F;
}

void AudioSource::on_enabled() {
  // Only the first enabling starts the sound; later ones leave it alone.
  if (play_on_awake && !awoken_) play();
  awoken_ = true;
}

void AudioSource::advance(float seconds) {
  if (!playing_) return;
  time_ += seconds * pitch;
  if (time_ < clip.length) return;
  if (loop && clip.length > 0.0F) {
    time_ = std::fmod(time_, clip.length);
  } else {
    stop();
  }
}

}  // namespace platform
