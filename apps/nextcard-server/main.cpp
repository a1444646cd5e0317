// nextcard-server: the game's online backend as a program; see --help.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/server.hpp"
#include "server_options.hpp"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Two servers on one data dir would each rank from their own memory and answer different
// leaderboards over the same records, so the second one must not start. The lock goes with the
// process, a killed one included. Empty when the lock is held; else why not.
std::string lock_data_dir(const std::filesystem::path& data_dir, int& lock_fd) {
  std::error_code failed;
  std::filesystem::create_directories(data_dir, failed);
  if (failed) return "data dir " + data_dir.string() + ": " + failed.message();
  std::filesystem::path file = data_dir / "server.lock";
  lock_fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd < 0) return "cannot open " + file.string() + ": " + std::strerror(errno);
  if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK)
      return "data dir " + data_dir.string() + " is in use by another nextcard-server";
    return "cannot lock " + file.string() + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  nextcard_server::ParsedOptions parsed =
      nextcard_server::parse_server_options(args, nextcard_server::process_environment());
  if (parsed.kind == nextcard_server::ParsedOptions::Kind::Help) {
    std::fputs(nextcard_server::server_usage().c_str(), stdout);
    return 0;
  }
  if (parsed.kind == nextcard_server::ParsedOptions::Kind::Error) {
    std::fprintf(stderr, "nextcard-server: %s (try --help)\n", parsed.error.c_str());
    return 2;
  }
  backend::Settings& settings = parsed.options.settings;

  std::unique_ptr<std::FILE, FileCloser> log_file;
  if (!parsed.options.log_file.empty()) {
    log_file.reset(std::fopen(parsed.options.log_file.c_str(), "a"));
    if (!log_file) {
      std::perror(("nextcard-server: cannot open the log " + parsed.options.log_file.string()).c_str());
      return 1;
    }
    settings.log = [file = log_file.get()](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fputc('\n', file);
      std::fflush(file);
    };
  }

  // Blocked before any server thread starts, so every thread inherits the mask and the signals
  // wait for sigwait below instead of killing the process mid-commit.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A client that hangs up mid-answer must not end the server.
  signal(SIGPIPE, SIG_IGN);

  int lock_fd = -1;
  if (std::string error = lock_data_dir(settings.data_dir, lock_fd); !error.empty()) {
    std::fprintf(stderr, "nextcard-server: cannot start: %s\n", error.c_str());
    return 1;
  }

  backend::Server server(std::move(settings));
  backend::Endpoint endpoint;
  try {
    endpoint = server.start();
  } catch (const backend::StartError& e) {
    std::fprintf(stderr, "nextcard-server: cannot start: %s\n", e.what());
    return 1;
  }
  std::printf("listening on %s\n", endpoint.text().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  std::fprintf(stderr, "nextcard-server: stopping on %s\n", received == SIGINT ? "SIGINT" : "SIGTERM");
  server.stop();
  close(lock_fd);
  return 0;
}
