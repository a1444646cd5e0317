// Shows every problem the player must see: each NetProblemMessage becomes a popup made from the
// scene's template, as the last child of the messager's object, so the newest lies on top.
// One sits in every scene that raises problems; the template says how a popup closes.
#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/scenes.hpp"

class NetworkMessager : public platform::Component {
 public:
  // The popup; its first active text label receives the message.
  platform::Template netProblem;

  void on_enabled() override;
  void on_disabled() override;

  // Handler of NetProblemMessage.
  void NetProblem(const std::string& message);
};
