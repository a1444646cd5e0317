// Scene data's own helper: removes its object a set time after it starts (a celebration that
// plays once and goes), and plays its object's first clip when it starts.
#pragma once

#include "platform/call_table.hpp"
#include "platform/component.hpp"

namespace scenes {

class TimedRemoval : public platform::Component {
 public:
  float seconds = 1.0F;

  const platform::CallTable& calls() const override;
  void on_started() override;
  void Remove();
};

}  // namespace scenes
