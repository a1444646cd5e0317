// Typed reads of the fields of one JSON object that remember the first wrong field by its path
// ("Statistics[1].Value"). The record decoders of the wire layer are written with it; a null
// field counts as absent, as clients send unset fields either way.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "wire/parsed.hpp"

namespace wire {

class FieldReader {
 public:
  // path: where the object sits in the document, "" for the top.
  FieldReader(const nlohmann::json& object, std::string path);

  bool ok() const { return !error_.has_value(); }
  const std::optional<FieldError>& error() const { return error_; }
  // The path of a field of this object.
  std::string path_of(std::string_view name) const;

  bool has(std::string_view name) const;
  // The field itself, or nullptr when absent or null.
  const nlohmann::json* field(std::string_view name) const;

  void string(std::string_view name, std::string& out, bool required);
  void optional_string(std::string_view name, std::optional<std::string>& out);
  void boolean(std::string_view name, bool& out);
  void optional_boolean(std::string_view name, std::optional<bool>& out);
  void int32(std::string_view name, std::int32_t& out, bool required);
  void optional_int32(std::string_view name, std::optional<std::int32_t>& out);
  void optional_uint32(std::string_view name, std::optional<std::uint32_t>& out);
  void uint32(std::string_view name, std::uint32_t& out, bool required);

  // Records a failure at a field of this object (first failure wins).
  void fail(std::string_view name, std::string message);
  // Adopts the failure of a nested reader or decoder.
  void fail(FieldError error);

 private:
  template <class T>
  bool integer(std::string_view name, T& out, bool required, std::string_view kind);

  const nlohmann::json& object_;
  std::string path_;
  std::optional<FieldError> error_;
};

// "name[index]" under path.
std::string element_path(const std::string& path, std::size_t index);

// The text as JSON, or a FieldError at "body" that says where it broke.
Parsed<nlohmann::json> parse_json_text(std::string_view text);

// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown on.
std::string dump_json(const nlohmann::json& value);

}  // namespace wire
