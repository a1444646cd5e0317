/*
 * Fills the menu from stored preferences and from backend requests that on_started sends off
 * without waiting for one another. A player whose account has no display name gets the name panel;
 * a name that passes the check goes through registration_, whose saved-name and profile answers
 * both end in PostWhenRegistered, which closes the panel and posts a score. panelBlock goes up
 * when a name is submitted and comes down on a refusal, a failed step or the answer to a score
 * post. Labels keep their old text when an answer brings nothing for them.
 */
#include "menus/main_menu.hpp"

#include "countries/country.hpp"
#include "events/event_broker.hpp"
#include "online/display_name_rule.hpp"
#include "online/failure_report.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "online/score_posting.hpp"
#include "online/statistic_names.hpp"
#include "platform/device.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/preferences.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace {

constexpr int kGameScene = 3;
constexpr float kProfileDelay = 1.0F;
constexpr std::string_view kRankFailedLine =
    "Something went wrong with your Get player data API call. Here's some debug information:";
constexpr std::string_view kProfileFailedLine =
    "Something went wrong with your API call. Here's some debug information:";

// Widgets start as null and are set from outside, so one the scene leaves out is skipped instead
// of dereferenced.
void SetActive(platform::Object* object, bool active) {
  if (object != nullptr) object->set_active(active);
}

// The flag of a country name, through its code; nothing when the table or the pictures lack it.
const platform::Sprite* FlagOf(const std::string& country_name) {
  const std::string* code = Country::countryCodesMappingReverse.find(country_name);
  return code != nullptr ? Country::flags.find(*code) : nullptr;
}

}  // namespace

void MainMenu::set_widgets(platform::TextInput* name_field, platform::Object* music_off,
                           platform::Object* music_on, platform::Object* sfx_off, platform::Object* sfx_on) {
  registerUsernameGoogle = name_field;
  musicOff = music_off;
  musicOn = music_on;
  sfxOff = sfx_off;
  sfxOn = sfx_on;
}

// The table is built on the first call and shared by all menus. on_started schedules FillProfile
// by this text, so the two spellings have to stay the same.
const platform::CallTable& MainMenu::calls() const {
  static const platform::CallTable table =
      platform::CallTable::of<MainMenu>({{"FillProfile", &MainMenu::FillProfile}});
  return table;
}

void MainMenu::on_started() {
  ShowSwitches();
  EventBroker::CallPlaySound("main");
  platform::Preferences& preferences = platform::preferences();
  // The requests below are independent: a failure of one goes to its own handler and stops none of
  // the others.
  platform::backend().GetAccountInfo(
      online::AccountInfoRequest(),
      guarded([this](const wire::GetAccountInfoResult& result) { OnGetAccountInfoSuccess(result); }),
      guarded([this](const platform::BackendError& failure) { OnGetAccountInfoFailure(failure); }));
  SubmitScore(preferences.get_int(online::keys::kHighScore));
  // The stored country name serves directly as the name of the statistic behind that country's
  // board, while the global rank uses a fixed statistic name.
  GetPlayerPositionCountry(preferences.get_string(online::keys::kCountry));
  GetPlayerPositionGlobal(std::string(online::stats::kHighScore));
  // FillProfile reads the preferences when it runs, not now, so a name or country stored during
  // this second is already shown.
  platform::time().invoke(*this, "FillProfile", kProfileDelay);
}

void MainMenu::on_update() {
  if (platform::input().back_key()) SetActive(quitPanel, true);
}

// The switches show the stored state from the start, not only after a press.
void MainMenu::ShowSwitches() {
  const platform::Preferences& preferences = platform::preferences();
  // Only the stored number 1 means off; any other number shows the switch as on.
  const bool music_off = preferences.get_int(online::keys::kMusicOff) == 1;
  const bool sfx_off = preferences.get_int(online::keys::kSfxOff) == 1;
  // Each pair gets opposite values, so the off and on pictures of one switch are never both
  // visible or both hidden.
  SetActive(musicOff, music_off);
  SetActive(musicOn, !music_off);
  SetActive(sfxOff, sfx_off);
  SetActive(sfxOn, !sfx_off);
}

void MainMenu::OnGetAccountInfoSuccess(const wire::GetAccountInfoResult& result) {
  // A missing display name and an empty one count the same: both open the name panel.
  if (result.account_info.title_info.display_name.value_or(std::string()).empty())
    SetActive(googlePanel, true);
}

void MainMenu::OnGetAccountInfoFailure(const platform::BackendError& failure) {
  EventBroker::CallNetProblemMessage(failure.Report);
}

