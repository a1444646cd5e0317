// Keys the game asks about directly.
#pragma once

namespace platform {

class Input {
 public:
  virtual ~Input() = default;
  // Whether the back key (Escape) is held in the current frame.
  virtual bool back_key() const = 0;
};

}  // namespace platform
