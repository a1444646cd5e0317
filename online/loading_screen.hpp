// The loading scene's logic: logs the device in, then either asks a new player for a display
// name, registers it, reads the country and posts the first scores, or restores a returning
// player's name, scores and country; both roads end in the main menu. After a failure that
// stops the road it offers a retry.
#pragma once

#include <optional>
#include <string>

#include "online/name_registration.hpp"
#include "platform/backend.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"
#include "wire/record_types.hpp"

class loadingscreen : public platform::Component {
 public:
  // The country found in a new player's profile; names the first country score.
  std::string countryName;
  platform::Object* displayNamePanel = nullptr;
  platform::Object* loadingPanel = nullptr;
  // The login that created the account, held until the player has a name.
  std::optional<wire::LoginResult> resultRegister;
  // Shown on the loading panel when the road stops at a failure: the control bound to
  // tryLogin, and a short line saying what went wrong.
  platform::Object* retryControl = nullptr;
  platform::Label* statusText = nullptr;

  void on_started() override;
  void on_destroyed() override;

  void CheckLogin();
  void tryLogin();

  void OnLoginWithDeviceSuccess(const wire::LoginResult& result);
  void OnLoginWithDeviceFail(const platform::BackendError& failure);
  void OnLoginGetPlayerProfileSuccessCallback(const wire::GetPlayerProfileResult& result);
  void OnLoginGetPlayerProfileFailureCallback(const platform::BackendError& failure);

  // Handler of UsernameOK.
  void UsernameOk(const std::string& username);
  void OnGetPlayerProfileSuccessCallback(const wire::GetPlayerProfileResult& result);
  void OnGetPlayerProfileFailureCallback(const platform::BackendError& failure);
  void OnDisplayNameUpdateSuccess(const std::string& username);
  void OnDisplayNameUpdateFailure(const platform::BackendError& failure);

  void SubmitScore(int playerScore);
  void SubmitCountryScore(int playerScore);
  void OnScoreUpdateSuccess(const wire::UpdatePlayerStatisticsResult& result);
  void OnScoreUpdateFailure(const platform::BackendError& failure);
  void OnCountryScoreUpdateSuccess(const wire::UpdatePlayerStatisticsResult& result);
  void OnCountryScoreUpdateFailure(const platform::BackendError& failure);

 private:
  void ShowStatus(const std::string& text, bool retry);
  // The first scores go out once the profile has been read and the name has been taken.
  void PostFirstScoresWhenReady();
  // Without a country there is no country post to wait for: the first scores' answer opens
  // the menu.
  void FirstScoresAnswered();

  bool listening_ = false;
  online::NameRegistration registration_;
  bool countryPosted_ = false;
};
