// The display-name rule: a typed name becomes the name shown (NFC, blanks trimmed at both ends)
// and the key that uniqueness compares (case-folded, invisible characters dropped, and mapped
// to the Unicode confusables skeleton, so look-alikes across case, width and script collide).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace backend::names {

inline constexpr std::size_t kMinLength = 3;
inline constexpr std::size_t kMaxLength = 25;

enum class NameFault {
  NotUtf8,
  WrongLength,  // also a name with nothing visible in it
  Control,      // a control character (C0, C1, NUL), or a line or paragraph separator
  Invisible,    // a format character or a filler inside a name that is not a look-alike
};

struct Name {
  std::string shown;  // as typed, after NFC and trimming
  std::string key;
  // Holds a format or other invisible character (zero-width space, soft hyphen, a bidi
  // override): refused unless the key is taken, where the look-alike is the truer answer.
  bool invisible_inside = false;
};

std::variant<Name, NameFault> read_display_name(std::string_view utf8);

// The key of a name already stored, whatever it holds; never refuses (its bytes when it is no
// UTF-8).
std::string stored_name_key(std::string_view utf8);

}  // namespace backend::names
