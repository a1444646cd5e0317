// The contract tests' client and fixture: real HTTP over loopback with libcurl against a
// backend::Server started in-process on port 0, with a clock the test moves and the log lines
// it wrote. Each test gets a fresh data dir.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/server.hpp"

namespace backend::testing {

struct HttpResult {
  long status = 0;
  std::string body;
  nlohmann::json json;                         // null when the body is no JSON
  std::map<std::string, std::string> headers;  // names in lower case
};

// One curl handle, so consecutive calls share a keep-alive connection.
class TestClient {
 public:
  // interface: the local address to connect from ("127.0.0.2"); empty for the default.
  explicit TestClient(std::string base_url, std::string interface = {});
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  HttpResult send(const std::string& method, const std::string& path, const std::string& body,
                  const std::optional<std::string>& ticket = std::nullopt,
                  const std::vector<std::string>& extra_headers = {});
  HttpResult post(const std::string& path, const nlohmann::json& body,
                  const std::optional<std::string>& ticket = std::nullopt);

 private:
  std::string base_url_;
  std::string interface_;
  void* curl_;
};

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Starts at the real time; moves only when told.
class ManualClock {
 public:
  ManualClock();
  Clock clock() const;
  void advance(std::chrono::milliseconds by);

 private:
  std::shared_ptr<std::atomic<std::int64_t>> now_ms_;
};

struct Login {
  std::string play_fab_id;
  std::string ticket;
  bool newly_created = false;
};

void write_file(const std::filesystem::path& file, const std::string& text);
std::string read_file(const std::filesystem::path& file);

// A title file with the given statistics ({"Name", "Aggregation", postable}) and overrides
// merged into the top level.
std::string title_json(const std::vector<std::tuple<std::string, std::string, bool>>& statistics,
                       const nlohmann::json& overrides = nlohmann::json::object());

class ServerFixture : public ::testing::Test {
 protected:
  // Title for the next start(); empty means the built-in title.
  std::string title_text_;
  Settings settings_;

  void SetUp() override;
  void TearDown() override;

  // Starts (or restarts on the same data dir) with settings_ and title_text_.
  void start();
  void stop();

  HttpResult call(const std::string& operation, const nlohmann::json& body,
                  const std::optional<std::string>& ticket);
  // Logs in (creating the account) and expects success.
  Login login(const std::string& custom_id);
  // Posts statistics as the ticket's player and expects success.
  void post_statistics(const std::string& ticket, const std::vector<std::pair<std::string, int>>& values);

  std::vector<std::string> log_lines() const;
  std::string base_url() const;

  TempDir dir_;
  ManualClock clock_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<TestClient> client_;
  Endpoint endpoint_;
  mutable std::mutex log_mutex_;
  std::vector<std::string> log_;
};

// The error name of a failed call, expecting the envelope's HTTP code to match the status.
std::string error_of(const HttpResult& result);

}  // namespace backend::testing
