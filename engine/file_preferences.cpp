/*
 * Keeps the preferences in a map and moves them to and from one text file. The constructor loads
 * the file through decode, the setters change the map and raise dirty_ only on a real change, and
 * save, which the destructor also runs, writes encode's text and lowers the flag unless the write
 * failed. decode accepts a file as a whole or not at all, so values_ never holds part of a damaged
 * one. The checksum covers the body only; the header is checked field by field.
 */
#include "engine/file_preferences.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

#include "engine/atomic_file.hpp"
#include "platform/log.hpp"
#include "wire/hex.hpp"

namespace engine {
namespace {

constexpr std::string_view kMagic = "nextcard-preferences";
constexpr int kVersion = 1;

// Table-driven CRC-32 with the reflected polynomial 0xEDB88320, started from all ones and inverted
// at the end; the text 123456789 gives cbf43926. The table is built on the first call. Changing
// any of these constants makes existing files fail their checksum.
std::uint32_t crc32(std::string_view data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char ch : data) {
    crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFU] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFU;
}

// Leaves only printable ASCII other than space and backslash as it is. A space separates fields
// and a newline ends an entry, so neither may appear raw in a token: "a b" becomes a\x20b.
void escape_into(std::string& out, std::string_view text) {
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte > 0x20 && byte < 0x7F && ch != '\\') {
      out += ch;
    } else {
      out += "\\x";
      wire::append_hex(out, std::string_view(&ch, 1));
    }
  }
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::optional<std::string> unescape(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] != '\\') {
      out += token[i];
      continue;
    }
    // An escape takes four characters, so index i + 3 must lie inside the token; a\x4 is refused
    // rather than read past its end.
    if (i + 3 >= token.size() || token[i + 1] != 'x') return std::nullopt;
    const int high = hex_digit(token[i + 2]);
    const int low = hex_digit(token[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>((high << 4) | low);
    i += 3;
  }
  return out;
}

// Succeeds only when the whole token is one number in range: from_chars reports overflow through
// ec, and comparing end with the token's end refuses trailing characters, as in 12x.
template <class Int>
bool parse_number(std::string_view token, Int& value, int base = 10) {
  if (token.empty()) return false;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value, base);
  return ec == std::errc{} && end == token.data() + token.size();
}

// Keeps empty parts, so n separators give n + 1 parts. An entry with an empty text, "s name ",
// therefore still has three fields, the last one empty. The parts are views into the line's buffer
// and must not outlive it.
std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = line.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(line.substr(start));
      return parts;
    }
    parts.push_back(line.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

FilePreferences::FilePreferences(std::filesystem::path path, platform::Log& log)
    : path_(std::move(path)), log_(log) {
  if (!path_.empty()) load();
}

FilePreferences::~FilePreferences() {
  if (dirty_) save();
}

int FilePreferences::get_int(std::string_view key, int fallback) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  if (const int* value = std::get_if<int>(&found->second)) return *value;
  return fallback;
}

std::string FilePreferences::get_string(std::string_view key, std::string_view fallback) const {
  const auto found = values_.find(key);
  if (found != values_.end()) {
    if (const std::string* value = std::get_if<std::string>(&found->second)) return *value;
  }
  return std::string(fallback);
}

