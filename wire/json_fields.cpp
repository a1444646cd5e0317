/*
 * Reads typed fields out of a JSON object and converts between JSON and text without letting bad
 * input throw. A FieldReader holds at most one error: once it is set, the typed reads return at
 * once and later failures are ignored. A decoder can therefore read its fields in a row and check
 * ok() at the end.
 */
#include "wire/json_fields.hpp"

#include <limits>

namespace wire {

// Keeps a reference to the object, not a copy, so the JSON must outlive the reader.
FieldReader::FieldReader(const nlohmann::json& object, std::string path)
    : object_(object), path_(std::move(path)) {
  if (!object_.is_object()) {
    error_ = FieldError{path_.empty() ? "body" : path_, "must be a JSON object"};
  }
}

// With path "Statistics[1]", the name "Value" gives "Statistics[1].Value"; at the top the name
// stands alone.
std::string FieldReader::path_of(std::string_view name) const {
  if (path_.empty()) return std::string(name);
  std::string path = path_;
  path += '.';
  path += name;
  return path;
}

bool FieldReader::has(std::string_view name) const { return field(name) != nullptr; }

// The pointer leads into the object being read and is valid only as long as that element is.
const nlohmann::json* FieldReader::field(std::string_view name) const {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(name);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

void FieldReader::fail(std::string_view name, std::string message) {
  if (!error_) error_ = FieldError{path_of(name), std::move(message)};
}

void FieldReader::fail(FieldError error) {
  if (!error_) error_ = std::move(error);
}

// out is written only on success, so an absent optional field leaves the caller's default in
// place.
void FieldReader::string(std::string_view name, std::string& out, bool required) {
  if (error_) return;
  const nlohmann::json* value = field(name);
  if (value == nullptr) {
    if (required) fail(name, "is required");
    return;
  }
  if (!value->is_string()) return fail(name, "must be a string");
  out = value->get<std::string>();
}

void FieldReader::optional_string(std::string_view name, std::optional<std::string>& out) {
  if (error_ || !has(name)) return;
  std::string text;
  // Absence was ruled out above, so this can fail only on a wrong type, and the local text keeps
  // out untouched then.
  string(name, text, true);
  if (ok()) out = std::move(text);
}

void FieldReader::boolean(std::string_view name, bool& out) {
  if (error_) return;
  const nlohmann::json* value = field(name);
  if (value == nullptr) return;
  if (!value->is_boolean()) return fail(name, "must be true or false");
  out = value->get<bool>();
}

void FieldReader::optional_boolean(std::string_view name, std::optional<bool>& out) {
  if (error_ || !has(name)) return;
  bool flag = false;
  boolean(name, flag);
  if (ok()) out = flag;
}

// True only when out was set; false covers both an absent field and a failure, which the optional
// readers rely on to leave their value empty.
template <class T>
bool FieldReader::integer(std::string_view name, T& out, bool required, std::string_view kind) {
  if (error_) return false;
  const nlohmann::json* value = field(name);
  if (value == nullptr) {
    if (required) fail(name, "is required");
    return false;
  }
  std::string expected = "must be a " + std::string(kind) + " integer";
  // Comes first because is_number_integer also holds for unsigned values, and those above the
  // int64 range would wrap if read as signed. For int32, 2147483648 exceeds the maximum of
  // 2147483647 and fails.
  if (value->is_number_unsigned()) {
    auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      fail(name, expected);
      return false;
    }
    out = static_cast<T>(number);
    return true;
  }
  if (value->is_number_integer()) {
    auto number = value->get<std::int64_t>();
    // The upper bound is tested only for positive numbers, since -5 cast to unsigned would look
    // huge and be refused. For uint32 the minimum is 0, so -1 fails here.
    if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (number > 0 &&
         static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      fail(name, expected);
      return false;
    }
    out = static_cast<T>(number);
    return true;
  }
  // Reached by strings, booleans and floating-point numbers, so 1.0 is refused too.
  fail(name, expected);
  return false;
}

void FieldReader::int32(std::string_view name, std::int32_t& out, bool required) {
  integer(name, out, required, "32-bit");
}

void FieldReader::optional_int32(std::string_view name, std::optional<std::int32_t>& out) {
  std::int32_t number = 0;
  if (integer(name, number, false, "32-bit")) out = number;
}

void FieldReader::uint32(std::string_view name, std::uint32_t& out, bool required) {
  integer(name, out, required, "non-negative 32-bit");
}

void FieldReader::optional_uint32(std::string_view name, std::optional<std::uint32_t>& out) {
  std::uint32_t number = 0;
  if (integer(name, number, false, "non-negative 32-bit")) out = number;
}

std::string element_path(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

Parsed<nlohmann::json> parse_json_text(std::string_view text) {
  // Our own message: the library's would quote the input, which may hold credentials.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  // With exceptions turned off, the library marks a failed parse by a discarded value.
  if (value.is_discarded()) {
    return FieldError{"body", "is not valid JSON"};
  }
  return value;
}

std::string dump_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace wire
