/*
 * Asks the backend for high-score boards, of one country or of everybody, and turns the entries
 * into rows. Each way of choosing a board clears playerisin, sends a numbered request and sets
 * which of the two board buttons can be pressed. A successful answer replaces the rows; if the
 * player is not among them, a second request fetches the entries around the player and adds the
 * player's own row. Pressing a row's flag goes out through the event broker and comes back to the
 * board as a request for that country.
 */
#include "menus/leader_board.hpp"

#include "countries/country.hpp"
#include "events/event_broker.hpp"
#include "online/failure_report.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "online/statistic_names.hpp"
#include "platform/log.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace {

constexpr float kFillListDelay = 1.0F;
constexpr std::string_view kBoardFailedLine =
    "Something went wrong with your Get Learderboard API call. Here's some debug information:";
constexpr std::string_view kOwnRowFailedLine =
    "Something went wrong with your Get player data API call. Here's some debug information:";

// The country's name serves twice: as the label of the player's own button and as the name of the
// statistic whose board is requested.
std::string StoredCountry() { return platform::preferences().get_string(online::keys::kCountry); }

bool IsOwn(const wire::LeaderboardEntry& entry) {
  return entry.play_fab_id == platform::preferences().get_string(online::keys::kPlayFabId);
}

}  // namespace

void Item::set_widgets(platform::Label* name, platform::Label* position, platform::Label* score,
                       platform::Image* background, platform::Image* flag) {
  nameText = name;
  positionText = position;
  scoreText = score;
  itemBackground = background;
  itemFlag = flag;
}

// From here on the row goes away when ClearRows raises GetLostItems.
void Item::on_started() {
  EventBroker::GetLostItems.Subscribe<&Item::Destroy>(this);
  listening_ = true;
}

void Item::on_destroyed() {
  // The broker must not keep a pointer to a destroyed row. A row destroyed before it started has
  // no subscription, which the flag tells.
  if (listening_) EventBroker::GetLostItems.Unsubscribe<&Item::Destroy>(this);
  listening_ = false;
}

void Item::Setup(const std::string& username, const std::string& position, const std::string& score,
                 const std::string& countryName, bool player, const platform::Sprite& flag) {
  // The flag's object is named after the country; CallLeaderboard reads that name back when the
  // flag is pressed, so nothing else may rename it.
  if (itemFlag != nullptr) {
    itemFlag->sprite = flag;
    itemFlag->object().set_name(countryName);
  }
  if (nameText != nullptr) nameText->text = username;
  if (positionText != nullptr) positionText->text = position;
  if (scoreText != nullptr) scoreText->text = score;
  // The colour is only ever set, not restored: calling Setup again with player false leaves the
  // own-row colour in place.
  if (player && itemBackground != nullptr) itemBackground->color = kOwnRowColor;
}

void Item::CallLeaderboard() {
  if (itemFlag == nullptr) return;
  // A player without a country has no board to open.
  const std::string& countryName = itemFlag->object().name();
  if (countryName.empty()) return;
  // LeaderBoard listens for this command in IssueCountryBoardFromEventCall. The answer to its
  // request clears the rows, this one included.
  EventBroker::CallIssueLeaderboardCommand(countryName);
}

void Item::Destroy() { platform::objects().destroy(object()); }

// The table is built once and shared by all boards. Its key must match the name that on_started
// passes to invoke, since the delayed call is found by text.
const platform::CallTable& LeaderBoard::calls() const {
  static const platform::CallTable table =
      platform::CallTable::of<LeaderBoard>({{"FillList", &LeaderBoard::FillList}});
  return table;
}

void LeaderBoard::on_started() {
  EventBroker::IssueLeaderboardCommand.Subscribe<&LeaderBoard::IssueCountryBoardFromEventCall>(this);
  listening_ = true;
  if (myCountryButtonTXT != nullptr) myCountryButtonTXT->text = StoredCountry();
  platform::time().invoke(*this, "FillList", kFillListDelay);
}

void LeaderBoard::on_disabled() {
  // A disable before the start, or a second one, finds the flag false and unsubscribes nothing.
  if (listening_)
    EventBroker::IssueLeaderboardCommand.Unsubscribe<&LeaderBoard::IssueCountryBoardFromEventCall>(this);
  listening_ = false;
}

void LeaderBoard::FillList() {
  if (dropDown == nullptr) return;
  dropDown->options.clear();
  std::vector<std::string> names;
  platform::Preferences& preferences = platform::preferences();
  // Without a stored country the list stays empty. With one, that country is left out, as it has a
  // button of its own.
  if (preferences.has_key(online::keys::kCountry)) {
    const std::string own = preferences.get_string(online::keys::kCountry);
    for (const auto& [code, name] : Country::countryCodesMapping) {
      if (name != own) names.push_back(name);
    }
  }
  dropDown->options = std::move(names);
}

