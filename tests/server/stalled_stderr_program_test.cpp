// The nextcard-server program with a standard error nobody reads: it keeps answering well past
// what the pipe and its log backlog hold, and a SIGTERM still stops it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/calls.hpp"
#include "tests/server/server_process.hpp"

namespace server_testing {
namespace {

using namespace std::chrono_literals;

constexpr int kClients = 4;
constexpr int kCallsEach = 6'000;
// Only a guard against a hang: past it the test reads the pipe so that the child can end.
constexpr auto kHangGuard = 120s;

TEST(StalledStandardErrorProgram, KeepsAnsweringAndStopsOnSigterm) {
  backend::testing::TempDir dir;
  std::filesystem::path title = dir.path() / "title.json";
  backend::testing::write_file(
      title, backend::testing::title_json({{"HighScore", "Max", true}},
                                          {{"RateLimits", {{"RequestsPerMinutePerPlayer", 0}}}}));
  std::filesystem::path fifo = dir.path() / "stderr.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open, never read (until the end): the child's writes fill it.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The smallest pipe: once the start-up lines are in it, it takes no more of the log.
  ::fcntl(reader, F_SETPIPE_SZ, 4096);

  std::atomic<bool> draining{false};
  std::thread drain;
  auto start_draining = [&] {
    if (draining.exchange(true)) return;
    drain = std::thread([reader] {
      char buffer[65536];
      auto until = std::chrono::steady_clock::now() + kHangGuard;
      while (std::chrono::steady_clock::now() < until) {
        if (::read(reader, buffer, sizeof buffer) == 0) break;
        std::this_thread::sleep_for(1ms);
      }
    });
  };

  ServerProcess server({"--data-dir", (dir.path() / "data").string(), "--title", title.string()}, fifo);
  std::string address = server.address();
  ASSERT_FALSE(address.empty());

  std::future<int> answered = std::async(std::launch::async, [&] {
    std::vector<std::future<int>> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.push_back(std::async(std::launch::async, [&, c] {
        TestClient client("http://" + address);
        Login login = log_in(client, "stalled-" + std::to_string(c));
        int ok = 0;
        for (int i = 0; i < kCallsEach; ++i) {
          ok += call(client, "GetAccountInfo", nlohmann::json::object(), login.ticket).status == 200;
        }
        return ok;
      }));
    }
    int ok = 0;
    for (auto& client : clients) ok += client.get();
    return ok;
  });
  bool answering = answered.wait_for(kHangGuard) == std::future_status::ready;
  EXPECT_TRUE(answering) << "the server stopped answering while its standard error was not read";
  if (!answering) start_draining();
  EXPECT_EQ(answered.get(), kClients * kCallsEach);

  // Packed to the last byte, as a log writing whole pieces may leave it: the stopping line
  // must not wait for room either.
  int packer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(packer, 0);
  const std::string filler(512, 'x');
  while (::write(packer, filler.data(), filler.size()) > 0) {
  }
  while (::write(packer, "x", 1) > 0) {
  }
  ::close(packer);

  server.signal(SIGTERM);
  std::future<Exit> exited = std::async(std::launch::async, [&] { return server.wait(); });
  bool stopped = exited.wait_for(kHangGuard) == std::future_status::ready;
  EXPECT_TRUE(stopped) << "SIGTERM did not stop the server while its standard error was not read";
  if (!stopped) start_draining();
  Exit exit = exited.get();
  EXPECT_FALSE(exit.signalled);
  EXPECT_EQ(exit.code, 0);
  if (drain.joinable()) drain.join();
  ::close(reader);
}

}  // namespace
}  // namespace server_testing
