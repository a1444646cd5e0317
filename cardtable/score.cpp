/*
 * Keeps the run's points and sets off what follows from them. ScoreSet is the centre: it updates
 * the label and the stored table, may offer a joker, and compares the score with the goals;
 * PlayerWasWrong feeds into it when a shield is held. The goals come from two leaderboard lookups
 * started in on_created, the country one first and the global one from its success handler.
 * CalcHighScore posts the sum of the three stored runs when it beats the stored total. Pause stops
 * game time until Resume or GoToMainmenu restores it.
 */
#include "cardtable/score.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "cardtable/effect_destroyer.hpp"
#include "events/event_broker.hpp"
#include "online/failure_report.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "online/score_posting.hpp"
#include "online/statistic_names.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/preferences.hpp"
#include "platform/renderers.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace {

constexpr int kJokerEvery = 5;
// ApplyLookup looks up to ten places ahead of the player, so a window centred on the player needs
// ten entries on either side plus the player's own.
constexpr int kLookupCount = 21;
constexpr int kMainMenuScene = 2;
constexpr const char* kLookupWarning =
    "Something went wrong with your Get player data API call. Here's some debug information:";

int Pref(std::string_view key) { return platform::preferences().get_int(key); }

// One more than a leaderboard value; a value at the top of the range is a goal no run reaches,
// so it stays there rather than wrapping round to a negative goal.
std::int32_t GoalAbove(std::int32_t value) {
  return value == std::numeric_limits<std::int32_t>::max() ? value : value + 1;
}

}  // namespace

const platform::CallTable& Score::calls() const {
  // Built on the first call and shared by all Score objects afterwards; the names are the keys the
  // methods are called by.
  static const auto table = platform::CallTable::of<Score>(
      {{"Pause", &Score::Pause}, {"Resume", &Score::Resume}, {"GoToMainmenu", &Score::GoToMainmenu}});
  return table;
}

void Score::on_created() {
  ShowText(scoreText, scoreAmount);
  EventBroker::ScoreSet.Subscribe<&Score::ScoreSet>(this);
  EventBroker::EnableButtons.Subscribe<&Score::JokerEnded>(this);
  EventBroker::PlayerWasWrong.Subscribe<&Score::PlayerWasWrong>(this);
  // SetCaptions reads textSprites, so it has to be filled before a goal can be celebrated.
  textSprites = textSpritesEnglishBase;
  // The stored country doubles as the name of the country statistic.
  GetPlayerPosition(platform::preferences().get_string(online::keys::kCountry));
  ScoreTableDisplay();
}

void Score::on_disabled() {
  EventBroker::ScoreSet.Unsubscribe<&Score::ScoreSet>(this);
  EventBroker::EnableButtons.Unsubscribe<&Score::JokerEnded>(this);
  EventBroker::PlayerWasWrong.Unsubscribe<&Score::PlayerWasWrong>(this);
}

void Score::on_update() {
  if (platform::input().back_key()) Pause();
}

void Score::ShowText(platform::Label* label, int value) {
  // An unset label is skipped, so callers can pass scene fields without checking them.
  if (label != nullptr) label->text = std::to_string(value);
}

void Score::ScoreSet(int number) {
  scoreAmount += number;
  ShowText(scoreText, scoreAmount);
  ScoreTableSet();
  // The check on number keeps a call with 0 from offering another joker while the score rests on a
  // multiple of five. Only the final score counts: 4 plus 1 offers one, 4 plus 2 does not.
  if (number != 0 && scoreAmount % kJokerEvery == 0) EventBroker::CallDisableButtons(true, false);

  // Only the first goal met, in this order, is celebrated.
  const auto met = [this](std::int32_t goal) { return goal != -1 && goal == scoreAmount; };
  // Goals are compared for equality, so one is celebrated when the score lands exactly on it, not
  // when a larger step jumps past it.
  if (met(topRankGloballyGoal)) {
    ScoreHappyEffects(10);
  } else if (met(topRankInCountryGoal)) {
    ScoreHappyEffects(8);
  } else if (met(fantasticScoreGoal)) {
    // The three arguments are the effect strength, the big caption and the small caption, the last
    // two as indices into textSprites.
    ScoreHappyEffects(1, 9, 1);
  } else if (met(amazingScoreGoal)) {
    ScoreHappyEffects(2, 6, 3);
  } else if (met(awesomeScoreGoal)) {
    ScoreHappyEffects(3, 7, 5);
  } else if (met(notbadScoreGoal)) {
    ScoreHappyEffects(1, 13, 0);
  } else if (met(goodScoreGoal)) {
    ScoreHappyEffects(2, 11, 2);
  } else if (met(greatScoreGoal)) {
    ScoreHappyEffects(3, 12, 4);
  }
}

