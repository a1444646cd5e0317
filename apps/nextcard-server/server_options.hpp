// The settings of nextcard-server from its command line, its environment and an optional JSON
// settings file, with the --help text. Used by the program's main and by its option tests.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/settings.hpp"

namespace nextcard_server {

struct ServerOptions {
  backend::Settings settings;
  std::filesystem::path log_file;  // empty: standard error
};

struct ParsedOptions {
  enum class Kind { Run, Help, Error };
  Kind kind = Kind::Run;
  ServerOptions options;  // for Run
  std::string error;      // for Error: one line naming the flag, variable or key and the fault
};

// The value of an environment variable, or empty when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

Environment process_environment();

// args without the program name. Flags beat environment variables, which beat the settings file.
ParsedOptions parse_server_options(const std::vector<std::string>& args, const Environment& environment);

std::string server_usage();

}  // namespace nextcard_server
