// The game's backend client: platform::Backend over HTTP in the backend's wire form. Requests
// run on a transport thread; every result or failure handler is posted to the main thread and
// runs during a later frame, in the order the answers completed. Made by the app (or a test),
// handed the maker of its transport (engine::make_curl_transport), and installed through
// engine::Engine::set_backend.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend.hpp"
#include "platform/http_transport.hpp"

namespace online {

struct HttpBackendSettings {
  // "http://127.0.0.1:PORT" or "https://host"; requests go to <base_url>/Client/<Operation>.
  std::string base_url;
  // Per request; a request that takes longer fails with the transport's timeout message.
  std::chrono::milliseconds timeout{10'000};
  // A longer answer fails as a transport failure instead of being held in memory.
  std::size_t max_response_bytes = platform::HttpTransportSettings{}.max_response_bytes;
};

class HttpBackend final : public platform::Backend {
 public:
  HttpBackend(HttpBackendSettings settings, const platform::HttpTransportMaker& make_transport);
  // Main thread, before the engine whose main-thread queue it posts to. Requests still in flight are
  // abandoned and their handlers never run, even those already posted to the main thread.
  ~HttpBackend() override;
  HttpBackend(const HttpBackend&) = delete;
  HttpBackend& operator=(const HttpBackend&) = delete;

  WIRE_BACKEND_OPERATIONS(PLATFORM_BACKEND_OVERRIDE)

  bool IsClientLoggedIn() const override;

  const std::string& base_url() const { return base_url_; }
  // Requests sent whose answer has not yet been handed over on the main thread.
  int in_flight() const { return in_flight_; }

 private:
  template <class Result, class Request>
  void send(std::string_view endpoint, const Request& request, platform::ResultHandler<Result> on_result,
            platform::FailureHandler on_failure);

  std::string base_url_;
  // Main thread only: written when a login result is handed over, read when a request is sent.
  std::string session_ticket_;
  // Main thread only.
  int in_flight_ = 0;
  // Checked by every posted handler; cleared first thing in the destructor.
  std::shared_ptr<std::atomic<bool>> alive_;
  // Last, so its thread is joined before anything it could reach goes away.
  std::unique_ptr<platform::HttpTransport> transport_;
};

}  // namespace online
