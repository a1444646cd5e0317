// The client fixture with a real backend server started in-process, as the game starts it:
// a loopback port the system picks, records in a fresh folder, the shipped title settings.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "apps/embedded-backend/embedded_backend.hpp"
#include "online/requests.hpp"
#include "online/title_id.hpp"
#include "tests/online/client_fixture.hpp"
#include "tests/online/temp_dir.hpp"

namespace online_test {

class ServerFixture : public ClientFixture {
 protected:
  void SetUp() override {
    nextcard_app::EmbeddedBackendOptions options;
    options.data_dir = data_.path();
    options.log = [this](std::string_view line) {
      std::lock_guard lock(server_log_mutex_);
      server_log_.emplace_back(line);
    };
    server_ = std::make_unique<nextcard_app::EmbeddedBackend>(std::move(options));
    connect(server_->base_url());
  }

  void TearDown() override {
    disconnect();
    server_.reset();
  }

  // Logs in as `device` and returns the result; fails the test when the login fails.
  std::optional<wire::LoginResult> login(const std::string& device) {
    std::optional<wire::LoginResult> result;
    bool answered = false;
    client_->LoginWithCustomID(
        online::LoginRequest(online::kTitleId, device),
        [&](const wire::LoginResult& login) {
          result = login;
          answered = true;
        },
        [&](const platform::BackendError& error) {
          ADD_FAILURE() << error.Report;
          answered = true;
        });
    EXPECT_TRUE(step_until([&] { return answered; }));
    return result;
  }

  // Calls one operation and steps frames until it answered; the result, or the failure.
  template <class Result, class Call>
  std::pair<std::optional<Result>, std::optional<platform::BackendError>> call(Call operation) {
    std::optional<Result> result;
    std::optional<platform::BackendError> failure;
    operation([&](const Result& answer) { result = answer; },
              [&](const platform::BackendError& error) { failure = error; });
    EXPECT_TRUE(step_until([&] { return result.has_value() || failure.has_value(); }));
    return {result, failure};
  }

  TempDir data_;
  std::unique_ptr<nextcard_app::EmbeddedBackend> server_;
  std::mutex server_log_mutex_;
  std::vector<std::string> server_log_;
};

}  // namespace online_test
