// The real nextcard-server program as a child process of a test: started with arguments,
// its "listening on" line read from standard output, standard error kept in a file, stopped by
// a signal or waited for.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server_testing {

// The program the build made, from the NEXTCARD_SERVER_PROGRAM compile definition.
std::string server_program();

struct Exit {
  bool signalled = false;
  int code = 0;  // exit status, or the signal
};

class ServerProcess {
 public:
  // stderr_file receives the child's standard error (appended, so restarts keep one record).
  ServerProcess(std::vector<std::string> args, std::filesystem::path stderr_file,
                std::vector<std::string> extra_environment = {});
  ~ServerProcess();  // SIGKILLs a child still running
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The first line of standard output, without its newline; empty if the child ended before
  // writing one (or wrote nothing within the safety limit of a minute).
  std::string first_line();
  // "127.0.0.1:43817" from "listening on 127.0.0.1:43817"; empty when the line is another.
  std::string address();

  // Everything the child writes on standard output until it ends (SIGKILLed past the limit).
  std::string all_output();

  void signal(int number);
  Exit wait();
  std::string stderr_text() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  std::optional<std::string> line_;
  std::filesystem::path stderr_file_;
};

// Runs the program to its end; for the cases that must not start.
struct Finished {
  Exit exit;
  std::string out;
  std::string err;
};
Finished run_to_end(const std::vector<std::string>& args, const std::filesystem::path& scratch_dir);

}  // namespace server_testing
