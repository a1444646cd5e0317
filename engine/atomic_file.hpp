// Whole-file reads and crash-safe whole-file writes for the engine's small state files
// (preferences, device identifier): a crash at any moment leaves the old file or the new one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct FileRead {
  enum class Status { Ok, Missing, Failed };
  Status status = Status::Missing;
  std::string content;
  std::string error;  // why it failed, when it did
};

// The state files are a few hundred bytes; this leaves room for thousands of entries while a
// stray large file costs at most this much memory and reading time at start.
inline constexpr std::size_t kStateFileLimit = std::size_t{1} << 20;

// Reads a regular file of at most `limit` bytes. Anything else fails without blocking or
// reading on: a FIFO, a device, a directory (opened non-blocking and checked on the open
// descriptor, so a swap of the path in between changes nothing), or more bytes than `limit`
// (counted as read, since some files report no size).
FileRead read_whole_file(const std::filesystem::path& path, std::size_t limit = kStateFileLimit);

// Writes a temporary file beside `path`, flushes it to disk, renames it over `path` and flushes
// the folder, so the rename itself survives a crash. Returns an empty string on success, or
// what went wrong (the old file is then untouched).
std::string write_file_atomically(const std::filesystem::path& path, std::string_view content);

// The temporary file write_file_atomically uses for `path`. One left behind is a torn write.
std::filesystem::path temp_path_for(const std::filesystem::path& path);

// Renames an unusable file to "<path>.corrupt-<unix-time>" (with a counter if that is taken)
// so nothing is lost and a person can look at it later. Returns the new path, or an empty
// path with `error` set.
std::filesystem::path move_aside(const std::filesystem::path& path, std::string& error);

}  // namespace engine
