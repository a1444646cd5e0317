// The backend the game starts for itself when no --backend URL is given: our own server,
// in-process on a loopback port, its records under the user's data folder. The game's main
// makes one and points online::HttpBackend at its base URL.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "backend/request_log.hpp"

namespace backend {
class Server;
}

namespace nextcard_app {

// $XDG_DATA_HOME/nextcard when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/nextcard; empty when neither tells where.
std::filesystem::path data_dir_from(const char* xdg_data_home, const char* home);
// data_dir_from the process environment.
std::filesystem::path default_data_dir();
// The title settings shipped with the source tree (config/title.json).
std::filesystem::path default_title_file();

struct EmbeddedBackendOptions {
  // The game's data folder; the server keeps its records in its "backend" folder.
  std::filesystem::path data_dir;
  std::filesystem::path title_file = default_title_file();
  // Where the server's request lines go; empty: standard error.
  backend::RequestLog::Sink log;
};

class EmbeddedBackend {
 public:
  // Throws backend::StartError when the folder, the title file or the port cannot be used.
  explicit EmbeddedBackend(EmbeddedBackendOptions options);
  // Finishes the queued writes and joins the server's threads.
  ~EmbeddedBackend();
  EmbeddedBackend(const EmbeddedBackend&) = delete;
  EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

  // "http://127.0.0.1:PORT"
  const std::string& base_url() const { return base_url_; }
  const std::filesystem::path& records_dir() const { return records_dir_; }

 private:
  std::filesystem::path records_dir_;
  std::unique_ptr<backend::Server> server_;
  std::string base_url_;
};

// Starts the embedded backend with its records under `data_dir` (default_data_dir() when
// empty) and the shipped title settings.
std::unique_ptr<EmbeddedBackend> start_embedded_backend(const std::filesystem::path& data_dir = {});

}  // namespace nextcard_app
