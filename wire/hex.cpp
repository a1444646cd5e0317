/*
 * Turns bytes into hexadecimal text, with both to_hex forms ending in append_hex.
 */
#include "wire/hex.hpp"

#include <array>

namespace wire {

void append_hex(std::string& out, std::string_view bytes, bool upper) {
  const std::string_view digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 2);
  for (const char ch : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and give a wrong index.
    const auto byte = static_cast<unsigned char>(ch);
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0FU]);
  }
}

std::string to_hex(std::string_view bytes, bool upper) {
  std::string out;
  append_hex(out, bytes, upper);
  return out;
}

std::string to_hex(std::uint32_t value) {
  std::array<char, 4> bytes{};
  // Fills from the last byte backwards: 0x12AB becomes 00 00 12 AB, hence "000012ab".
  for (std::size_t i = bytes.size(); i-- > 0; value >>= 8) bytes[i] = static_cast<char>(value & 0xFFU);
  return to_hex(std::string_view(bytes.data(), bytes.size()));
}

}  // namespace wire
