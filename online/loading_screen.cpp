/*
 * Drives the loading scene as a chain of backend calls in which each handler starts the next step.
 * on_started fills in missing sound preferences and calls CheckLogin, and the newly_created flag
 * of the answer picks the branch. A returning player's profile is copied into the preferences and
 * the main menu loads. A new player gets the name panel; UsernameOk then starts two requests whose
 * answers meet in PostFirstScoresWhenReady before a score is posted. registration_, countryName
 * and countryPosted_ carry the state between those answers.
 */
#include "online/loading_screen.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <string_view>

#include "events/event_broker.hpp"
#include "online/failure_report.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "online/score_posting.hpp"
#include "online/statistic_names.hpp"
#include "online/title_id.hpp"
#include "platform/device.hpp"
#include "platform/log.hpp"
#include "platform/preferences.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"

namespace {

constexpr int kMainMenuScene = 2;
constexpr std::string_view kProfileFailedLine =
    "Something went wrong with your API call. Here's some debug information:";
constexpr std::string_view kConnectingText = "Connecting...";
constexpr std::string_view kSavingNameText = "Saving your name...";
constexpr std::string_view kLoginFailedText = "Cannot reach the server";
constexpr std::string_view kProfileFailedText = "Cannot load your profile";
constexpr std::string_view kCountryScoreFailedText = "Cannot save your first score";

// Panels and controls may be left unset by a scene; the change is then skipped instead of going
// through a null pointer.
void SetActive(platform::Object* object, bool active) {
  if (object != nullptr) object->set_active(active);
}

}  // namespace

void loadingscreen::on_started() {
  // Subscribed before the login is sent, so the handler is in place by the time the name panel can
  // appear.
  EventBroker::UsernameOK.Subscribe<&loadingscreen::UsernameOk>(this);
  listening_ = true;
  platform::Preferences& preferences = platform::preferences();
  // Written only when the key is missing, so a choice the player already made survives a restart.
  // After a log-out has deleted the preferences, both switches start at 0 again.
  if (!preferences.has_key(online::keys::kMusicOff)) preferences.set_int(online::keys::kMusicOff, 0);
  if (!preferences.has_key(online::keys::kSfxOff)) preferences.set_int(online::keys::kSfxOff, 0);
  CheckLogin();
}

void loadingscreen::on_destroyed() {
  // listening_ is set by on_started alone, so a component destroyed before it started does not
  // remove a handler it never added.
  if (listening_) EventBroker::UsernameOK.Unsubscribe<&loadingscreen::UsernameOk>(this);
  listening_ = false;
}

// Text and retry control change together: progress lines pass false, which also hides a control
// left over from an earlier failure, and failure lines pass true.
void loadingscreen::ShowStatus(const std::string& text, bool retry) {
  if (statusText != nullptr) statusText->text = text;
  SetActive(retryControl, retry);
}

void loadingscreen::CheckLogin() {
  // A new login supersedes a registration still waiting for its answers.
  registration_.drop();
  ShowStatus(std::string(kConnectingText), false);
  platform::backend().LoginWithCustomID(
      online::LoginRequest(online::kTitleId, platform::device().unique_identifier()),
      guarded([this](const wire::LoginResult& result) { OnLoginWithDeviceSuccess(result); }),
      guarded([this](const platform::BackendError& failure) { OnLoginWithDeviceFail(failure); }));
}

void loadingscreen::tryLogin() { CheckLogin(); }

void loadingscreen::OnLoginWithDeviceSuccess(const wire::LoginResult& result) {
  platform::Preferences& preferences = platform::preferences();
  // A new account has no name or scores to restore, so the panels swap and the chain pauses here
  // until UsernameOK calls UsernameOk.
  if (result.newly_created) {
    platform::log().info("new account created " + result.play_fab_id);
    preferences.set_string(online::keys::kPlayFabId, result.play_fab_id);
    resultRegister = result;
    SetActive(loadingPanel, false);
    SetActive(displayNamePanel, true);
    return;
  }
  preferences.set_string(online::keys::kPlayFabId, result.play_fab_id);
  platform::backend().GetPlayerProfile(online::OwnProfileWithStatistics(result.play_fab_id),
                                       guarded([this](const wire::GetPlayerProfileResult& profile) {
                                         OnLoginGetPlayerProfileSuccessCallback(profile);
                                       }),
                                       guarded([this](const platform::BackendError& failure) {
                                         OnLoginGetPlayerProfileFailureCallback(failure);
                                       }));
}