void FilePreferences::set_int(std::string_view key, int value) {
  const auto found = values_.find(key);
  if (found != values_.end()) {
    // An equal value leaves dirty_ alone, which spares a file write. A key that holds a text fails
    // get_if and is turned into an integer below.
    if (const int* old = std::get_if<int>(&found->second); old != nullptr && *old == value) return;
    found->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  dirty_ = true;
}

void FilePreferences::set_string(std::string_view key, std::string_view value) {
  const auto found = values_.find(key);
  if (found != values_.end()) {
    if (const std::string* old = std::get_if<std::string>(&found->second); old != nullptr && *old == value) {
      return;
    }
    found->second = std::string(value);
  } else {
    values_.emplace(std::string(key), std::string(value));
  }
  dirty_ = true;
}

bool FilePreferences::has_key(std::string_view key) const { return values_.contains(key); }

void FilePreferences::delete_all() {
  values_.clear();
  dirty_ = true;
}

void FilePreferences::save() {
  if (!dirty_) return;
  if (path_.empty()) {
    // The memory-only store counts as saved, so dirty() does not stay true for good.
    dirty_ = false;
    return;
  }
  const std::string error = write_file_atomically(path_, encode(values_));
  if (!error.empty()) {
    // Stays dirty so the next frame tries again; one line per failing stretch, not per frame.
    if (!save_failing_) log_.error("cannot save preferences: " + error);
    save_failing_ = true;
    return;
  }
  if (save_failing_) log_.info("preferences saved again after failures");
  save_failing_ = false;
  dirty_ = false;
}

std::string FilePreferences::encode(const Values& values) {
  std::string body;
  for (const auto& [key, value] : values) {
    body += std::holds_alternative<int>(value) ? "i " : "s ";
    escape_into(body, key);
    body += ' ';
    if (const int* number = std::get_if<int>(&value)) {
      body += std::to_string(*number);
    } else {
      escape_into(body, std::get<std::string>(value));
    }
    body += '\n';
  }
  std::string text(kMagic);
  // The body is built first because the header carries its checksum and byte count. A single key
  // "a b" with the value 5 gives the line i a\x20b 5 and a newline, so the length is 11.
  text += ' ' + std::to_string(kVersion) + ' ' + wire::to_hex(crc32(body)) + ' ' +
          std::to_string(body.size()) + '\n';
  text += body;
  return text;
}

std::optional<FilePreferences::Values> FilePreferences::decode(std::string_view text, std::string& why) {
  const std::size_t header_end = text.find('\n');
  if (header_end == std::string_view::npos) {
    why = "no header line";
    return std::nullopt;
  }
  const auto header = split(text.substr(0, header_end), ' ');
  int version = 0;
  std::uint32_t checksum = 0;
  std::size_t length = 0;
  // The field count is tested first, so header[1] to header[3] are read only when they exist.
  if (header.size() != 4 || header[0] != kMagic || !parse_number(header[1], version) ||
      header[2].size() != 8 || !parse_number(header[2], checksum, 16) || !parse_number(header[3], length)) {
    why = "bad header line";
    return std::nullopt;
  }
  if (version != kVersion) {
    why = "unknown version " + std::to_string(version);
    return std::nullopt;
  }
  const std::string_view body = text.substr(header_end + 1);
  // Tested before the checksum so that a shortened or extended file is reported with both sizes.
  if (body.size() != length) {
    why = "body is " + std::to_string(body.size()) + " bytes, header says " + std::to_string(length);
    return std::nullopt;
  }
  if (crc32(body) != checksum) {
    why = "checksum mismatch";
    return std::nullopt;
  }
  Values values;
  std::size_t line_number = 1;
  std::size_t start = 0;
  while (start < body.size()) {
    ++line_number;
    const std::size_t end = body.find('\n', start);
    if (end == std::string_view::npos) {
      why = "line " + std::to_string(line_number) + " is not terminated";
      return std::nullopt;
    }
    const auto fields = split(body.substr(start, end - start), ' ');
    start = end + 1;
    const auto bad_line = [&](const char* what) {
      why = "line " + std::to_string(line_number) + ": " + what;
      return std::nullopt;
    };
    if (fields.size() != 3 || (fields[0] != "i" && fields[0] != "s")) return bad_line("bad entry");
    auto key = unescape(fields[1]);
    if (!key) return bad_line("bad escape in key");
    // encode writes from a map and cannot produce a key twice; without this test emplace would
    // silently keep the first value.
    if (values.contains(*key)) return bad_line("duplicate key");
    if (fields[0] == "i") {
      int number = 0;
      if (!parse_number(fields[2], number)) return bad_line("bad integer");
      values.emplace(std::move(*key), number);
    } else {
      auto value = unescape(fields[2]);
      if (!value) return bad_line("bad escape in text");
      values.emplace(std::move(*key), std::move(*value));
    }
  }
  return values;
}

std::uint32_t FilePreferences::checksum(std::string_view body) { return crc32(body); }

void FilePreferences::load() {
  std::error_code ec;
  const std::filesystem::path temp = temp_path_for(path_);
  // With ec passed in, a failing check counts as no temporary file instead of throwing.
  if (std::filesystem::exists(temp, ec)) {
    // A save that died before its rename: the main file still holds the last complete state.
    std::filesystem::remove(temp, ec);
    log_.info("discarded an unfinished preferences write: " + temp.string());
  }
  const FileRead read = read_whole_file(path_, kStateFileLimit);
  if (read.status == FileRead::Status::Missing) return;
  // Starts as the read error; when the read succeeded but the content is bad, decode replaces it
  // with its own reason.
  std::string why = read.error;
  if (read.status == FileRead::Status::Ok) {
    if (auto values = decode(read.content, why)) {
      values_ = std::move(*values);
      return;
    }
  }
  std::string move_error;
  const std::filesystem::path aside = move_aside(path_, move_error);
  log_.warning("preferences file " + path_.string() + " is unusable (" + why + "); " +
               (aside.empty() ? move_error : "moved to " + aside.string()) + "; starting empty");
}

}  // namespace engine
