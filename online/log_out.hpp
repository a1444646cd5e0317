// Log-out: deletes every local preference and goes back to the loading scene behind an overlay
// whose bar fills by a fixed step each frame; the loading scene then logs the same device in.
#pragma once

#include <memory>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/scenes.hpp"
#include "platform/widgets.hpp"

class LogOut : public platform::Component {
 public:
  platform::Object* loadingUI = nullptr;
  platform::Image* LoadingBar = nullptr;

  // Bound to the log-out control. A press while a log-out runs is ignored.
  void DoLogOut();

 private:
  platform::Routine loadsecne();

  std::shared_ptr<platform::SceneLoad> load_;
};
