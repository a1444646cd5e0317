// A backend that hands every request to another one unchanged. Test wrappers derive from it
// and override only the operations they watch, or on_request to watch every request.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "platform/backend.hpp"

namespace online_test {

class ForwardingBackend : public platform::Backend {
 public:
  explicit ForwardingBackend(platform::Backend& inner) : inner_(inner) {}

#define ONLINE_TEST_FORWARD(Name, Request, Result)                                                          \
  PLATFORM_BACKEND_OPERATION(Name, Request, Result) override {                                              \
    forward(&platform::Backend::Name, wire::k##Name, request, std::move(on_result), std::move(on_failure)); \
  }
  WIRE_BACKEND_OPERATIONS(ONLINE_TEST_FORWARD)
#undef ONLINE_TEST_FORWARD

  bool IsClientLoggedIn() const override { return inner_.IsClientLoggedIn(); }

 protected:
  // Runs as a request is handed on, for every operation. What it returns (when anything) runs
  // as the answer comes back, before the caller's result or failure handler.
  virtual std::function<void()> on_request(std::string_view /*api_endpoint*/) { return {}; }

  platform::Backend& inner_;

 private:
  template <class Request, class Result>
  void forward(void (platform::Backend::*operation)(const Request&, platform::ResultHandler<Result>,
                                                    platform::FailureHandler),
               std::string_view api_endpoint, const Request& request,
               platform::ResultHandler<Result> on_result, platform::FailureHandler on_failure) {
    std::function<void()> answered = on_request(api_endpoint);
    if (!answered) {
      (inner_.*operation)(request, std::move(on_result), std::move(on_failure));
      return;
    }
    (inner_.*operation)(
        request,
        [answered, on_result = std::move(on_result)](const Result& result) {
          answered();
          if (on_result) on_result(result);
        },
        [answered, on_failure = std::move(on_failure)](const platform::BackendError& error) {
          answered();
          if (on_failure) on_failure(error);
        });
  }
};

}  // namespace online_test
