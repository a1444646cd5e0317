// The standard-error log writes its lines from a thread of its own, in batches: every line of a
// burst from several threads arrives whole and in each thread's order or is counted as dropped,
// and nothing queued is lost when the log or the server stops.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/request_log.hpp"
#include "tests/server/calls.hpp"

namespace server_testing {
namespace {

// Standard error goes to a file while the object lives.
class StderrToFile {
 public:
  explicit StderrToFile(const std::filesystem::path& file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StderrToFile() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

 private:
  int saved_ = -1;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string burst_line(int thread, int index) {
  // Long enough that a batch holds lines cut across the writer's buffers.
  return "burst thread=" + std::to_string(thread) + " index=" + std::to_string(index) +
         " pad=" + std::string(static_cast<std::size_t>(40 + index % 97), 'x') + " end";
}

TEST(RequestLogWriter, BurstFromSeveralThreadsArrivesWholeAndInOrder) {
  backend::testing::TempDir dir;
  std::filesystem::path file = dir.path() / "stderr.txt";
  constexpr int kThreads = 6;
  constexpr int kLines = 20'000;
  {
    StderrToFile redirect(file);
    {
      backend::RequestLog log({});
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
          for (int i = 0; i < kLines; ++i) log.line(burst_line(t, i));
        });
      }
      for (std::thread& thread : threads) thread.join();
      // The log's destruction writes what is still queued.
    }
    redirect.restore();
  }
  // A burst faster than the writer may overrun the backlog: those lines are dropped, never
  // waited for, and counted in the log.
  std::map<int, int> next;
  int seen = 0;
  long long dropped = 0;
  for (const std::string& line : lines_of(backend::testing::read_file(file))) {
    long long count = 0;
    if (std::sscanf(line.c_str(), "log: %lld log lines dropped", &count) == 1) {
      dropped += count;
      continue;
    }
    if (line.rfind("burst ", 0) != 0) continue;  // a sanitizer's report, say
    int thread = -1;
    int index = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "burst thread=%d index=%d", &thread, &index), 2) << line;
    ASSERT_EQ(line, burst_line(thread, index));
    ASSERT_GE(index, next[thread]) << "thread " << thread << " out of order";
    next[thread] = index + 1;
    ++seen;
  }
  EXPECT_EQ(seen + dropped, kThreads * kLines);
}

TEST(RequestLogWriter, FlushWaitsForEveryLineGivenBefore) {
  backend::testing::TempDir dir;
  std::filesystem::path file = dir.path() / "stderr.txt";
  StderrToFile redirect(file);
  backend::RequestLog log({});
  for (int i = 0; i < 1000; ++i) log.line(burst_line(0, i));
  log.flush();
  std::vector<std::string> lines = lines_of(backend::testing::read_file(file));
  redirect.restore();
  ASSERT_GE(lines.size(), 1000u);
  EXPECT_EQ(lines[999], burst_line(0, 999));
}

class ServerOnStandardError : public backend::testing::ServerFixture {};

TEST_F(ServerOnStandardError, StopWritesEveryRequestLine) {
  std::filesystem::path file = dir_.path() / "stderr.txt";
  settings_.log = {};
  StderrToFile redirect(file);
  start();
  constexpr int kClients = 4;
  constexpr int kCalls = 50;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([this, c] {
      TestClient client(base_url());
      Login login = log_in(client, "writer-" + std::to_string(c));
      for (int i = 0; i < kCalls; ++i)
        server_testing::call(client, "GetAccountInfo", nlohmann::json::object(), login.ticket);
    });
  }
  for (std::thread& client : clients) client.join();
  server_->stop();
  std::string text = backend::testing::read_file(file);
  redirect.restore();

  int requests = 0;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("request id=", 0) == 0) {
      EXPECT_NE(line.find(" duration_us="), std::string::npos) << line;
      ++requests;
    }
  }
  EXPECT_EQ(requests, kClients * (kCalls + 1));
  EXPECT_NE(text.find("server: stopped after"), std::string::npos);
}

}  // namespace
}  // namespace server_testing
