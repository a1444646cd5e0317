#include "scenes/play_feedback.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "cards/game_modes.hpp"
#include "cardtable/card_deck.hpp"
#include "cardtable/score.hpp"
#include "events/event_broker.hpp"
#include "online/preference_keys.hpp"
#include "platform/object.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"

namespace scenes {
namespace {

void play(platform::AnimationPlayer* player, std::string_view clip) {
  if (player != nullptr) player->play(clip);
}

void show(platform::Label* label, std::string text) {
  if (label != nullptr) label->text = std::move(text);
}

}  // namespace

std::string ModeTitle(const std::string& key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTitles{{
      {mode_keys::kHigherLower, "Higher or lower"},
      {mode_keys::kRedBlack, "Red or black"},
      {mode_keys::kPrime, "Prime or not"},
      {mode_keys::kEvenOdd, "Even or odd"},
      {mode_keys::kClubs, "A club or not"},
      {mode_keys::kSpades, "A spade or not"},
      {mode_keys::kHearts, "A heart or not"},
      {mode_keys::kDiamonds, "A diamond or not"},
  }};
  for (const auto& [mode, title] : kTitles) {
    if (mode == key) return std::string(title);
  }
  return {};
}

std::string ModeLine(const std::string& key, int specialAnswers) {
  std::string line = ModeTitle(key);
  if (line.empty() || key == mode_keys::kHigherLower) return line;
  const int left = kSpecialModeAnswers - specialAnswers;
  if (left <= 0) return line;
  return line + " \xC2\xB7 " + std::to_string(left) + (left == 1 ? " answer left" : " answers left");
}

void PlayFeedback::on_created() {
  EventBroker::ScoreSet.Subscribe<&PlayFeedback::Scored>(this);
  EventBroker::PlayerWasWrong.Subscribe<&PlayFeedback::Wrong>(this);
  EventBroker::ChangeGameMode.Subscribe<&PlayFeedback::ModeChanged>(this);
  // The best total before this run, to tell a new best at its end.
  best_before_ = platform::preferences().get_int(online::keys::kHighScore);
}

void PlayFeedback::on_destroyed() {
  EventBroker::ScoreSet.Unsubscribe<&PlayFeedback::Scored>(this);
  EventBroker::PlayerWasWrong.Unsubscribe<&PlayFeedback::Wrong>(this);
  EventBroker::ChangeGameMode.Unsubscribe<&PlayFeedback::ModeChanged>(this);
}

// The line is made again only when the deck's mode or its count of special answers moved.
void PlayFeedback::on_update() {
  if (modeLine == nullptr || deck == nullptr) return;
  if (shown_mode_ == deck->currentGameMode && shown_answers_ == deck->specialRound) return;
  shown_mode_ = deck->currentGameMode;
  shown_answers_ = deck->specialRound;
  modeLine->text = ModeLine(std::string(KeyOfMode(shown_mode_)), shown_answers_);
}

// The deck raises ScoreSet(1) for a right answer and ScoreSet(0) for the opening card; a point
// a shield gives is the score's own call and comes through Wrong.
void PlayFeedback::Scored(int number) {
  if (number <= 0) return;
  play(pointFly, "PointFly");
  play(scorePop, "ScorePop");
  ShowBadge("fx/tick");
}

// Runs after the score's own handler (the score subscribed first), so the outcome is known: the
// defeat panel is up, or a shield was spent.
void PlayFeedback::Wrong() {
  ShowBadge("fx/cross");
  play(flash, "Flash");
  if (score != nullptr && score->defeatPanel != nullptr && score->defeatPanel->active_self()) {
    ShowDefeat();
    return;
  }
  play(saved, "Saved");
  play(spentShield, "ShieldSpent");
}

void PlayFeedback::ModeChanged(const std::string& mode) {
  const std::string title = ModeTitle(mode);
  if (title.empty()) return;
  show(bannerTitle, title);
  show(bannerDetail, mode == mode_keys::kHigherLower
                         ? std::string("Back to the usual")
                         : "For the next " + std::to_string(kSpecialModeAnswers) + " answers");
  play(banner, "Banner");
}

void PlayFeedback::ShowBadge(const char* sprite) {
  if (badgeFace != nullptr) badgeFace->sprite.name = sprite;
  play(badge, "BadgePop");
}

void PlayFeedback::ShowDefeat() {
  const int run = score != nullptr ? score->scoreAmount : 0;
  const int best = platform::preferences().get_int(online::keys::kHighScore);
  show(runScore, std::to_string(run) + (run == 1 ? " point" : " points"));
  show(bestTotal, "Best total " + std::to_string(best));
  play(defeatIn, "DefeatIn");
  if (newBest != nullptr) {
    newBest->object().set_active(best > best_before_);
    if (best > best_before_) newBest->play("NewBest");
  }
}

}  // namespace scenes