void Score::JokerEnded(int shieldNumber) {
  // EnableButtons is also raised with no shields to award; such a call changes neither the count
  // nor the animation.
  if (shieldNumber < 1) return;
  if (ShieldAnimation != nullptr) ShieldAnimation->play("AddShield");
  jokerShield += shieldNumber;
  ShowText(jokerShieldText, jokerShield);
}

void Score::PlayerWasWrong() {
  EventBroker::CallPlaySound("wrong");
  // Without a shield the wrong answer ends here with the defeat panel, and the score stays as it
  // is.
  if (jokerShield == 0) {
    if (defeatPanel != nullptr) defeatPanel->set_active(true);
    return;
  }
  if (jokerShield < 0) return;
  // The shield turns the wrong answer into a point, with everything a point sets off.
  ScoreSet(1);
  if (ShieldAnimation != nullptr) ShieldAnimation->play("SubtractShield");
  if (negatveJoker != nullptr) negatveJoker->play("-1Joker");
  // Taken off after ScoreSet, so whatever that call runs directly still sees the old shield count.
  jokerShield -= 1;
  ShowText(jokerShieldText, jokerShield);
}

void Score::ScoreTableSet() {
  // Entries are replaced in place; a score that climbs one point at a time carries each lower
  // entry up in turn, so the table ends holding the three best runs.
  const int s = scoreAmount;
  // The slots run from lowest to highest. Starting from 3, 7 and 12, a run climbing to 13 raises
  // the first slot to 7, then the second from 8 up to 12, then sets the third to 13, leaving 7, 12
  // and 13. Equal scores must go to the lower slot, or the old 7 and 12 would not be carried down.
  if (s <= Pref(online::keys::kHighScore1)) return;
  if (s <= Pref(online::keys::kHighScore2)) {
    platform::preferences().set_int(online::keys::kHighScore1, s);
  } else if (s > Pref(online::keys::kHighScore3)) {
    platform::preferences().set_int(online::keys::kHighScore3, s);
  } else {
    platform::preferences().set_int(online::keys::kHighScore2, s);
  }
  ScoreTableDisplay();
}

void Score::ScoreTableDisplay() {
  platform::Preferences& prefs = platform::preferences();
  // Tests for the keys rather than their values, since 0 is a legitimate entry. If even one is
  // missing, all three slots are reset.
  const bool complete = prefs.has_key(online::keys::kHighScore1) &&
                        prefs.has_key(online::keys::kHighScore2) && prefs.has_key(online::keys::kHighScore3);
  if (complete) {
    ShowText(HighScores[0], Pref(online::keys::kHighScore1));
    ShowText(HighScores[1], Pref(online::keys::kHighScore2));
    ShowText(HighScores[2], Pref(online::keys::kHighScore3));
    // CalcHighScore does not store the total itself; without this write the same total would count
    // as new, and be posted again, on the next call.
    prefs.set_int(online::keys::kHighScore, CalcHighScore());
    ShowText(HighScores[3], Pref(online::keys::kHighScore));
    return;
  }
  for (platform::Label* label : HighScores) ShowText(label, 0);
  prefs.set_int(online::keys::kHighScore1, 0);
  prefs.set_int(online::keys::kHighScore2, 0);
  prefs.set_int(online::keys::kHighScore3, 0);
  // The slots now sum to 0, so a positive total stored earlier is returned and kept.
  prefs.set_int(online::keys::kHighScore, CalcHighScore());
}

