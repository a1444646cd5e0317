#include "wire/json_text.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

#include "wire/json_fields.hpp"

namespace wire {

void append_json_string(std::string& out, std::string_view text) {
  // Printable ASCII without quote or backslash is written as it is; anything else goes the
  // library's way, so escapes and replacements stay exactly its own.
  bool plain = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
      plain = false;
      break;
    }
  }
  if (!plain) {
    out += dump_json(nlohmann::json(std::string(text)));
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

void append_json_integer(std::string& out, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The envelope's keys in their encoded (sorted) order, data between code and status.
void begin_success_body(std::string& out) { out += R"({"code":200,"data":)"; }

void end_success_body(std::string& out) { out += R"(,"status":"OK"})"; }

}  // namespace wire
