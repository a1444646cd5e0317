// Bytes as hexadecimal digits, two to a byte, high digit first: the one encoder behind
// tickets, identifiers and the escapes of the stored preferences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wire {

void append_hex(std::string& out, std::string_view bytes, bool upper = false);
std::string to_hex(std::string_view bytes, bool upper = false);
// Eight lower-case digits, most significant first.
std::string to_hex(std::uint32_t value);

}  // namespace wire
