// One configured sound of a scene's audio manager: its name, clip and playback settings,
// whether it is music, and the player made for it at set-up.
#pragma once

#include <string>

#include "platform/audio.hpp"

class Sound {
 public:
  // The name raised with PlaySound; unique within one manager.
  std::string name;
  platform::AudioClip Clip;
  float volume = 0.0F;  // 0 to 1
  float pitch = 0.0F;   // 0.1 to 3
  // Carried with the record; the player keeps its own blend.
  float SpatialBlend = 1.0F;  // 0 to 1
  bool loop = false;
  bool playOnAwake = false;
  // Music is muted by "MusicOff", everything else by "SfxOff".
  bool music = false;
  // Made at set-up, not configured.
  platform::AudioSource* source = nullptr;
};
