/*
 * Starts a program with posix_spawn, its output sent to files or a given descriptor, and follows
 * it by polling waitpid. The child's end is reaped once, in running() or hold(), and kept in
 * exit_; from then on no signal goes to pid_, which the system may have given to another process.
 * Waiting, signalling and the destructor all ask running() first, so they share that rule.
 * run_to_end wraps one child's whole life and reads its files afterwards.
 */
#include "tests/window/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace window_test {
namespace {

// Without an '=' find gives npos and substr keeps the whole entry, so "HOME" and "HOME=/tmp" both
// yield "HOME"; that is how a bare name matches the variable it removes.
std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

Exit decode(int status) {
  Exit exit;
  if (WIFSIGNALED(status)) {
    exit.signalled = true;
    exit.code = WTERMSIG(status);
  } else {
    exit.code = WEXITSTATUS(status);
  }
  return exit;
}

}  // namespace

std::string describe(const Exit& exit) {
  return exit.signalled ? "killed by signal " + std::to_string(exit.code)
                        : "exit code " + std::to_string(exit.code);
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment,
                           const std::filesystem::path& out, const std::filesystem::path& err, int out_fd) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const std::string& setting : environment) replaced = replaced || name_of(setting) == name_of(text);
    if (!replaced) env.push_back(text);
  }
  // A bare name has already dropped the inherited entry above and is not passed on itself.
  for (const std::string& setting : environment) {
    if (setting.find('=') != std::string::npos) env.push_back(setting);
  }
  // The pointers are taken only once the strings are all in place: a growing vector would move
  // them and leave earlier pointers dangling. Both arrays must end in a null pointer.
  std::vector<char*> argv_pointers;
  for (std::string& arg : argv) argv_pointers.push_back(arg.data());
  argv_pointers.push_back(nullptr);
  std::vector<char*> env_pointers;
  for (std::string& entry : env) env_pointers.push_back(entry.data());
  env_pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Its own process group, so that a signal to the test's group (ctest's timeout) is not what
  // ends it and the destructor's kill reaches everything it started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  // posix_spawn returns the error number instead of setting errno, and takes argv[0] as a path
  // without searching PATH.
  const int failed =
      posix_spawn(&pid_, argv[0].c_str(), &actions, &attributes, argv_pointers.data(), env_pointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
  }
}

ChildProcess::~ChildProcess() {
  if (running()) {
    kill(pid_, SIGKILL);
    wait_for(std::chrono::seconds(10));
  }
}

bool ChildProcess::running() {
  if (pid_ < 0 || exit_) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    exit_ = decode(status);
    return false;
  }
  // Zero means the child has not ended, and an interrupted call counts as still running so that
  // the caller asks again. Any other error reads as ended, with exit_ left empty.
  return done == 0 || (done < 0 && errno == EINTR);
}

std::optional<Exit> ChildProcess::wait_for(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The child is checked before the deadline, so an end during the last sleep is still reported,
  // and a limit of zero still checks once.
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return exit_;
}

void ChildProcess::signal(int number) {
  if (running()) kill(pid_, number);
}

bool ChildProcess::hold() {
  if (!running()) return false;
  if (held_) return true;
  kill(pid_, SIGSTOP);
  // WUNTRACED makes waitpid report the stop as well as an end; the child may end before SIGSTOP
  // takes effect, and that status must be kept here because it is delivered only once.
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WUNTRACED);
    if (done < 0 && errno == EINTR) continue;
    if (done != pid_) return false;
    if (WIFSTOPPED(status)) {
      held_ = true;
      return true;
    }
    exit_ = decode(status);
    return false;
  }
}

void ChildProcess::resume() {
  // Cleared first, so that the next hold() sends a new SIGSTOP and waits for its report.
  held_ = false;
  if (running()) kill(pid_, SIGCONT);
}

Finished run_to_end(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const std::filesystem::path& scratch, std::chrono::milliseconds limit) {
  // Shared by all calls in this process, so repeated runs of one program get separate files, such
  // as "nextcard-0.out" and "nextcard-1.out".
  static std::atomic<int> runs{0};
  const std::string stem = std::filesystem::path(argv[0]).filename().string() + "-" + std::to_string(runs++);
  const std::filesystem::path out = scratch / (stem + ".out");
  const std::filesystem::path err = scratch / (stem + ".err");
  Finished finished;
  {
    ChildProcess child(argv, environment, out, err);
    // At the limit this is empty, and leaving the block kills the child before its files are read.
    finished.exit = child.wait_for(limit);
  }
  finished.out = read_text(out);
  finished.err = read_text(err);
  return finished;
}

// A file that cannot be opened gives an empty string.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace window_test
