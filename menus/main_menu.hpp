// The main menu's controller: plays the menu music, asks a player without a display name for
// one, posts the stored scores, shows the global and country ranks and, a second later, the
// profile (name, best score, country and flag); carries the music and sound switches, the
// display-name entry, the start of a run, the quit confirmation on the back key, and quitting.
#pragma once

#include <string>

#include "online/name_registration.hpp"
#include "platform/backend.hpp"
#include "platform/call_table.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"
#include "wire/record_types.hpp"

inline constexpr std::string_view kMenuInvalidCharactersText =
    "Username contains Invalid characters like '_' or empty space";
inline constexpr std::string_view kMenuNameTooShortText = "Username must be at least 4 letters";

class MainMenu : public platform::Component {
 public:
  platform::Object* loadingUI = nullptr;
  platform::Object* googlePanel = nullptr;
  platform::Object* panelBlock = nullptr;
  platform::Object* quitPanel = nullptr;
  platform::Image* profileFlag = nullptr;
  platform::Label* username = nullptr;
  platform::Label* highScore = nullptr;
  platform::Label* country = nullptr;
  platform::Label* countryPosition = nullptr;
  platform::Label* globalPosition = nullptr;

  // Scene data sets the private widgets.
  void set_widgets(platform::TextInput* name_field, platform::Object* music_off, platform::Object* music_on,
                   platform::Object* sfx_off, platform::Object* sfx_on);

  const platform::CallTable& calls() const override;
  void on_started() override;
  void on_update() override;

  // Bound to controls.
  void OffMusic();
  void OffSfx();
  void IsUsernameValidGoogle();
  void Play();
  void ButtonSound();
  void Quit();
  void FillProfile();

  void AfterGoogleRegisterDisplayNameSetup(const std::string& username);
  void GetPlayerPositionCountry(const std::string& Statistic);
  void GetPlayerPositionGlobal(const std::string& Statistic);
  void OnGetPlayerProfileSuccessCallback(const wire::GetPlayerProfileResult& result);
  void OnGetPlayerProfileFailureCallback(const platform::BackendError& failure);
  void OnDisplayNameUpdateSuccess(const std::string& name);
  void OnDisplayNameUpdateFailure(const platform::BackendError& failure);
  void OnGetPlayerPositionSuccess(const wire::LeaderboardResult& result);
  void OnGetPlayerPositionFailure(const platform::BackendError& failure);
  void OnGetPlayerPositionGlobalSuccess(const wire::LeaderboardResult& result);
  void OnGetPlayerPositionGlobalFailure(const platform::BackendError& failure);
  void OnGetAccountInfoSuccess(const wire::GetAccountInfoResult& result);
  void OnGetAccountInfoFailure(const platform::BackendError& failure);

  void SubmitScore(int playerScore);
  void OnScoreUpdateSuccess(const wire::UpdatePlayerStatisticsResult& result);
  void OnScoreUpdateFailure(const platform::BackendError& failure);

 private:
  void ShowSwitches();
  void RankLookup(const std::string& statistic, bool global);
  void PostWhenRegistered();

  platform::TextInput* registerUsernameGoogle = nullptr;
  platform::Object* musicOff = nullptr;
  platform::Object* musicOn = nullptr;
  platform::Object* sfxOff = nullptr;
  platform::Object* sfxOn = nullptr;

  online::NameRegistration registration_;
};
