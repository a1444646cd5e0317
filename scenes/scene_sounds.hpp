// The sounds a scene's audio manager plays, chosen by name from the one list of every sound the
// front end makes (with its length, volume and whether it loops as music).
#pragma once

#include <initializer_list>
#include <string_view>

namespace platform {
class Object;
}

namespace scenes {

// Adds an AudioManager to `object` with the named sounds, in the order given. An unknown name
// is a mistake in the scene data and throws std::invalid_argument.
void add_audio_manager(platform::Object& object, std::initializer_list<std::string_view> names);

}  // namespace scenes
