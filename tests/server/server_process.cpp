/*
 * Runs the server program as a child process and lets a test read its standard output through a
 * pipe, its standard error from a file, and how it ended. The constructor spawns the child,
 * first_line and all_output read from the same pipe, and wait reaps the child. A pid_ above zero
 * means a child not yet reaped, and signal, wait and the destructor go by that.
 */
#include "tests/server/server_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

#ifndef NEXTCARD_SERVER_PROGRAM
#error "NEXTCARD_SERVER_PROGRAM must name the nextcard-server program"
#endif

namespace server_testing {
namespace {

// Only a guard against a test hanging for ever on a broken child; no result depends on it.
constexpr std::chrono::seconds kSafetyLimit{60};

// Reads what is there (or the end) within the limit; false on timeout.
bool read_some(int fd, std::string& into, bool& ended, std::chrono::steady_clock::time_point deadline) {
  // Worked out anew at each call, so a caller that loops keeps one deadline however often the read
  // is interrupted or brings only part of the text.
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd wanted{fd, POLLIN, 0};
  int ready = poll(&wanted, 1, static_cast<int>(left.count()));
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  char buffer[4096];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) {
    ended = true;
    return true;
  }
  into.append(buffer, static_cast<std::size_t>(got));
  return true;
}

}  // namespace

std::string server_program() { return NEXTCARD_SERVER_PROGRAM; }

ServerProcess::ServerProcess(std::vector<std::string> args, std::filesystem::path stderr_file,
                             std::vector<std::string> extra_environment)
    : stderr_file_(std::move(stderr_file)) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe is close-on-exec, but the copy dup2 makes is not, so the child keeps it as its
  // standard output.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file_.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);

  std::string program = server_program();
  // argv and envp hold pointers into the strings themselves, which must stay alive and unchanged
  // until posix_spawn returns.
  std::vector<char*> argv{program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  for (std::string& entry : extra_environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the pipe would never report its end after the child
  // exits.
  close(out[1]);
  if (failed != 0) {
    close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
  }
  stdout_fd_ = out[0];
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    wait();
  }
  if (stdout_fd_ >= 0) close(stdout_fd_);
}

std::string ServerProcess::first_line() {
  // Kept after the first read, since those bytes are gone from the pipe. The kept line is empty if
  // no full line came.
  if (line_) return *line_;
  std::string text;
  bool ended = false;
  auto deadline = std::chrono::steady_clock::now() + kSafetyLimit;
  while (text.find('\n') == std::string::npos && !ended) {
    if (!read_some(stdout_fd_, text, ended, deadline)) break;
  }
  std::size_t newline = text.find('\n');
  line_ = newline == std::string::npos ? std::string() : text.substr(0, newline);
  return *line_;
}

std::string ServerProcess::address() {
  const std::string prefix = "listening on ";
  std::string line = first_line();
  if (line.rfind(prefix, 0) != 0) return {};
  return line.substr(prefix.size());
}

std::string ServerProcess::all_output() {
  std::string text;
  bool ended = false;
  auto deadline = std::chrono::steady_clock::now() + kSafetyLimit;
  while (!ended) {
    if (!read_some(stdout_fd_, text, ended, deadline)) {
      // Kills the child that overran the limit, so that a wait after this doesn't block on it.
      signal(SIGKILL);
      break;
    }
  }
  return text;
}

void ServerProcess::signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

Exit ServerProcess::wait() {
  Exit exit;
  if (pid_ <= 0) return exit;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the number may be given to another process, so a later signal or the destructor
  // must not use it.
  pid_ = -1;
  if (WIFSIGNALED(status)) {
    exit.signalled = true;
    exit.code = WTERMSIG(status);
  } else {
    exit.code = WEXITSTATUS(status);
  }
  return exit;
}

std::string ServerProcess::stderr_text() const {
  std::ifstream in(stderr_file_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Finished run_to_end(const std::vector<std::string>& args, const std::filesystem::path& scratch_dir) {
  std::filesystem::path err = scratch_dir / "run-to-end.stderr";
  // The child opens this file for appending, so text from an earlier run would otherwise show up
  // in err.
  std::filesystem::remove(err);
  ServerProcess process(args, err);
  Finished finished;
  // Read to the end before waiting: a child that fills the pipe would block and never exit.
  finished.out = process.all_output();
  finished.exit = process.wait();
  finished.err = process.stderr_text();
  return finished;
}

}  // namespace server_testing
