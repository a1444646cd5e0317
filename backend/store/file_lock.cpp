#include "backend/store/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace backend::store {

// flock rather than fcntl: SQLite takes fcntl byte-range locks on the same file, and those
// belong to the process, so any of its connections closing the file would drop ours too. An
// flock lock belongs to this descriptor alone and goes with the process, a killed one included.
FileLock::FileLock(const std::filesystem::path& file, const std::filesystem::path& folder) {
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
      throw FolderInUse("data dir " + folder.string() +
                        " is in use by another nextcard-server or game (its records are locked)");
    }
    throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(error));
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace backend::store
