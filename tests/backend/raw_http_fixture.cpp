/*
 * Runs an HTTP server on a loopback port and talks to it over plain sockets, so tests can send
 * bytes that a proper client would not produce. The server handles requests on its own thread and
 * records each one under a mutex, for the test thread to read back. A connection sends raw text,
 * then collects the reply until a given text, a close or a deadline.
 */
#include "tests/backend/raw_http_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace backend::testing {

RawHttpServer::RawHttpServer(http::ConnectionLimits limits) {
  http::HttpSettings settings;
  settings.connections = limits;
  settings.malformed = [] { return http::Response{400, R"({"error":"malformed"})", std::nullopt}; };
  settings.too_large = [] { return http::Response{400, R"({"error":"too large"})", std::nullopt}; };
  settings.note = [](std::string_view) {};
  server_ = std::make_unique<http::HttpServer>(
      std::vector<boost::asio::io_context*>{&context_},
      [this](http::Request request, http::Respond respond) {
        {
          // Held only while recording, and released before the reply goes out. A client that has
          // seen "ok" will therefore find its request in handled().
          std::lock_guard lock(mutex_);
          handled_.push_back(request.method + " " + request.target);
        }
        respond(http::Response{200, "ok", std::nullopt});
      },
      std::move(settings));
  // Port 0 lets the system pick a free port, which is read back here. Listening comes before the
  // thread starts, so a client can connect as soon as the constructor returns.
  port_ = server_->listen({boost::asio::ip::make_address("127.0.0.1"), 0}).port();
  thread_ = std::thread([this] { context_.run(); });
}

// The thread must be joined before the members are destroyed, as it runs on context_ and calls the
// handler that uses mutex_ and handled_; stop() makes run() return so that the join can end.
RawHttpServer::~RawHttpServer() {
  server_->close();
  context_.stop();
  thread_.join();
}

std::vector<std::string> RawHttpServer::handled() const {
  std::lock_guard lock(mutex_);
  return handled_;
}

// Binding to source first sets the address the server sees, so a test can appear as several
// clients from different loopback addresses. The local port stays 0, leaving the choice to the
// system.
RawConnection::RawConnection(unsigned short port, const char* source) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source, &local.sin_addr);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
    throw std::runtime_error("bind failed");
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
    throw std::runtime_error("connect failed");
}

RawConnection::~RawConnection() { close(); }

// Setting fd_ to -1 makes a second call harmless, which the destructor relies on after an explicit
// close.
void RawConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may already have closed; what it answered is still readable
    sent += static_cast<std::size_t>(n);
  }
}

// The wait is for the whole call, not for each read. Bytes that arrive after the text in the same
// read are returned too and will not be seen by a later call. An empty text never counts as found,
// so reading goes on until the close or the deadline.
RawConnection::Received RawConnection::until_text(const std::string& text, std::chrono::milliseconds wait) {
  Received received;
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (text.empty() || received.bytes.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[4096];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      // A reset counts as a close just like an orderly end; on a timeout, closed is not set here.
      received.closed = n == 0 || errno == ECONNRESET;
      break;
    }
    received.bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return received;
}

RawConnection::Received RawConnection::until_closed(std::chrono::milliseconds wait) { return until_text("", wait); }

std::string get_request(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: test\r\n\r\n";
}

}  // namespace backend::testing
