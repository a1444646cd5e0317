// nextcard-server: the game's online backend as a program; see --help.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "backend/server.hpp"
#include "server_options.hpp"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A standard error that nobody reads must not keep the server from stopping: the line is written
// only if the pipe takes it within a moment (a pipe that polls writable has room for a short line).
void say_without_waiting(const std::string& line) {
  pollfd out{STDERR_FILENO, POLLOUT, 0};
  if (poll(&out, 1, 100) == 1 && (out.revents & POLLOUT) != 0) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  }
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

  // The store locks the records for this process alone: a second server (or a game) on the
  // same data dir fails to start here.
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
  say_without_waiting(std::string("nextcard-server: stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM") +
                      "\n");
  server.stop();
  return 0;
}