void MainMenu::GetPlayerPositionCountry(const std::string& Statistic) {
  // Without a country there is no country board: asking would only show a problem for nothing.
  if (Statistic.empty()) return;
  RankLookup(Statistic, false);
}

void MainMenu::GetPlayerPositionGlobal(const std::string& Statistic) { RankLookup(Statistic, true); }

// Serves both ranks with one request shape. The flag is captured by value because the answer comes
// after this method has returned, and it picks the handlers that know which label to fill.
void MainMenu::RankLookup(const std::string& statistic, bool global) {
  platform::backend().GetLeaderboardAroundPlayer(
      online::AroundPlayerRequest(statistic, online::kMenuRankCount),
      guarded([this, global](const wire::LeaderboardResult& result) {
        global ? OnGetPlayerPositionGlobalSuccess(result) : OnGetPlayerPositionSuccess(result);
      }),
      guarded([this, global](const platform::BackendError& failure) {
        global ? OnGetPlayerPositionGlobalFailure(failure) : OnGetPlayerPositionFailure(failure);
      }));
}

namespace {

// Looks for the player's own row by the stored id. Positions count from 0, so position 0 is shown
// as "1" and 41 as "42". When no row carries the id, the label is left as it was.
void ShowOwnPlace(const wire::LeaderboardResult& result, platform::Label* target) {
  const std::string own = platform::preferences().get_string(online::keys::kPlayFabId);
  for (const wire::LeaderboardEntry& entry : result.leaderboard) {
    if (entry.play_fab_id == own && target != nullptr) target->text = std::to_string(entry.position + 1);
  }
}

}  // namespace

void MainMenu::OnGetPlayerPositionSuccess(const wire::LeaderboardResult& result) {
  ShowOwnPlace(result, countryPosition);
}

void MainMenu::OnGetPlayerPositionFailure(const platform::BackendError& failure) {
  online::ReportBackendFailure(kRankFailedLine, failure);
}

void MainMenu::OnGetPlayerPositionGlobalSuccess(const wire::LeaderboardResult& result) {
  ShowOwnPlace(result, globalPosition);
}

void MainMenu::OnGetPlayerPositionGlobalFailure(const platform::BackendError& failure) {
  online::ReportBackendFailure(kRankFailedLine, failure);
}

// Shows stored values at once and lets the server correct the name. The stored username is written
// further down, but the profile answer comes back through the main thread's queue and then
// replaces it. An answer without a display name leaves the stored one standing.
void MainMenu::FillProfile() {
  platform::Preferences& preferences = platform::preferences();
  if (highScore != nullptr) highScore->text = std::to_string(preferences.get_int(online::keys::kHighScore));
  platform::backend().GetPlayerProfile(
      online::StoredPlayerProfile(), guarded([this](const wire::GetPlayerProfileResult& result) {
        if (username != nullptr && result.player_profile.display_name)
          username->text = *result.player_profile.display_name;
      }),
      guarded([](const platform::BackendError& failure) { platform::log().warning(failure.ErrorMessage); }));
  if (username != nullptr) username->text = preferences.get_string(online::keys::kUsername);
  const std::string stored_country = preferences.get_string(online::keys::kCountry);
  if (country != nullptr) country->text = stored_country;
  // A country without a known flag leaves the picture that is already there.
  if (const platform::Sprite* flag = FlagOf(stored_country); flag != nullptr && profileFlag != nullptr)
    profileFlag->sprite = *flag;
}

void MainMenu::OffMusic() {
  platform::Preferences& preferences = platform::preferences();
  // Holds the state before the press, and everything below turns it round. With 1 stored, musicOff
  // is hidden, musicOn is shown and 0 is stored; the next press does the opposite.
  const bool was_off = preferences.get_int(online::keys::kMusicOff) == 1;
  SetActive(musicOff, !was_off);
  SetActive(musicOn, was_off);
  preferences.set_int(online::keys::kMusicOff, was_off ? 0 : 1);
  // Comes after the new value is stored, so a listener that reads the preference sees the state
  // just chosen.
  EventBroker::CallMusicOff(platform::scenes().active_index());
}

// Works like OffMusic on its own key and pair of pictures; its event carries no scene index.
void MainMenu::OffSfx() {
  platform::Preferences& preferences = platform::preferences();
  const bool was_off = preferences.get_int(online::keys::kSfxOff) == 1;
  SetActive(sfxOff, !was_off);
  SetActive(sfxOn, was_off);
  preferences.set_int(online::keys::kSfxOff, was_off ? 0 : 1);
  EventBroker::CallSfxOff();
}