int Score::CalcHighScore() {
  // Summed wide: entries restored from a profile or a damaged file may be near the top of the
  // range, and a wrapped sum would read as a total below every real one.
  const std::int64_t sum = std::int64_t{Pref(online::keys::kHighScore1)} + Pref(online::keys::kHighScore2) +
                           Pref(online::keys::kHighScore3);
  const int total = static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
  const int stored = Pref(online::keys::kHighScore);
  // An equal total is not a new best. With slots 7, 12 and 13 the sum is 32: a stored 32 returns
  // at once, while a stored 31 raises the new-high-score flag and posts 32.
  if (stored >= total) return stored;
  platform::preferences().set_int(online::keys::kNewHighScore, 1);
  SubmitScore(total);
  return total;
}

void Score::GetPlayerPosition(const std::string& Statistic) {
  // A player whose country is not known has no country board: asking for one would only fail
  // with a problem shown for nothing and cost the run its global goals too.
  if (Statistic.empty()) {
    platform::log().info("score: no country, so no country goals");
    GetPlayerPositionGlobal(std::string(online::stats::kHighScore));
    return;
  }
  AroundPlayer(Statistic, true);
}

void Score::GetPlayerPositionGlobal(const std::string& Statistic) { AroundPlayer(Statistic, false); }

// Both lookups send the same kind of request and differ only in their handlers. The success
// handlers write to this Score and so go through guarded; the failure handlers are static.
void Score::AroundPlayer(const std::string& statistic, bool country) {
  auto request = online::AroundPlayerRequest(statistic, kLookupCount);
  if (country) {
    platform::backend().GetLeaderboardAroundPlayer(
        request, guarded([this](const wire::LeaderboardResult& r) { OnGetPlayerPositionSuccess(r); }),
        &Score::OnGetPlayerPositionFailure);
  } else {
    platform::backend().GetLeaderboardAroundPlayer(
        request, guarded([this](const wire::LeaderboardResult& r) { OnGetPlayerPositionSuccessGlobal(r); }),
        &Score::OnGetPlayerPositionFailureGlobal);
  }
}

// PlaceGoals holds references, so assignments here write straight into the Score fields the caller
// listed. The same code thus serves the country and the global goals.
void Score::ApplyLookup(const wire::LeaderboardResult& result, PlaceGoals goals) {
  const std::string own_id = platform::preferences().get_string(online::keys::kPlayFabId);
  for (const auto& entry : result.leaderboard) {
    // If the player is not among the entries, the start position keeps its earlier value.
    if (entry.play_fab_id == own_id) goals.start_position = entry.position;
  }
  // Wide, so a position from a garbled answer cannot wrap when places are counted back from it.
  const std::int64_t p = goals.start_position;
  for (const auto& entry : result.leaderboard) {
    // For a player at position 12, the entries at 10, 7 and 2 supply the three goals, each one
    // point above that entry's value. A place with no entry leaves its goal unchanged.
    if (entry.position == p - 2) {
      goals.first = GoalAbove(entry.stat_value);
    } else if (entry.position == p - 5) {
      goals.second = GoalAbove(entry.stat_value);
    } else if (entry.position == p - 10) {
      goals.third = GoalAbove(entry.stat_value);
    }
  }
  // The top goal needs a first entry; an empty board leaves the goals as they are.
  if (result.leaderboard.empty()) return;
  const int top = GoalAbove(result.leaderboard.front().stat_value);
  // The top goal is set only when one of the three places was not found. At position 3, position 1
  // gives the first goal but the second would need position -2, so the leading entry gives the top
  // goal. At position 2 the first goal already comes from the leading entry, and the comparisons
  // with top keep the same score from being assigned twice.
  if (goals.first == -1) goals.top = top;
  if (goals.second == -1 && goals.first != top) goals.top = top;
  if (goals.third == -1 && goals.first != top && goals.second != top) goals.top = top;
}

void Score::OnGetPlayerPositionSuccess(const wire::LeaderboardResult& result) {
  // The fields are bound by position, so their order must match PlaceGoals: start position, first,
  // second, third, top.
  ApplyLookup(result, {playerStartPositionOnCountry, notbadScoreGoal, goodScoreGoal, greatScoreGoal,
                       topRankInCountryGoal});
  // Started only once the country answer has been applied, so the two lookups run one after the
  // other.
  GetPlayerPositionGlobal(std::string(online::stats::kHighScore));
}

