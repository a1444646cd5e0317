// A program run by a window test: started with the test's environment plus a few settings,
// its standard output and error kept in files, waited for with a limit so that a hung child
// fails the test instead of hanging it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace window_test {

struct Exit {
  bool signalled = false;
  int code = 0;  // exit status, or the signal
};

std::string describe(const Exit& exit);

class ChildProcess {
 public:
  // `environment` entries ("NAME=value") replace the test's own of the same name; an entry
  // "NAME" alone removes it. Standard output goes to `out` (or to `out_fd` when it is set),
  // standard error to `err`. Throws std::runtime_error when the program cannot start.
  ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment,
               const std::filesystem::path& out, const std::filesystem::path& err, int out_fd = -1);
  ~ChildProcess();  // SIGKILLs a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Whether the child has not ended yet; reaps it when it has.
  bool running();
  // The exit, or nothing when the child still runs after `limit`.
  std::optional<Exit> wait_for(std::chrono::milliseconds limit);
  void signal(int number);
  // Stops the child (SIGSTOP) and returns once it has stopped; false when it has ended instead.
  bool hold();
  // Lets a held child run on (SIGCONT).
  void resume();

 private:
  pid_t pid_ = -1;
  std::optional<Exit> exit_;
  // A stop is reported once: holding a held child must not wait for another report.
  bool held_ = false;
};

struct Finished {
  std::optional<Exit> exit;  // nothing: killed at the limit
  std::string out;
  std::string err;
};

// Runs a program to its end (SIGKILLed past `limit`), with its output in files under `scratch`.
Finished run_to_end(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const std::filesystem::path& scratch, std::chrono::milliseconds limit);

std::string read_text(const std::filesystem::path& path);

}  // namespace window_test
