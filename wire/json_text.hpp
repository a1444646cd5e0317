// JSON text written straight into a string, byte for byte as dump_json would write the same
// values, for answers too hot to build as a tree first: quoted strings and integers, and the
// success envelope written in place around data that is written as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wire {

// The string quoted and escaped as dump_json escapes it (invalid UTF-8 replaced).
void append_json_string(std::string& out, std::string_view text);
void append_json_integer(std::string& out, std::int64_t value);

// A whole success body, success_body(data) to the byte: begin_success_body, then the data's
// JSON text, then end_success_body.
struct SuccessText {
  std::string body;
};
void begin_success_body(std::string& out);
void end_success_body(std::string& out);

}  // namespace wire