void LeaderBoard::Show() {
  MenuButtonControll::Show();
  platform::Preferences& preferences = platform::preferences();
  if (preferences.has_key(online::keys::kNewHighScore) &&
      preferences.get_int(online::keys::kNewHighScore) == 1) {
    // Reset before the effect is played, so a new high score is celebrated at one opening only.
    preferences.set_int(online::keys::kNewHighScore, 0);
    EventBroker::CallPlaySound("Effect1");
    if (newHighScoreEffect) platform::objects().instantiate_in_place(newHighScoreEffect, nullptr);
  }
  // Cleared before each board request, because the board's answer handlers only ever set it to
  // true.
  playerisin = false;
  GetCountryLeaderboard(StoredCountry());
  // The button of the board being shown is switched off and the other on. This happens with the
  // request, without waiting for the answer.
  if (myCountryButton != nullptr) myCountryButton->interactable = false;
  if (globalButton != nullptr) globalButton->interactable = true;
}

void LeaderBoard::Close() {
  EventBroker::CallPlaySound("button");
  for (platform::Object* shown : panels) shown->set_active(false);
}

void LeaderBoard::MyCountryLeaderboard() {
  playerisin = false;
  EventBroker::CallPlaySound("button");
  GetCountryLeaderboard(StoredCountry());
  if (globalButton != nullptr) globalButton->interactable = true;
  if (myCountryButton != nullptr) myCountryButton->interactable = false;
}

void LeaderBoard::GlobalLeaderboard() {
  playerisin = false;
  EventBroker::CallPlaySound("button");
  // The board of everybody takes the other request path, whose answer looks up a country for each
  // entry instead of one for the whole board.
  GetLeaderboard(std::string(online::stats::kHighScore));
  if (globalButton != nullptr) globalButton->interactable = false;
  if (myCountryButton != nullptr) myCountryButton->interactable = true;
}

void LeaderBoard::DropDownChoose() {
  playerisin = false;
  EventBroker::CallPlaySound("button");
  std::string chosen;
  // With three options the indexes 0 to 2 pass. Any other index, or any at all while the list is
  // empty, leaves the choice empty.
  if (dropDown != nullptr && dropDown->value() >= 0 &&
      dropDown->value() < static_cast<int>(dropDown->options.size()))
    chosen = dropDown->options[static_cast<std::size_t>(dropDown->value())];
  platform::log().info(chosen);
  GetCountryLeaderboard(chosen);
  // A picked country is neither of the two fixed boards, so both buttons can be pressed.
  if (globalButton != nullptr) globalButton->interactable = true;
  if (myCountryButton != nullptr) myCountryButton->interactable = true;
}

void LeaderBoard::IssueCountryBoardFromEventCall(const std::string& countryName) {
  playerisin = false;
  EventBroker::CallPlaySound("button");
  GetCountryLeaderboard(countryName);
  if (globalButton != nullptr) globalButton->interactable = true;
  if (myCountryButton != nullptr) myCountryButton->interactable = true;
}

void LeaderBoard::GetCountryLeaderboard(const std::string& Statistic) {
  // Numbered before sending, so even an answer arriving within the call finds its own number
  // current. If request 4 is followed by request 5, a late answer to 4 is dropped and cannot
  // overwrite the newer board.
  const int request = ++boardRequest_;
  platform::backend().GetLeaderboard(online::LeaderboardRequest(Statistic),
                                     guarded([this, request](const wire::LeaderboardResult& result) {
                                       if (IsCurrent(request)) OnGetCountryLeaderboardSuccess(result);
                                     }),
                                     guarded([this, request](const platform::BackendError& failure) {
                                       if (IsCurrent(request)) OnGetCountryLeaderboardFailure(failure);
                                     }));
}

void LeaderBoard::GetLeaderboard(const std::string& Statistic) {
  // Shares the counter with the country boards, so switching between the two kinds voids the older
  // request as well.
  const int request = ++boardRequest_;
  platform::backend().GetLeaderboard(online::LeaderboardRequest(Statistic),
                                     guarded([this, request](const wire::LeaderboardResult& result) {
                                       if (IsCurrent(request)) OnGetLeaderboardSuccess(result);
                                     }),
                                     guarded([this, request](const platform::BackendError& failure) {
                                       if (IsCurrent(request)) OnGetLeaderboardFailure(failure);
                                     }));
}

// Belongs to the board shown now: a later board request makes its answer void.
void LeaderBoard::GetPlayerPosition(const std::string& Statistic) {
  // Read without counting up: the caller is the answer handler of this very board, which stays the
  // current one.
  const int request = boardRequest_;
  platform::backend().GetLeaderboardAroundPlayer(
      online::AroundPlayerRequest(Statistic, online::kBoardAroundCount),
      guarded([this, request](const wire::LeaderboardResult& result) {
        if (IsCurrent(request)) OnGetPlayerPositionSuccess(result);
      }),
      guarded([this, request](const platform::BackendError& failure) {
        if (IsCurrent(request)) OnGetPlayerPositionFailure(failure);
      }));
}

