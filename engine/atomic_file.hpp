// Whole-file reads and crash-safe whole-file writes for the engine's small state files
// (preferences, device identifier): a crash at any moment leaves the old file or the new one.
#pragma once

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

FileRead read_whole_file(const std::filesystem::path& path);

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
