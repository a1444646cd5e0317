// A headless engine with the HTTP backend client installed, for the online tests: frames are
// stepped in fixed steps, and waits for network answers are bounded by a wall-clock deadline.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/curl_transport.hpp"
#include "engine/engine.hpp"
#include "online/http_backend.hpp"

namespace online_test {

inline constexpr float kFrame = 1.0F / 60.0F;
inline constexpr std::chrono::seconds kAnswerDeadline{10};

class ClientFixture : public ::testing::Test {
 protected:
  ~ClientFixture() override { disconnect(); }

  void connect(std::string base_url, std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::size_t max_response_bytes = online::HttpBackendSettings{}.max_response_bytes) {
    disconnect();
    online::HttpBackendSettings settings;
    settings.base_url = std::move(base_url);
    settings.timeout = timeout;
    settings.max_response_bytes = max_response_bytes;
    client_ = std::make_unique<online::HttpBackend>(settings, engine::make_curl_transport);
    engine_.set_backend(client_.get());
  }

  void disconnect() {
    engine_.set_backend(nullptr);
    client_.reset();
  }

  // Steps frames until `done` holds; false when the deadline passed first.
  bool step_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine_.step(kFrame);
      std::this_thread::yield();
    }
    return true;
  }

  // Waits, without running frames, until `count` answers wait in the main-thread queue.
  bool wait_for_queued(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    while (engine_.main_thread().pending() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  engine::Engine engine_;
  std::unique_ptr<online::HttpBackend> client_;
};

}  // namespace online_test
