/*
 * Builds a scene's AudioManager from names alone: each name is looked up in a constant table, and
 * the entry found there is copied into a new Sound record. A new sound therefore needs a table row
 * before a scene can ask for it.
 */
#include "scenes/scene_sounds.hpp"

#include <stdexcept>
#include <string>

#include "audio/audio_manager.hpp"
#include "platform/object.hpp"

namespace scenes {
namespace {

struct Entry {
  std::string_view name;
  float length;
  float volume;
  bool loop;
  bool music;
};

// Lengths match the sounds the front end makes.
constexpr Entry kSounds[] = {{"game", 16.0F, 0.45F, true, true},    {"main", 9.6F, 0.45F, true, true},
                             {"button", 0.12F, 0.8F, false, false}, {"draw", 0.3F, 0.8F, false, false},
                             {"right", 0.5F, 0.8F, false, false},   {"wrong", 0.6F, 0.8F, false, false},
                             {"Effect1", 1.2F, 0.8F, false, false}};

const Entry& entry_of(std::string_view name) {
  for (const Entry& entry : kSounds) {
    if (entry.name == name) return entry;
  }
  throw std::invalid_argument("no sound named '" + std::string(name) + "'");
}

}  // namespace

void add_audio_manager(platform::Object& object, std::initializer_list<std::string_view> names) {
  auto& manager = object.add<AudioManager>();
  for (const std::string_view name : names) {
    // Looked up before the record is added, so an unknown name throws without leaving an empty
    // Sound behind; sounds named earlier are already in the manager.
    const Entry& entry = entry_of(name);
    Sound& sound = manager.sounds.emplace_back();
    sound.name = std::string(entry.name);
    sound.Clip = {sound.name, entry.length};
    sound.volume = entry.volume;
    sound.pitch = 1.0F;
    sound.loop = entry.loop;
    sound.music = entry.music;
  }
}

}  // namespace scenes
