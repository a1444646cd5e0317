/*
 * Settles the device's identifier once, in the constructor: a fresh one when there is no path, the
 * stored one when the file holds a valid one, otherwise a fresh one that is written back.
 * make_identifier and is_identifier share one format, so what the first produces the second
 * accepts at the next start. A failed write is only logged, and the new identifier still serves
 * this run.
 */
#include "engine/file_device.hpp"

#include <random>

#include "engine/atomic_file.hpp"
#include "platform/log.hpp"
#include "wire/hex.hpp"

namespace engine {

std::string FileDevice::make_identifier() {
  std::random_device device;
  std::string bits;
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t value = device();
    // Lowest byte first: the word 0x01020304 adds the bytes 04 03 02 01. Four words make 16 bytes,
    // hence 32 hex digits.
    for (int shift = 0; shift < 32; shift += 8) bits += static_cast<char>((value >> shift) & 0xFFU);
  }
  return wire::to_hex(bits);
}

bool FileDevice::is_identifier(std::string_view text) {
  if (text.size() != 32) return false;
  for (const char ch : text) {
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  }
  return true;
}

FileDevice::FileDevice(std::filesystem::path id_path, platform::Log& log) {
  if (id_path.empty()) {
    identifier_ = make_identifier();
    return;
  }
  const FileRead read = read_whole_file(id_path);
  if (read.status == FileRead::Status::Ok) {
    std::string_view text = read.content;
    // The stored text ends in one newline, which has to go before the check for exactly 32
    // characters.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (is_identifier(text)) {
      identifier_ = std::string(text);
      return;
    }
  }
  // A missing file is the ordinary first start, so it brings no warning.
  if (read.status != FileRead::Status::Missing) {
    std::string move_error;
    const auto aside = move_aside(id_path, move_error);
    log.warning("device identifier file " + id_path.string() + " is unusable" +
                (read.error.empty() ? "" : " (" + read.error + ")") + "; " +
                (aside.empty() ? move_error : "moved to " + aside.string()) + "; making a new one");
  }
  identifier_ = make_identifier();
  const std::string error = write_file_atomically(id_path, identifier_ + "\n");
  // Without the file the identifier changes at the next start, which loses the account.
  if (!error.empty()) log.error("cannot store device identifier: " + error);
}

}  // namespace engine