// Without a profile or statistics the result is an empty name with the default flag ffg.
LeaderBoard::EntryCountry LeaderBoard::CountryOf(const wire::LeaderboardEntry& entry) const {
  EntryCountry where{std::string(), ffg};
  if (!entry.profile || !entry.profile->statistics) return where;
  // The loop does not stop at the first country: with several country statistics the last one
  // wins, and name and flag are set together so that they cannot come from different ones.
  for (const wire::StatisticValue& statistic : *entry.profile->statistics) {
    if (!online::IsCountryStatistic(statistic.name)) continue;
    where.name = statistic.name;
    where.flag = ffg;
    // Two lookups lead from the country's name to its code and from the code to the flag. If
    // either finds nothing, the default flag stays.
    if (const std::string* code = Country::countryCodesMappingReverse.find(statistic.name)) {
      if (const platform::Sprite* flag = Country::flags.find(*code)) where.flag = *flag;
    }
  }
  return where;
}

// Makes nothing without a row template or a parent to put it in. Positions count from 0, so
// position 0 is shown as 1. An entry without a display name gets an empty one.
void LeaderBoard::MakeRow(const wire::LeaderboardEntry& entry, const EntryCountry& where, bool own) {
  if (!leaderboardUIItem || leaderboardContent == nullptr) return;
  platform::Object& row = platform::objects().instantiate_in_place(leaderboardUIItem, leaderboardContent);
  if (auto* item = row.find_in_children<Item>())
    item->Setup(entry.display_name.value_or(std::string()), std::to_string(entry.position + 1),
                std::to_string(entry.stat_value), where.name, own, where.flag);
}

void LeaderBoard::ClearRows() {
  // Reaches the rows that have started, each destroying its Item's own object. The loop below
  // takes whatever children the content still lists.
  EventBroker::CallGetLostItems();
  if (leaderboardContent == nullptr) return;
  // Rows made since the last frame have not started listening yet.
  const std::vector<platform::Object*> rows = leaderboardContent->children();
  // Runs over a copy of the child list, so removing rows cannot disturb the iteration. Each row is
  // switched off first and is hidden at once, whenever its destruction takes effect.
  for (platform::Object* row : rows) {
    row->set_active(false);
    platform::objects().destroy(*row);
  }
}

void LeaderBoard::OnGetLeaderboardSuccess(const wire::LeaderboardResult& result) {
  ClearRows();
  for (const wire::LeaderboardEntry& entry : result.leaderboard) {
    // Each entry's own country: a row without one shows the default flag, not the last row's.
    const EntryCountry where = CountryOf(entry);
    const bool own = IsOwn(entry);
    MakeRow(entry, where, own);
    if (own) playerisin = true;
  }
  // The player is not on the fetched part of the board, so the own row is requested separately
  // from the same statistic.
  if (!playerisin) GetPlayerPosition(std::string(online::stats::kHighScore));
}

void LeaderBoard::OnGetLeaderboardFailure(const platform::BackendError& failure) {
  online::ReportBackendFailure(kBoardFailedLine, failure);
}

void LeaderBoard::OnGetCountryLeaderboardSuccess(const wire::LeaderboardResult& result) {
  ClearRows();
  // An empty board still clears the old rows. The return also protects front() below, which needs
  // at least one entry.
  if (result.leaderboard.empty()) return;
  // One country's board: the first entry's country and flag are used for every row.
  const EntryCountry where = CountryOf(result.leaderboard.front());
  for (const wire::LeaderboardEntry& entry : result.leaderboard) {
    const bool own = IsOwn(entry);
    MakeRow(entry, where, own);
    if (own) playerisin = true;
  }
  // The country's name is also the statistic to ask for. If the first entry had none, there is
  // nothing to ask and no own row is added.
  if (!playerisin && !where.name.empty()) GetPlayerPosition(where.name);
}

// The rows on screen stay as they were, since they are cleared only when an answer succeeds.
void LeaderBoard::OnGetCountryLeaderboardFailure(const platform::BackendError& /*failure*/) {}

// Adds to the board without clearing it, so a player at position 57 appears as 58 below the rows
// already there. The neighbours in the answer are skipped.
void LeaderBoard::OnGetPlayerPositionSuccess(const wire::LeaderboardResult& result) {
  for (const wire::LeaderboardEntry& entry : result.leaderboard) {
    const EntryCountry where = CountryOf(entry);
    if (!IsOwn(entry)) continue;
    MakeRow(entry, where, true);
    playerisin = false;
  }
}

void LeaderBoard::OnGetPlayerPositionFailure(const platform::BackendError& failure) {
  online::ReportBackendFailure(kOwnRowFailedLine, failure);
}
