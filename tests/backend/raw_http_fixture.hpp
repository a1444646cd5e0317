// backend::http::HttpServer alone on loopback, one thread, with a handler that records every
// request it is given and answers 200 "ok"; and a client of raw bytes over a plain socket, for
// the cases an HTTP library would never send.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/http/http_server.hpp"

namespace backend::testing {

class RawHttpServer {
 public:
  explicit RawHttpServer(http::ConnectionLimits limits = {});
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  unsigned short port() const { return port_; }
  // "METHOD TARGET" of each request handed to the handler, in order.
  std::vector<std::string> handled() const;

 private:
  boost::asio::io_context context_{1};
  std::unique_ptr<http::HttpServer> server_;
  std::thread thread_;
  unsigned short port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> handled_;
};

// A loopback TCP connection; closes on destruction.
class RawConnection {
 public:
  // source: the local address to connect from (any of 127.0.0.0/8).
  explicit RawConnection(unsigned short port, const char* source = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  void send(const std::string& bytes);
  struct Received {
    std::string bytes;
    bool closed = false;  // the server closed (or reset) the connection
  };
  // What arrives until the server closes the connection or the wait ends.
  Received until_closed(std::chrono::milliseconds wait = std::chrono::seconds(5));
  // What arrives until it holds `text` (returned at once then), the server closes, or the wait ends.
  Received until_text(const std::string& text, std::chrono::milliseconds wait = std::chrono::seconds(5));
  void close();

 private:
  int fd_ = -1;
};

// A request the handler answers "ok" to, kept alive.
std::string get_request(const std::string& target);

}  // namespace backend::testing
