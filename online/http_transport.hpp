// One thread that runs every HTTP POST of the backend client through a curl multi handle, so
// requests never block the main thread and many can be in flight at once. Used by HttpBackend;
// game code never sees it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace online {

struct HttpResponse {
  // 0 when no HTTP answer arrived.
  long status = 0;
  std::string body;
  // Empty when an answer arrived; otherwise why none did (curl's description).
  std::string transport_error;
};

struct HttpTransportSettings {
  // For the whole exchange, connecting included.
  std::chrono::milliseconds timeout{10'000};
  std::chrono::milliseconds connect_timeout{5'000};
  // A larger answer is cut off and reported as a transport failure, so a broken server
  // cannot make the game hold unbounded memory.
  std::size_t max_response_bytes = 16u << 20;
};

class HttpTransport {
 public:
  // Runs on the transport thread, once per request, in completion order.
  using Completion = std::function<void(HttpResponse)>;

  explicit HttpTransport(HttpTransportSettings settings = {});
  // Abandons the requests still in flight: their completions never run.
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Safe from any thread. `headers` are full header lines ("Name: value").
  void post(std::string url, std::vector<std::string> headers, std::string body, Completion done);

 private:
  struct Request;
  struct Shared;

  void run();

  HttpTransportSettings settings_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace online
