// A backend that hands every request to another one unchanged. Test wrappers derive from it
// and override only the operations they watch.
#pragma once

#include <utility>

#include "platform/backend.hpp"

namespace online_test {

class ForwardingBackend : public platform::Backend {
 public:
  explicit ForwardingBackend(platform::Backend& inner) : inner_(inner) {}

  void LoginWithCustomID(const wire::LoginWithCustomIDRequest& request,
                         platform::ResultHandler<wire::LoginResult> on_result,
                         platform::FailureHandler on_failure) override {
    inner_.LoginWithCustomID(request, std::move(on_result), std::move(on_failure));
  }
  void GetPlayerProfile(const wire::GetPlayerProfileRequest& request,
                        platform::ResultHandler<wire::GetPlayerProfileResult> on_result,
                        platform::FailureHandler on_failure) override {
    inner_.GetPlayerProfile(request, std::move(on_result), std::move(on_failure));
  }
  void UpdateUserTitleDisplayName(const wire::UpdateUserTitleDisplayNameRequest& request,
                                  platform::ResultHandler<wire::UpdateUserTitleDisplayNameResult> on_result,
                                  platform::FailureHandler on_failure) override {
    inner_.UpdateUserTitleDisplayName(request, std::move(on_result), std::move(on_failure));
  }
  void UpdatePlayerStatistics(const wire::UpdatePlayerStatisticsRequest& request,
                              platform::ResultHandler<wire::UpdatePlayerStatisticsResult> on_result,
                              platform::FailureHandler on_failure) override {
    inner_.UpdatePlayerStatistics(request, std::move(on_result), std::move(on_failure));
  }
  void GetLeaderboard(const wire::GetLeaderboardRequest& request,
                      platform::ResultHandler<wire::LeaderboardResult> on_result,
                      platform::FailureHandler on_failure) override {
    inner_.GetLeaderboard(request, std::move(on_result), std::move(on_failure));
  }
  void GetLeaderboardAroundPlayer(const wire::GetLeaderboardAroundPlayerRequest& request,
                                  platform::ResultHandler<wire::LeaderboardResult> on_result,
                                  platform::FailureHandler on_failure) override {
    inner_.GetLeaderboardAroundPlayer(request, std::move(on_result), std::move(on_failure));
  }
  void GetAccountInfo(const wire::GetAccountInfoRequest& request,
                      platform::ResultHandler<wire::GetAccountInfoResult> on_result,
                      platform::FailureHandler on_failure) override {
    inner_.GetAccountInfo(request, std::move(on_result), std::move(on_failure));
  }
  bool IsClientLoggedIn() const override { return inner_.IsClientLoggedIn(); }

 protected:
  platform::Backend& inner_;
};

}  // namespace online_test
