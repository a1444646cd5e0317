/*
 * Mirrors the play state of the scene's audio sources onto SDL_mixer channels. The constructor
 * opens the device and renders the listed sounds into a cache keyed by clip name. Once a frame,
 * sync walks the object trees, drops tracks whose source has gone, and starts, stops or re-levels
 * channels for the rest. If the device did not open, open_ stays false and sync returns at once.
 */
#include "frontend/audio/mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontend/audio/synth.hpp"
#include "platform/audio.hpp"
#include "platform/object.hpp"

namespace frontend {

struct Mixer::Chunk {
  std::vector<std::uint8_t> wav;
  Mix_Chunk* chunk = nullptr;
  ~Chunk() {
    if (chunk != nullptr) Mix_FreeChunk(chunk);
  }
};

Mixer::Mixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "nextcard: no audio (%s); playing silently\n", SDL_GetError());
    return;
  }
  // Kept apart from open_ because the subsystem can start while the device still fails to open,
  // and the destructor must quit it even then.
  audio_subsystem_ = true;
  if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::fprintf(stderr, "nextcard: no audio device (%s); playing silently\n", Mix_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(32);
  for (const std::string_view name : synthesized_names()) chunk_for(std::string(name));
}

Mixer::~Mixer() {
  if (open_) Mix_HaltChannel(-1);
  // Chunks are freed here, after playback halts and before the mixer closes. Left to member
  // destruction, they would be freed after Mix_CloseAudio.
  chunks_.clear();
  if (open_) Mix_CloseAudio();
  if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mixer::Chunk* Mixer::chunk_for(const std::string& name) {
  if (const auto found = chunks_.find(name); found != chunks_.end()) return found->second.get();
  auto made = std::make_unique<Chunk>();
  const std::vector<float> samples = synthesize(name);
  if (!samples.empty()) {
    made->wav = wav_bytes(samples);
    // The loader converts to the device's own format and rate.
    made->chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(made->wav.data(), static_cast<int>(made->wav.size())), 1);
    made->wav.clear();
  }
  if (made->chunk == nullptr && !warned_.contains(name)) {
    std::fprintf(stderr, "nextcard: no sound for clip '%s'\n", name.c_str());
    warned_.insert(name);
  }
  // A failed clip is cached too, with a null chunk, so sync does not synthesise it again each
  // frame.
  return chunks_.emplace(name, std::move(made)).first->second.get();
}

void Mixer::collect(platform::Object& object, std::vector<platform::AudioSource*>& out) const {
  if (!object.active_in_hierarchy()) return;
  for (platform::Component* component : object.components()) {
    if (auto* source = dynamic_cast<platform::AudioSource*>(component);
        source != nullptr && source->enabled()) {
      out.push_back(source);
    }
  }
  for (platform::Object* kid : object.children()) collect(*kid, out);
}

void Mixer::sync(const std::vector<platform::Object*>& roots) {
  if (!open_) return;
  std::vector<platform::AudioSource*> sources;
  for (platform::Object* root : roots) collect(*root, sources);
  // Sources gone (destroyed or inactive) stop sounding.
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    if (std::find(sources.begin(), sources.end(), it->first) == sources.end()) {
      if (it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
      it = tracks_.erase(it);
    } else {
      ++it;
    }
  }
  for (platform::AudioSource* source : sources) {
    Track& track = tracks_[source];
    // The start counter catches a source started again while its earlier sound still plays, which
    // is_playing alone would not show.
    const bool restarted = source->starts() != track.starts;
    track.starts = source->starts();
    const bool sounding = track.channel >= 0 && Mix_Playing(track.channel) != 0 &&
                          Mix_GetChunk(track.channel) == chunk_for(source->clip.name)->chunk;
    if (!source->is_playing()) {
      if (sounding) Mix_HaltChannel(track.channel);
      track.channel = -1;
      continue;
    }
    if (restarted || (!sounding && source->loop)) {
      if (sounding) Mix_HaltChannel(track.channel);
      Mix_Chunk* chunk = chunk_for(source->clip.name)->chunk;
      // The first -1 asks for a free channel; as loop count, -1 repeats endlessly and 0 plays
      // once. With all 32 channels busy the result is -1: a looping source tries again next frame,
      // a one-shot is dropped.
      track.channel = chunk == nullptr ? -1 : Mix_PlayChannel(-1, chunk, source->loop ? -1 : 0);
    }
    if (track.channel >= 0) {
      const float volume = std::clamp(source->volume, 0.0F, 1.0F);
      Mix_Volume(track.channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    }
  }
}

int Mixer::playing_channels() const { return open_ ? Mix_Playing(-1) : 0; }

}  // namespace frontend
