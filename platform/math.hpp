// Small value types for positions and colours shared by game code, engine and front end.
#pragma once

namespace platform {

struct Vec3 {
  float x = 0.0F;
  float y = 0.0F;
  float z = 0.0F;
  bool operator==(const Vec3&) const = default;
};

struct Color {
  float r = 1.0F;
  float g = 1.0F;
  float b = 1.0F;
  float a = 1.0F;
  bool operator==(const Color&) const = default;
};

}  // namespace platform
