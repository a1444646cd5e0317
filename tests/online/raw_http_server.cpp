/*
 * Serves raw bytes over loopback sockets, with one accepting thread and a further thread for each
 * connection. The constructor binds and listens before it starts the accept loop, so the port can
 * be used as soon as the object exists. A connection thread collects one request, records it under
 * the mutex, then asks the responder for bytes and sends them unchanged. The accept and read loops
 * poll for 20 ms at a time and recheck the stop flag, which lets the destructor join them.
 */
#include "tests/online/raw_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace online_test {
namespace {

int bind_loopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port, which getsockname reads back below.
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

int unused_loopback_port() {
  int port = 0;
  ::close(bind_loopback(port));
  return port;
}

std::optional<std::string> RawHttpServer::Received::header(std::string_view name) const {
  for (const std::string& line : headers) {
    // The colon must directly follow the name, so "Content" does not match "Content-Type". The
    // length test comes first to keep the index inside the line.
    if (line.size() > name.size() && line[name.size()] == ':' &&
        strncasecmp(line.c_str(), std::string(name).c_str(), name.size()) == 0) {
      std::string value = line.substr(name.size() + 1);
      value.erase(0, value.find_first_not_of(' '));
      return value;
    }
  }
  return std::nullopt;
}

RawHttpServer::RawHttpServer(Responder responder) : responder_(std::move(responder)) {
  listener_ = bind_loopback(port_);
  if (::listen(listener_, 16) != 0) throw std::runtime_error("listen failed");
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::RawHttpServer(std::string reply)
    : RawHttpServer([reply = std::move(reply)](const Received&) { return reply; }) {}

RawHttpServer::~RawHttpServer() {
  stopping_ = true;
  // The accepting thread is joined first because it is the one that adds to connections_, which
  // must not grow during the loop below.
  thread_.join();
  for (std::thread& connection : connections_) connection.join();
  ::close(listener_);
}

std::vector<RawHttpServer::Received> RawHttpServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void RawHttpServer::wait_until_stopped() const {
  while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string RawHttpServer::http_reply(int status, const std::string& body, const std::string& content_type) {
  return "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Type: " + content_type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void RawHttpServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    connections_.emplace_back([this, connection] { handle(connection); });
  }
}

void RawHttpServer::handle(int connection) {
  std::string data;
  std::size_t header_end = std::string::npos;
  std::size_t content_length = 0;
  Received received;
  char buffer[4096];
  // Read until the headers and the announced body are in, or the client gives up.
  while (!stopping_) {
    // The 4 is the length of the blank-line separator. With headers ending at 100 and 20 bytes
    // announced, reading stops at 124 bytes.
    if (header_end != std::string::npos && data.size() >= header_end + 4 + content_length) break;
    pollfd waiting{connection, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
    if (header_end != std::string::npos || (header_end = data.find("\r\n\r\n")) == std::string::npos)
      continue;
    std::size_t at = 0;
    bool first = true;
    while (at < header_end) {
      std::size_t end = data.find("\r\n", at);
      std::string line = data.substr(at, end - at);
      at = end + 2;
      if (first) {
        received.request_line = line;
        first = false;
      } else {
        // The 15 is the length of "content-length:", and strtoul skips the space after it. Without
        // this header the length stays 0 and the body is empty.
        if (strncasecmp(line.c_str(), "content-length:", 15) == 0) {
          content_length = std::strtoul(line.c_str() + 15, nullptr, 10);
        }
        received.headers.push_back(line);
      }
    }
  }
  if (header_end == std::string::npos) {
    ::close(connection);
    return;
  }
  received.body = data.substr(header_end + 4, content_length);
  {
    // Recorded before the responder runs, so a test can see a request whose answer is still held
    // back.
    std::lock_guard lock(mutex_);
    received_.push_back(received);
  }
  const std::string reply = responder_(received);
  std::size_t sent = 0;
  while (!stopping_ && sent < reply.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE.
    ssize_t wrote = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<std::size_t>(wrote);
  }
  ::shutdown(connection, SHUT_WR);
  ::close(connection);
}

}  // namespace online_test
