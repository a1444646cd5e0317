// Plays every sound of a scene by name: components raise PlaySound and never reach it directly.
// It tells music from effects and honours the two persistent mute switches, which the menus
// toggle and announce on MusicOff and SfxOff. One per scene that makes sound.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "audio/sound.hpp"
#include "platform/component.hpp"

class AudioManager : public platform::Component {
 public:
  // Scene data; the records must not move once the manager is created.
  std::vector<Sound> sounds;
  std::map<std::string, Sound*, std::less<>> soundDictionary;

  // Broker handlers.
  void Play(const std::string& name);
  void StopMusic(int sceneIndex);
  void StopSfx();

  void on_created() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  void Unsubscribe();
};
