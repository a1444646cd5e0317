// The display-name rule shared by every name entry of the game: no "-", "_" or blank, and at
// least four characters counted in 16-bit text units. Each entry shows its own messages.
#pragma once

#include <cstddef>
#include <string_view>

namespace online {

enum class DisplayNameCheck { Accepted, InvalidCharacters, TooShort };

inline constexpr std::size_t kMinDisplayNameUnits = 4;
// The server refuses longer names, so the entry fields stop there.
inline constexpr std::size_t kMaxDisplayNameUnits = 25;

// The characters are checked first: a short name with a blank is refused for the blank.
DisplayNameCheck CheckDisplayName(std::string_view name);

}  // namespace online