// The retry control shown at the end leads to tryLogin, which starts the chain again from
// CheckLogin.
void loadingscreen::OnLoginWithDeviceFail(const platform::BackendError& failure) {
  platform::Log& log = platform::log();
  log.error(failure.ErrorMessage);
  log.error(failure.Report);
  log.error(online::DescribeErrorDetails(failure.ErrorDetails));
  log.error(std::to_string(failure.HttpCode));
  ShowStatus(std::string(kLoginFailedText), true);
}

void loadingscreen::OnLoginGetPlayerProfileSuccessCallback(const wire::GetPlayerProfileResult& result) {
  platform::Preferences& preferences = platform::preferences();
  const wire::PlayerProfile& profile = result.player_profile;
  // A profile without a name stores an empty string, so a name left by an earlier login does not
  // linger.
  preferences.set_string(online::keys::kUsername, profile.display_name.value_or(std::string()));
  if (profile.statistics) {
    for (const wire::StatisticValue& statistic : *profile.statistics) {
      // The statistic's name is itself stored as the country, and its value is not copied. If
      // several match, the last one in the list wins.
      if (online::IsCountryStatistic(statistic.name)) {
        preferences.set_string(online::keys::kCountry, statistic.name);
        continue;
      }
      // A gain whose post failed is newer than the backend's value: restoring never lowers it.
      const int stored = preferences.get_int(statistic.name);
      // The statistic's name serves as the preference key. With 120 stored, a backend value of 90
      // keeps 120 and one of 150 stores 150.
      preferences.set_int(statistic.name, std::max(stored, static_cast<int>(statistic.value)));
    }
  }
  platform::scenes().load(kMainMenuScene);
}

// The player is told twice: a popup carries the backend's report, and the status line stays on the
// panel with the retry control.
void loadingscreen::OnLoginGetPlayerProfileFailureCallback(const platform::BackendError& failure) {
  platform::log().warning(kProfileFailedLine);
  EventBroker::CallNetProblemMessage(failure.Report);
  platform::log().error(failure.Report);
  ShowStatus(std::string(kProfileFailedText), true);
}

void loadingscreen::UsernameOk(const std::string& username) {
  platform::Log& log = platform::log();
  log.info("new username recived in login  " + username);
  SetActive(displayNamePanel, false);
  SetActive(loadingPanel, true);
  ShowStatus(std::string(kSavingNameText), false);
  // Only a login that created an account fills resultRegister; without one an empty line is
  // logged.
  log.info(resultRegister ? resultRegister->play_fab_id : std::string());
  log.info(platform::backend().IsClientLoggedIn() ? "True" : "False");

  // The handlers go in unwrapped because send guards each of them with this component as owner.
  // Their order must match the fields of Handlers: profile read, profile failed, name saved, name
  // refused.
  registration_.send(
      *this, online::OwnProfileAfterNaming(), username,
      {[this](const wire::GetPlayerProfileResult& profile) { OnGetPlayerProfileSuccessCallback(profile); },
       [this](const platform::BackendError& failure) { OnGetPlayerProfileFailureCallback(failure); },
       [this](const std::string& name) { OnDisplayNameUpdateSuccess(name); },
       [this](const platform::BackendError& failure) { OnDisplayNameUpdateFailure(failure); }});
}

void loadingscreen::OnDisplayNameUpdateSuccess(const std::string& username) {
  platform::log().info("Name Saved");
  // Must come before the readiness check, since it sets one of the two flags that take_complete
  // tests.
  registration_.name_saved(username);
  PostFirstScoresWhenReady();
}

