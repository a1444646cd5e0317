/*
 * Picks a data folder from environment values and runs a backend::Server inside the calling
 * process for as long as an EmbeddedBackend lives. The constructor makes the records folder, fills
 * the settings, starts the server and then builds the URL, so a constructed object is already
 * started; the destructor stops it.
 */
#include "apps/embedded-backend/embedded_backend.hpp"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "backend/server.hpp"

#ifndef NEXTCARD_DEFAULT_TITLE_FILE
#error "NEXTCARD_DEFAULT_TITLE_FILE must be set by the build"
#endif

namespace nextcard_app {

std::filesystem::path data_dir_from(const char* xdg_data_home, const char* home) {
  // A relative XDG_DATA_HOME is invalid and must be ignored, so a game started from another
  // folder never makes a second, empty set of records.
  if (xdg_data_home != nullptr && std::filesystem::path(xdg_data_home).is_absolute()) {
    return std::filesystem::path(xdg_data_home) / "nextcard";
  }
  // With XDG_DATA_HOME=data and HOME=/home/user the test above fails on the relative path, and the
  // result is /home/user/.local/share/nextcard.
  if (home != nullptr && std::filesystem::path(home).is_absolute()) {
    return std::filesystem::path(home) / ".local" / "share" / "nextcard";
  }
  return {};
}

std::filesystem::path default_data_dir() {
  return data_dir_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::filesystem::path default_title_file() { return NEXTCARD_DEFAULT_TITLE_FILE; }

EmbeddedBackend::EmbeddedBackend(EmbeddedBackendOptions options) {
  if (options.data_dir.empty()) {
    throw backend::StartError("no data folder: set XDG_DATA_HOME or HOME, or give a data folder");
  }
  records_dir_ = options.data_dir / "backend";
  // The error_code form reports a failure here instead of throwing filesystem_error, so callers
  // get StartError; a folder that already exists is no error.
  std::error_code failed;
  std::filesystem::create_directories(records_dir_, failed);
  if (failed) {
    throw backend::StartError("cannot make the records folder " + records_dir_.string() + ": " +
                              failed.message());
  }
  backend::Settings settings;
  settings.listen_address = "127.0.0.1";
  // Port 0 asks for a free port, so the URL can only be built from the endpoint start() returns.
  settings.port = 0;
  settings.data_dir = records_dir_;
  settings.title_file = std::move(options.title_file);
  // One player on this machine: a couple of threads serve every request the game makes.
  settings.threads = 2;
  settings.log = std::move(options.log);
  server_ = std::make_unique<backend::Server>(std::move(settings));
  const backend::Endpoint endpoint = server_->start();
  base_url_ = "http://" + endpoint.text();
}

EmbeddedBackend::~EmbeddedBackend() {
  if (server_) server_->stop();
}

std::unique_ptr<EmbeddedBackend> start_embedded_backend(const std::filesystem::path& data_dir) {
  EmbeddedBackendOptions options;
  options.data_dir = data_dir.empty() ? default_data_dir() : data_dir;
  return std::make_unique<EmbeddedBackend>(std::move(options));
}

}  // namespace nextcard_app
