#include "engine/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {
namespace {

std::string errno_text(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Writes everything, retrying short writes and interrupted calls.
bool write_all(int fd, std::string_view content) {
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

}  // namespace

FileRead read_whole_file(const std::filesystem::path& path) {
  FileRead result;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    result.status = ec ? FileRead::Status::Failed : FileRead::Status::Missing;
    if (ec) result.error = "cannot look at " + path.string() + ": " + ec.message();
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.status = FileRead::Status::Failed;
    result.error = errno_text("cannot open", path);
    return result;
  }
  std::ostringstream body;
  body << in.rdbuf();
  if (in.bad()) {
    result.status = FileRead::Status::Failed;
    result.error = errno_text("cannot read", path);
    return result;
  }
  result.status = FileRead::Status::Ok;
  result.content = std::move(body).str();
  return result;
}

std::filesystem::path temp_path_for(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  return temp;
}

std::string write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path temp = temp_path_for(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno_text("cannot create", temp);
  if (!write_all(fd, content) || ::fsync(fd) != 0) {
    std::string error = errno_text("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  }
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
  if (folder.empty()) folder = ".";
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
