// The program out of file handles: started with a low RLIMIT_NOFILE and handed more
// connections than it has handles for. It must wait between failed accepts rather than spin,
// say so once, and serve again once handles are free.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/backend/test_client.hpp"
#include "tests/server/server_process.hpp"

namespace server_testing {
namespace {

using namespace std::chrono_literals;

// The child's user and system CPU time so far, from /proc/PID/stat.
std::chrono::milliseconds cpu_time(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));  // past "pid (name) "
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  long long user = 0;
  long long system = 0;
  fields >> user >> system;
  long ticks = sysconf(_SC_CLK_TCK);
  return std::chrono::milliseconds((user + system) * 1000 / ticks);
}

std::size_t open_handles(pid_t pid) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    ++count;
  }
  return count;
}

int connect_to(unsigned short port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether a request on a new connection is answered within the wait.
bool answers(unsigned short port, std::chrono::milliseconds wait) {
  int fd = connect_to(port);
  if (fd < 0) return false;
  const std::string request = "GET /nothing-here HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";
  bool sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  pollfd ready{fd, POLLIN, 0};
  char head[16] = {};
  bool answered = sent && ::poll(&ready, 1, static_cast<int>(wait.count())) == 1 &&
                  ::recv(fd, head, sizeof head - 1, 0) > 0 && std::string(head).rfind("HTTP/1.1 ", 0) == 0;
  ::close(fd);
  return answered;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Waits for `part` to appear in the child's standard error.
bool logged(const ServerProcess& server, const std::string& part, std::chrono::milliseconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (server.stderr_text().find(part) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(FileHandleExhaustion, AcceptWaitsLogsOnceAndRecovers) {
  backend::testing::TempDir dir;
  constexpr rlim_t kChildHandles = 64;

  // The child inherits the limit it is started under; the test's own is put back at once.
  rlimit ours{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &ours), 0);
  rlimit low = ours;
  low.rlim_cur = kChildHandles;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  auto server = std::make_unique<ServerProcess>(
      std::vector<std::string>{"--data-dir", (dir.path() / "data").string(), "--threads", "1",
                               "--max-connections", "100000", "--max-connections-per-address", "100000"},
      dir.path() / "stderr.txt");
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &ours), 0);
  std::string address = server->address();
  ASSERT_FALSE(address.empty()) << server->stderr_text();
  auto port = static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));
  ASSERT_TRUE(answers(port, 5s));

  // More connections than the child has handles left; the rest wait in the listen queue.
  std::vector<int> clients;
  std::size_t wanted = kChildHandles - open_handles(server->pid()) + 20;
  for (std::size_t i = 0; i < wanted; ++i) {
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    clients.push_back(fd);
  }
  // Every handle taken: from here on each accept fails.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (open_handles(server->pid()) < kChildHandles && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_GE(open_handles(server->pid()), kChildHandles);

  // A spinning acceptor burns a whole second of CPU in a second; a waiting one next to none.
  std::chrono::milliseconds before = cpu_time(server->pid());
  std::this_thread::sleep_for(1s);
  std::chrono::milliseconds spent = cpu_time(server->pid()) - before;
  EXPECT_LT(spent, 300ms);
  EXPECT_TRUE(logged(*server, "http: accept failed", 5s)) << server->stderr_text();
  EXPECT_EQ(occurrences(server->stderr_text(), "http: accept failed"), 1u) << server->stderr_text();

  for (int fd : clients) ::close(fd);
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) served = answers(port, 500ms);
  EXPECT_TRUE(served);
  EXPECT_TRUE(logged(*server, "http: accepting again after ", 5s)) << server->stderr_text();
  EXPECT_EQ(occurrences(server->stderr_text(), "http: accepting again after "), 1u) << server->stderr_text();
  std::printf("CPU time over one second out of handles: %lld ms\n", static_cast<long long>(spent.count()));
}

}  // namespace
}  // namespace server_testing
