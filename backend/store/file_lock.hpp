// An exclusive lock on the database file for as long as a Store holds it, so a second server
// or game on the same folder cannot open the records beside the first: each would rank from its
// own memory and overwrite the other's acknowledged values.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace backend::store {

// Another process (or Store) holds the lock.
class FolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileLock {
 public:
  // Opens (creating if absent) `file` and locks it. Throws FolderInUse naming `folder` when
  // another holder has it, std::runtime_error when the file cannot be opened or locked.
  FileLock(const std::filesystem::path& file, const std::filesystem::path& folder);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace backend::store
