// The online game backend as game code sees it: the client operations the game uses, each
// with a result handler and a failure handler, exactly one of which runs later on the main
// thread. online::HttpBackend implements it over HTTP; the engine installs one for the game.
// The operations are those of wire/operations.hpp; the records are plain values, so game code
// that sees the seam never sees the JSON library.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wire/error_record.hpp"
#include "wire/operations.hpp"
#include "wire/record_types.hpp"

namespace platform {

// What a failure handler receives. Failures the client makes itself (no answer, an answer it
// cannot read) come here too: no answer has HttpCode 0, Error "ServiceUnavailable" and the
// transport's own description as ErrorMessage; an unreadable answer has the ErrorMessage
// "Failed to parse response" and no Error.
struct BackendError {
  std::string ApiEndpoint;  // "/Client/<Operation>"
  int HttpCode = 0;
  std::string HttpStatus;
  std::string Error;  // the error name, "InvalidParams"
  int ErrorCode = 0;  // its number, 1000
  std::string ErrorMessage;
  wire::ErrorDetails ErrorDetails;
  std::optional<int> RetryAfterSeconds;
  // The error report: what failure handlers log and show the player.
  std::string Report;
};

// The failure record of an error answered (or made up) for one operation.
BackendError MakeBackendError(std::string_view api_endpoint, const wire::ErrorRecord& record);

// How every backend declares one operation of WIRE_BACKEND_OPERATIONS; an implementation
// writes `WIRE_BACKEND_OPERATIONS(PLATFORM_BACKEND_OVERRIDE)` in its class.
#define PLATFORM_BACKEND_OPERATION(Name, Request, Result)                                  \
  void Name(const wire::Request& request, platform::ResultHandler<wire::Result> on_result, \
            platform::FailureHandler on_failure)
#define PLATFORM_BACKEND_OVERRIDE(Name, Request, Result) \
  PLATFORM_BACKEND_OPERATION(Name, Request, Result) override;

template <class Result>
using ResultHandler = std::function<void(const Result&)>;
using FailureHandler = std::function<void(const BackendError&)>;

class Backend {
 public:
  virtual ~Backend() = default;

  // Main thread only. Each returns at once; the handler runs during a later frame. One per
  // operation of the list, named after it, e.g.
  //   virtual void GetLeaderboard(const wire::GetLeaderboardRequest& request,
  //                               ResultHandler<wire::LeaderboardResult> on_result,
  //                               FailureHandler on_failure) = 0;
#define PLATFORM_BACKEND_DECLARE(Name, Request, Result) \
  virtual PLATFORM_BACKEND_OPERATION(Name, Request, Result) = 0;
  WIRE_BACKEND_OPERATIONS(PLATFORM_BACKEND_DECLARE)
#undef PLATFORM_BACKEND_DECLARE

  // Answered locally, at once: whether a login has succeeded and its session ticket is held.
  virtual bool IsClientLoggedIn() const = 0;
};

}  // namespace platform