void loadingscreen::OnDisplayNameUpdateFailure(const platform::BackendError& failure) {
  platform::log().error(failure.Report);
  EventBroker::CallNetProblemMessage(failure.Report);
  // Back to the name entry; the profile read of this try no longer leads anywhere.
  registration_.drop();
  // Undoes the panel swap of UsernameOk, so another name can be entered and a fresh try started.
  SetActive(loadingPanel, false);
  SetActive(displayNamePanel, true);
}

void loadingscreen::OnGetPlayerProfileSuccessCallback(const wire::GetPlayerProfileResult& result) {
  // profile_read has to run even when it finds no country, because it also marks the profile as
  // read. An empty result leaves countryName unchanged.
  if (std::string found = registration_.profile_read(result.player_profile); !found.empty())
    countryName = std::move(found);
  PostFirstScoresWhenReady();
}

// The profile flag stays false after this failure, so a name saved later in the same try does not
// post scores.
void loadingscreen::OnGetPlayerProfileFailureCallback(const platform::BackendError& failure) {
  online::ReportBackendFailure(kProfileFailedLine, failure);
  ShowStatus(std::string(kProfileFailedText), true);
}

void loadingscreen::PostFirstScoresWhenReady() {
  // Both success handlers call this. If the name is saved first, the profile flag is still false
  // and nothing happens; the profile answer then completes the pair and that second call goes on.
  // take_complete clears both flags, so one try posts its scores once.
  if (!registration_.take_complete()) return;
  // HttpBackend runs result handlers in a later frame, so countryPosted_ is settled below before
  // FirstScoresAnswered reads it.
  SubmitScore(0);
  // The country statistic can only be posted under a country of the table.
  countryPosted_ = !countryName.empty();
  if (countryPosted_) SubmitCountryScore(0);
}

void loadingscreen::SubmitScore(int playerScore) {
  online::PostStatistics(
      online::FirstScoresStatistics(playerScore),
      guarded([this](const wire::UpdatePlayerStatisticsResult& result) { OnScoreUpdateSuccess(result); }),
      guarded([this](const platform::BackendError& failure) { OnScoreUpdateFailure(failure); }));
}

// Expects a non-empty countryName, which PostFirstScoresWhenReady checks before calling.
void loadingscreen::SubmitCountryScore(int playerScore) {
  online::PostStatistics(
      online::FirstCountryScoreStatistics(countryName, playerScore),
      guarded(
          [this](const wire::UpdatePlayerStatisticsResult& result) { OnCountryScoreUpdateSuccess(result); }),
      guarded([this](const platform::BackendError& failure) { OnCountryScoreUpdateFailure(failure); }));
}

void loadingscreen::OnScoreUpdateSuccess(const wire::UpdatePlayerStatisticsResult& /*result*/) {
  online::LogScorePosted();
  FirstScoresAnswered();
}

// A failed post is reported but does not stop the road: it counts as answered, just as a success
// does.
void loadingscreen::OnScoreUpdateFailure(const platform::BackendError& failure) {
  online::ReportScorePostFailure(failure);
  FirstScoresAnswered();
}

void loadingscreen::FirstScoresAnswered() {
  // While a country post is under way nothing happens here, and the answer to that post decides
  // whether the menu opens.
  if (!countryPosted_) platform::scenes().load(kMainMenuScene);
}

void loadingscreen::OnCountryScoreUpdateSuccess(const wire::UpdatePlayerStatisticsResult& /*result*/) {
  online::LogCountryScorePosted();
  platform::scenes().load(kMainMenuScene);
}

// Unlike a failure of the first scores, this one keeps the player on the loading screen, and the
// retry begins again at the login.
void loadingscreen::OnCountryScoreUpdateFailure(const platform::BackendError& failure) {
  online::ReportScorePostFailure(failure);
  ShowStatus(std::string(kCountryScoreFailedText), true);
}
