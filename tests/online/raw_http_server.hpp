// A tiny loopback server for the client's tests: it accepts connections on a port the system
// picks, reads one request from each and answers with whatever bytes the test's responder
// returns, so tests can show what the client does with answers a real server would not give.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace online_test {

class RawHttpServer {
 public:
  struct Received {
    std::string request_line;
    std::vector<std::string> headers;  // as sent, "Name: value"
    std::string body;

    // The value of the first header of that name (case-insensitive).
    std::optional<std::string> header(std::string_view name) const;
  };

  // Runs on the connection's own thread; returns the bytes to send back, then the connection
  // closes. It may block (see wait_until_stopped) to hold an answer back.
  using Responder = std::function<std::string(const Received&)>;

  explicit RawHttpServer(Responder responder);
  // A server that always sends the same bytes.
  explicit RawHttpServer(std::string reply);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Received> received() const;

  // For a responder that never answers: returns once the server is being destroyed.
  void wait_until_stopped() const;

  // A well-formed HTTP answer around `body`.
  static std::string http_reply(int status, const std::string& body,
                                const std::string& content_type = "application/json");

 private:
  void serve();
  void handle(int connection);

  Responder responder_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<Received> received_;
  std::vector<std::thread> connections_;
  std::thread thread_;
};

// A port on loopback that nothing listens on: bound and closed again, so the system chose it.
int unused_loopback_port();

}  // namespace online_test
