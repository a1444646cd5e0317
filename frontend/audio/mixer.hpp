// Plays the scene's audio players through SDL_mixer: each frame it mirrors every AudioSource
// model (start a channel when the model is started again, stop it when the model stops,
// volume and loop), with the synthesised sounds loaded by clip name. Owned by the window.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class AudioSource;
class Object;
}  // namespace platform

namespace frontend {

class Mixer {
 public:
  // Opens the audio device and synthesises the sounds. Without a device it stays silent and
  // says so once on standard error; everything else still works.
  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  bool open() const { return open_; }
  // Follows the models under `roots` (call once per frame).
  void sync(const std::vector<platform::Object*>& roots);
  // How many channels are sounding now (for tests and the frame log).
  int playing_channels() const;

 private:
  struct Track {
    int channel = -1;
    std::uint64_t starts = 0;
  };
  struct Chunk;

  void collect(platform::Object& object, std::vector<platform::AudioSource*>& out) const;
  Chunk* chunk_for(const std::string& name);

  bool open_ = false;
  bool audio_subsystem_ = false;
  std::map<std::string, std::unique_ptr<Chunk>, std::less<>> chunks_;
  std::map<const platform::AudioSource*, Track> tracks_;
  std::set<std::string, std::less<>> warned_;
};

}  // namespace frontend
