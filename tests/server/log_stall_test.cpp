// A standard error nobody reads: the server keeps answering, drops log lines past its backlog
// and says how many once the lines flow again, and stops within a bounded wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/calls.hpp"

namespace server_testing {
namespace {

using namespace std::chrono_literals;

// About twice what the pipe and the log's backlog hold in request lines.
constexpr int kClients = 4;
constexpr int kCallsEach = 6'000;

// Only a guard against a hang; with the log working everything finishes far sooner.
constexpr auto kHangGuard = 45s;

class StalledStandardError : public backend::testing::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
    // The smallest pipe, so it fills after a few dozen lines.
    ::fcntl(pipe_[0], F_SETPIPE_SZ, 4096);
    std::fflush(stderr);
    saved_stderr_ = ::dup(STDERR_FILENO);
    ::dup2(pipe_[1], STDERR_FILENO);
    settings_.log = {};
    title_text_ = backend::testing::title_json({{"HighScore", "Max", true}},
                                               {{"RateLimits", {{"RequestsPerMinutePerPlayer", 0}}}});
  }

  void TearDown() override {
    start_reading();
    ServerFixture::TearDown();
    restore_stderr();
    if (reader_.joinable()) reader_.join();
    ::close(pipe_[0]);
  }

  void restore_stderr() {
    if (saved_stderr_ < 0) return;
    ::dup2(saved_stderr_, STDERR_FILENO);
    ::close(saved_stderr_);
    saved_stderr_ = -1;
    ::close(pipe_[1]);  // the reader sees the end once the server's copy is gone too
  }

  // Drains the pipe from now on, into read_ (complete once the reader is joined).
  void start_reading() {
    if (reader_.joinable()) return;
    reader_ = std::thread([this] {
      char buffer[65536];
      for (ssize_t got; (got = ::read(pipe_[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) read_.append(buffer, static_cast<std::size_t>(got));
      }
    });
  }

  // kClients clients each make kCallsEach calls; the answers that were 200.
  int answered_calls() {
    std::future<int> done = std::async(std::launch::async, [this] {
      std::vector<std::future<int>> clients;
      for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::async(std::launch::async, [this, c] {
          TestClient client(base_url());
          Login login = log_in(client, "stalled-" + std::to_string(c));
          int ok = 0;
          for (int i = 0; i < kCallsEach; ++i) {
            ok += server_testing::call(client, "GetAccountInfo", nlohmann::json::object(), login.ticket).status == 200;
          }
          return ok;
        }));
      }
      int ok = 0;
      for (auto& client : clients) ok += client.get();
      return ok;
    });
    bool finished = done.wait_for(kHangGuard) == std::future_status::ready;
    EXPECT_TRUE(finished) << "requests stopped being answered while standard error was not read";
    if (!finished) start_reading();  // lets the stuck requests end, so the test can
    return done.get();
  }

  // Stops the server; false when it did not stop within the guard.
  bool stops() {
    std::future<void> stopped = std::async(std::launch::async, [this] { stop(); });
    bool finished = stopped.wait_for(kHangGuard) == std::future_status::ready;
    if (!finished) start_reading();
    stopped.get();
    return finished;
  }

  int pipe_[2] = {-1, -1};
  int saved_stderr_ = -1;
  std::thread reader_;
  std::string read_;
};

TEST_F(StalledStandardError, KeepsAnsweringAndStopsWhileNobodyReads) {
  start();
  EXPECT_EQ(answered_calls(), kClients * kCallsEach);
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(stops()) << "stopping waited for standard error";
  // The log's own give-up wait is the bound; the guard above is far longer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(StalledStandardError, SaysHowManyLinesWereDroppedOnceRead) {
  start();
  int answered = answered_calls();
  EXPECT_EQ(answered, kClients * kCallsEach);
  start_reading();
  ASSERT_TRUE(stops());
  restore_stderr();
  reader_.join();

  std::istringstream lines(read_);
  const std::regex dropped_line(R"(log: (\d+) log lines dropped)");
  long long request_lines = 0;
  long long dropped = 0;
  int notices = 0;
  bool stopped_line = false;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (line.rfind("request id=", 0) == 0 && line.find(" op=GetAccountInfo ") != std::string::npos) {
      ++request_lines;
    } else if (std::regex_match(line, match, dropped_line)) {
      dropped += std::stoll(match[1]);
      ++notices;
    } else if (line.rfind("server: stopped after", 0) == 0) {
      stopped_line = true;
    }
  }
  EXPECT_GE(notices, 1);
  EXPECT_GT(dropped, 0);
  // Every request line is either written or counted among the dropped.
  EXPECT_EQ(request_lines + dropped, answered);
  EXPECT_TRUE(stopped_line) << "the lines after the drop are written again";
}

}  // namespace
}  // namespace server_testing
