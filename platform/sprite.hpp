// A picture known by name. Game logic only passes pictures around; the front end draws them
// from the name, so scene data can name any picture the front end knows how to make.
#pragma once

#include <string>

namespace platform {

struct Sprite {
  std::string name;

  bool empty() const { return name.empty(); }
  bool operator==(const Sprite&) const = default;
};

}  // namespace platform
