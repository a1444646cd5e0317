// Where game code finds the platform: the engine installs its implementations at start and
// game code reaches them through these functions. Only the log has a fallback (standard error),
// so code that logs works before an engine exists.
#pragma once

namespace platform {

class Log;
class Random;
class Time;
class Objects;
class Scenes;
class Preferences;
class Device;
class Input;
class MainThread;
class Backend;

struct Services {
  Log* log = nullptr;
  Random* random = nullptr;
  Time* time = nullptr;
  Objects* objects = nullptr;
  Scenes* scenes = nullptr;
  Preferences* preferences = nullptr;
  Device* device = nullptr;
  Input* input = nullptr;
  MainThread* main_thread = nullptr;
  Backend* backend = nullptr;
};

// Replaces the installed services; pass {} to clear them.
void install(const Services& services);
const Services& services();

Log& log();
Random& random();
Time& time();
Objects& objects();
Scenes& scenes();
Preferences& preferences();
Device& device();
Input& input();
MainThread& main_thread();
Backend& backend();

}  // namespace platform
