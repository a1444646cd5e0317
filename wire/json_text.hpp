// JSON text written straight into a string, byte for byte as dump_json would write the same
// values, for answers too hot to build as a tree first: quoted strings and integers, and the
// success envelope around data that is already text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wire {

// The string quoted and escaped as dump_json escapes it (invalid UTF-8 replaced).
void append_json_string(std::string& out, std::string_view text);
void append_json_integer(std::string& out, std::int64_t value);

// The text of data, already JSON, in the success envelope: success_body(data) to the byte.
struct DataText {
  std::string text;
};
std::string success_text_body(const DataText& data);

}  // namespace wire