void Score::OnGetPlayerPositionSuccessGlobal(const wire::LeaderboardResult& result) {
  ApplyLookup(result, {playerStartPositionGlobal, fantasticScoreGoal, amazingScoreGoal, awesomeScoreGoal,
                       topRankGloballyGoal});
}

void Score::OnGetPlayerPositionFailure(const platform::BackendError& error) {
  online::ReportBackendFailure(kLookupWarning, error);
}

// Only the country lookup tells the player; the global one is logged.
void Score::OnGetPlayerPositionFailureGlobal(const platform::BackendError& error) {
  online::LogBackendFailure(kLookupWarning, error);
}

void Score::SetCaptions(platform::Object& copy, int big, int small) {
  // The text renderers are reached through the EffectDestroyer in the copy; without one the effect
  // still plays, with the pictures it was created with.
  auto* destroyer = copy.find_in_children<EffectDestroyer>();
  if (destroyer == nullptr) {
    platform::log().error("score: the text effect has no EffectDestroyer");
    return;
  }
  const auto caption = [this](int index) -> const platform::Sprite* {
    if (index < 0 || index >= static_cast<int>(textSprites.size())) {
      platform::log().error("score: no caption picture " + std::to_string(index));
      return nullptr;
    }
    return &textSprites[static_cast<std::size_t>(index)];
  };
  for (platform::SpriteRenderer* text : destroyer->texts) {
    if (text == nullptr) continue;
    // Captions are matched by object name, so renaming Big or Small in the template would leave
    // their pictures unchanged. A negative small index skips the small caption without logging an
    // error.
    const std::string& name = text->object().name();
    if (name == "Big") {
      if (const auto* picture = caption(big)) text->sprite = *picture;
    } else if (name == "Small" && small >= 0) {
      if (const auto* picture = caption(small)) text->sprite = *picture;
    }
  }
}

// Used for the two top-rank goals: the strongest effect, with a big caption only.
void Score::ScoreHappyEffects(int effectTextIndex) {
  EventBroker::CallPlaySound("Effect1");
  platform::objects().instantiate_in_place(scoreEffectHIGH, nullptr);
  platform::Object& copy = platform::objects().instantiate_in_place(textEffect, nullptr);
  SetCaptions(copy, effectTextIndex, -1);
}

void Score::ScoreHappyEffects(int effectIndex, int effectTextIndex, int secondEffectText) {
  EventBroker::CallPlaySound("Effect1");
  const platform::Template& effect =
      effectIndex == 1 ? scoreEffectLOW : (effectIndex == 2 ? scoreEffectMID : scoreEffectHIGH);
  platform::objects().instantiate_in_place(effect, nullptr);
  platform::Object& copy = platform::objects().instantiate_in_place(textEffect, nullptr);
  SetCaptions(copy, effectTextIndex, secondEffectText);
}

void Score::Pause() {
  EventBroker::CallAllEffectsGetDestroyed();
  // Stops game time, so whatever advances by scaled frame time stands still until the scale is put
  // back to 1.
  platform::time().set_time_scale(0.0F);
  if (PausePanel != nullptr) PausePanel->set_active(true);
}

void Score::Resume() {
  platform::time().set_time_scale(1.0F);
  if (PausePanel != nullptr) PausePanel->set_active(false);
}

void Score::GoToMainmenu() {
  // The run may be left while paused; the scale has to be back at 1 or the next scene would start
  // with time stopped.
  platform::time().set_time_scale(1.0F);
  EventBroker::CallPlaySound("button");
  // With both reasons false this hides the answer buttons without marking them as held back.
  EventBroker::CallDisableButtons(false, false);
  if (panelblock != nullptr) panelblock->set_active(true);
  platform::scenes().load(kMainMenuScene);
}

void Score::SubmitScore(int playerScore) {
  online::PostStatistics(
      online::BestTotalStatistics(playerScore),
      guarded([this](const wire::UpdatePlayerStatisticsResult&) { OnScoreUpdateSuccess(); }),
      &Score::OnScoreUpdateFailure);
}

void Score::OnScoreUpdateSuccess() { online::LogScorePosted(); }

void Score::OnScoreUpdateFailure(const platform::BackendError& error) {
  online::ReportScorePostFailure(error);
}
