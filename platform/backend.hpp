// The online game backend as game code sees it: the client operations the game uses, each
// with a result handler and a failure handler, exactly one of which runs later on the main
// thread. online::HttpBackend implements it over HTTP; the engine installs one for the game.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wire/envelope.hpp"
#include "wire/records.hpp"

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

template <class Result>
using ResultHandler = std::function<void(const Result&)>;
using FailureHandler = std::function<void(const BackendError&)>;

class Backend {
 public:
  virtual ~Backend() = default;

  // Main thread only. Each returns at once; the handler runs during a later frame.
  virtual void LoginWithCustomID(const wire::LoginWithCustomIDRequest& request,
                                 ResultHandler<wire::LoginResult> on_result, FailureHandler on_failure) = 0;
  virtual void GetPlayerProfile(const wire::GetPlayerProfileRequest& request,
                                ResultHandler<wire::GetPlayerProfileResult> on_result,
                                FailureHandler on_failure) = 0;
  virtual void UpdateUserTitleDisplayName(const wire::UpdateUserTitleDisplayNameRequest& request,
                                          ResultHandler<wire::UpdateUserTitleDisplayNameResult> on_result,
                                          FailureHandler on_failure) = 0;
  virtual void UpdatePlayerStatistics(const wire::UpdatePlayerStatisticsRequest& request,
                                      ResultHandler<wire::UpdatePlayerStatisticsResult> on_result,
                                      FailureHandler on_failure) = 0;
  virtual void GetLeaderboard(const wire::GetLeaderboardRequest& request,
                              ResultHandler<wire::LeaderboardResult> on_result,
                              FailureHandler on_failure) = 0;
  virtual void GetLeaderboardAroundPlayer(const wire::GetLeaderboardAroundPlayerRequest& request,
                                          ResultHandler<wire::LeaderboardResult> on_result,
                                          FailureHandler on_failure) = 0;
  virtual void GetAccountInfo(const wire::GetAccountInfoRequest& request,
                              ResultHandler<wire::GetAccountInfoResult> on_result,
                              FailureHandler on_failure) = 0;

  // Answered locally, at once: whether a login has succeeded and its session ticket is held.
  virtual bool IsClientLoggedIn() const = 0;
};

}  // namespace platform
