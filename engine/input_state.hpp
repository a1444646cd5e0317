// The key state game code asks about. The front end (or a test) sets it before each frame;
// it keeps its value until set again.
#pragma once

#include "platform/input.hpp"

namespace engine {

class InputState final : public platform::Input {
 public:
  bool back_key() const override { return back_key_; }
  void set_back_key(bool held) { back_key_ = held; }

 private:
  bool back_key_ = false;
};

}  // namespace engine
