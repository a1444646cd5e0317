/*
 * Reads and replaces small files through plain POSIX calls, and turns each failed call into a
 * message instead of throwing. Reading opens the file first, judges the open descriptor, then
 * fills a buffer that never grows past the limit plus one byte. Writing goes through a
 * neighbouring temporary file whose data is flushed before the rename. Both directions depend on
 * errno being turned into text before another call can change it.
 */
#include "engine/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

std::string errno_text(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Writes everything, retrying short writes and interrupted calls.
bool write_all(int fd, std::string_view content) {
  // data and left move together, so after a short write of 4 out of 10 bytes the next call gets
  // the remaining 6. Empty content skips the loop and counts as success.
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// Closes the descriptor on every way out of read_whole_file.
struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

}  // namespace

FileRead read_whole_file(const std::filesystem::path& path, std::size_t limit) {
  FileRead result;
  const auto fail = [&](std::string error) {
    result.status = FileRead::Status::Failed;
    result.error = std::move(error);
    return result;
  };
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer, for good.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // The default status is Missing, so a path that does not exist comes back as a normal outcome
    // with no error text.
    if (errno == ENOENT) return result;
    return fail(errno_text("cannot open", path));
  }
  const FdCloser closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(errno_text("cannot look at", path));
  if (!S_ISREG(info.st_mode))
    return fail(path.string() + " is " + kind_of(info.st_mode) + ", not a regular file");
  const std::string too_large =
      path.string() + " is larger than the bound of " + std::to_string(limit) + " bytes";
  // Refuses early when the file already reports too much. The sign test comes first because a
  // negative size would turn into a huge unsigned number.
  if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > limit) return fail(too_large);
  // The extra byte leaves room for the read that reports end of file: a 300-byte file gets a
  // 301-byte buffer and needs no growth.
  std::string content(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), limit) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      // A full buffer of limit + 1 bytes proves the file is too large. With limit 10 and a
      // reported size of 0 the buffer grows 1, 2, 4, 8, 11; exactly 10 bytes still pass, the 11th
      // fails.
      if (content.size() > limit) return fail(too_large);
      content.resize(std::min(content.size() * 2, limit + 1));
    }
    const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text("cannot read", path));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  result.status = FileRead::Status::Ok;
  result.content = std::move(content);
  return result;
}

std::filesystem::path temp_path_for(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  // += extends the last name, where / would add a child. The result stays in the same folder, and
  // so normally on the same filesystem, which rename needs.
  temp += ".tmp";
  return temp;
}

std::string write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path temp = temp_path_for(path);
  // O_TRUNC empties a leftover temporary file. A newly created one is readable and writable by its
  // owner only, and the rename carries that mode over to the final path.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno_text("cannot create", temp);
  // The flush must precede the rename; otherwise the new name could reach the disk before its
  // data.
  if (!write_all(fd, content) || ::fsync(fd) != 0) {
    // The text is built first because close and unlink may overwrite errno.
    std::string error = errno_text("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  }
  // close can still report a delayed write error, so the old file is not replaced until it
  // succeeds.
  if (::close(fd) != 0) {
    std::string error = errno_text("cannot close", temp);
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string error = errno_text("cannot rename over", path);
    ::unlink(temp.c_str());
    return error;
  }
  // Without this the rename may be lost in a crash even though the data blocks are safe.
  std::filesystem::path folder = path.parent_path();
  // A bare name such as "preferences" has an empty parent, which open would reject.
  if (folder.empty()) folder = ".";
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new content is already in place here, so failing to open the folder does not change the
  // result.
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

std::filesystem::path move_aside(const std::filesystem::path& path, std::string& error) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::filesystem::path aside = path;
  aside += ".corrupt-" + std::to_string(now);
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n) {
    // Starts again from path so that counters do not pile up: "x.corrupt-50", then
    // "x.corrupt-50-1", then "x.corrupt-50-2".
    aside = path;
    aside += ".corrupt-" + std::to_string(now) + "-" + std::to_string(n);
  }
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    error = "cannot move " + path.string() + " aside: " + ec.message();
    return {};
  }
  return aside;
}

}  // namespace engine