void MainMenu::IsUsernameValidGoogle() {
  // Blocks the panel before the check. Both refusals have to lift the block again before
  // returning, while an accepted name keeps it up until the backend has answered.
  SetActive(panelBlock, true);
  EventBroker::CallPlaySound("button");
  // Without an entry field the name is empty, and an empty name is refused as too short.
  const std::string name = registerUsernameGoogle != nullptr ? registerUsernameGoogle->text : std::string();
  switch (online::CheckDisplayName(name)) {
    case online::DisplayNameCheck::InvalidCharacters:
      EventBroker::CallNetProblemMessage(std::string(kMenuInvalidCharactersText));
      SetActive(panelBlock, false);
      return;
    case online::DisplayNameCheck::TooShort:
      EventBroker::CallNetProblemMessage(std::string(kMenuNameTooShortText));
      SetActive(panelBlock, false);
      return;
    case online::DisplayNameCheck::Accepted:
      break;
  }
  AfterGoogleRegisterDisplayNameSetup(name);
}

// Expects a name that has already passed CheckDisplayName. Saving the name and reading the profile
// each have a success and a failure handler here; the two successes are gathered in registration_,
// which decides when the registration is complete.
void MainMenu::AfterGoogleRegisterDisplayNameSetup(const std::string& name) {
  platform::log().info("new username recived in login  " + name);
  registration_.send(
      *this, online::StoredPlayerProfile(), name,
      {[this](const wire::GetPlayerProfileResult& result) { OnGetPlayerProfileSuccessCallback(result); },
       [this](const platform::BackendError& failure) { OnGetPlayerProfileFailureCallback(failure); },
       [this](const std::string& saved) { OnDisplayNameUpdateSuccess(saved); },
       [this](const platform::BackendError& failure) { OnDisplayNameUpdateFailure(failure); }});
}

void MainMenu::OnDisplayNameUpdateSuccess(const std::string& name) {
  platform::log().info("Name Saved");
  // The name has to be recorded before PostWhenRegistered asks whether the registration is
  // complete, or this answer would not count. The profile handler keeps the same order.
  registration_.name_saved(name);
  if (username != nullptr) username->text = name;
  PostWhenRegistered();
}

void MainMenu::OnDisplayNameUpdateFailure(const platform::BackendError& failure) {
  platform::log().error(failure.Report);
  EventBroker::CallNetProblemMessage(failure.Report);
  // The entry stays open for another try; this try's profile read leads nowhere now.
  registration_.drop();
  SetActive(panelBlock, false);
}

void MainMenu::OnGetPlayerProfileSuccessCallback(const wire::GetPlayerProfileResult& result) {
  registration_.profile_read(result.player_profile);
  PostWhenRegistered();
}

void MainMenu::OnGetPlayerProfileFailureCallback(const platform::BackendError& failure) {
  online::ReportBackendFailure(kProfileFailedLine, failure);
  SetActive(panelBlock, false);
}

// Both success handlers end here, so the order of their answers does not matter. A call that finds
// the registration incomplete changes nothing and leaves the rest to the other answer.
void MainMenu::PostWhenRegistered() {
  if (!registration_.take_complete()) return;
  // The name is taken: the entry's work is done.
  SetActive(googlePanel, false);
  // The block is still up at this point; the answer to this post takes it down, whether the post
  // succeeds or fails.
  SubmitScore(0);
}

void MainMenu::Play() {
  EventBroker::CallPlaySound("button");
  // The loading screen is switched on before the scene load is asked for, so it is already active
  // when loading begins.
  SetActive(loadingUI, true);
  platform::scenes().load(kGameScene);
}

void MainMenu::ButtonSound() { EventBroker::CallPlaySound("button"); }

void MainMenu::Quit() { platform::device().quit(); }

// Used at the start with the stored best score and after a registration with 0. Both handlers
// lower panelBlock, so the menu can be used again after either outcome.
void MainMenu::SubmitScore(int playerScore) {
  online::PostStatistics(
      online::BestTotalStatistics(playerScore),
      guarded([this](const wire::UpdatePlayerStatisticsResult& result) { OnScoreUpdateSuccess(result); }),
      guarded([this](const platform::BackendError& failure) { OnScoreUpdateFailure(failure); }));
}

void MainMenu::OnScoreUpdateSuccess(const wire::UpdatePlayerStatisticsResult& /*result*/) {
  online::LogScorePosted();
  SetActive(panelBlock, false);
}

void MainMenu::OnScoreUpdateFailure(const platform::BackendError& failure) {
  online::ReportScorePostFailure(failure);
  SetActive(panelBlock, false);
}
