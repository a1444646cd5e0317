// Audio player model: clip, volume, pitch, loop and play-on-start; started from the beginning and
// stopped. Headless it only keeps its state (the silent device); the window's mixer mirrors it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.hpp"

namespace platform {

struct AudioClip {
  std::string name;
  float length = 1.0F;  // seconds at pitch 1
};

class AudioSource : public Component {
 public:
  AudioClip clip;
  float volume = 1.0F;
  float pitch = 1.0F;
  bool loop = false;
  bool play_on_awake = false;

  // Starts the clip from its beginning, restarting it when it already plays.
  void play();
  void stop();
  bool is_playing() const { return playing_; }
  float time() const { return time_; }
  // How many times the clip was started; the mixer restarts its channel when this moves.
  std::uint64_t starts() const { return starts_; }

  // Audio runs in real time: the engine passes unscaled seconds.
  void advance(float seconds);

  void on_enabled() override;

 private:
  bool playing_ = false;
  bool awoken_ = false;
  float time_ = 0.0F;
  std::uint64_t starts_ = 0;
};

}  // namespace platform
