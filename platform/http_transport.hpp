// The HTTP seam under the backend client: POSTs that complete off the main thread, so requests
// never block a frame and many can be in flight at once. online::HttpBackend is handed a maker
// and builds the requests; the engine side (engine::CurlTransport) carries them.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct HttpResponse {
  // 0 when no HTTP answer arrived.
  long status = 0;
  std::string body;
  // Empty when an answer arrived; otherwise why none did (the transport's description).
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
  // Runs on the transport's own thread, once per request, in completion order.
  using Completion = std::function<void(HttpResponse)>;

  // Abandons the requests still in flight: their completions never run.
  virtual ~HttpTransport() = default;

  // Safe from any thread. `headers` are full header lines ("Name: value").
  virtual void post(std::string url, std::vector<std::string> headers, std::string body, Completion done) = 0;
};

using HttpTransportMaker = std::function<std::unique_ptr<HttpTransport>(const HttpTransportSettings&)>;

}  // namespace platform
