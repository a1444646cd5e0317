/*
 * Plays the game from outside: broker events tell it what happened, and it answers by pressing the
 * buttons a player would. The event handlers keep the dealt card, the mode and the tallies, while
 * on_frame, called once per frame, looks at the active scene and makes at most one move in a run.
 * The last element of records_ is the run in progress, and handlers and frame code both write to
 * it. After the last run it returns to the menu and lets boards_ read the leaderboards before it
 * counts as finished.
 */
#include "headless_player.hpp"

#include "cardtable/joker.hpp"
#include "cardtable/score.hpp"
#include "events/event_broker.hpp"
#include "online/preference_keys.hpp"
#include "platform/object.hpp"
#include "platform/preferences.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "platform/widgets.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/menu_scene.hpp"

namespace nextcard_app {
namespace {

platform::Object* find(std::string_view name) { return platform::objects().find(name); }

// A button a finger could press now.
platform::Button* pressable(platform::Object* object) {
  if (object == nullptr || !object->active_in_hierarchy()) return nullptr;
  auto* button = object->get<platform::Button>();
  return button != nullptr && button->interactable ? button : nullptr;
}

// The names are those of the scene's button objects, which answer() looks up, and `mode` is
// compared with the text that ChangeGameMode delivers.
struct AnswerButtons {
  const char* mode;
  const char* likely;    // the button the strategy presses
  const char* unlikely;  // the other one
};
// Ranks 1 to 13: seven odd, seven not prime, three suits in four not the named one.
constexpr AnswerButtons kButtons[] = {{"redblack", "Red", "Black"},
                                      {"prime", "NotPrime", "Prime"},
                                      {"evenodd", "Odd", "Even"},
                                      {"clubs", "NotClubs", "Clubs"},
                                      {"spades", "NotSpades", "Spades"},
                                      {"hearts", "NotHearts", "Hearts"},
                                      {"diamonds", "NotDiamonds", "Diamonds"}};

}  // namespace

HeadlessPlayer::HeadlessPlayer(int runs, std::FILE* out, std::string name)
    : runs_wanted_(runs), out_(out), sign_in_(std::move(name), out), boards_(out) {
  // The handlers write to records_.back(), so the first record has to exist before any event can
  // arrive.
  records_.emplace_back();
  EventBroker::SetupCard.Subscribe<&HeadlessPlayer::SetupCard>(this);
  EventBroker::ScoreSet.Subscribe<&HeadlessPlayer::ScoreSet>(this);
  EventBroker::PlayerWasWrong.Subscribe<&HeadlessPlayer::PlayerWasWrong>(this);
  EventBroker::ChangeGameMode.Subscribe<&HeadlessPlayer::ChangeGameMode>(this);
  EventBroker::DisableButtons.Subscribe<&HeadlessPlayer::DisableButtons>(this);
}

// Takes back every subscription the constructor made; one left behind would have the broker call a
// destroyed player. A handler added there needs its line here.
HeadlessPlayer::~HeadlessPlayer() {
  EventBroker::SetupCard.Unsubscribe<&HeadlessPlayer::SetupCard>(this);
  EventBroker::ScoreSet.Unsubscribe<&HeadlessPlayer::ScoreSet>(this);
  EventBroker::PlayerWasWrong.Unsubscribe<&HeadlessPlayer::PlayerWasWrong>(this);
  EventBroker::ChangeGameMode.Unsubscribe<&HeadlessPlayer::ChangeGameMode>(this);
  EventBroker::DisableButtons.Unsubscribe<&HeadlessPlayer::DisableButtons>(this);
}

// A null `out_` makes the player silent, as in the window's autoplay. Flushing each line lets a
// reader on a pipe follow the run as it happens.
void HeadlessPlayer::say(const std::string& line) {
  if (out_ == nullptr) return;
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

// Keeps the card's address, not a copy, so the card must outlive its use in answer_for. Id 1 marks
// a run's opening card: it puts the mode back to "higherlower" and lets run_over close a run
// again.
void HeadlessPlayer::SetupCard(CardType& card, int id) {
  face_up_ = dealt_;
  dealt_ = &card;
  if (id == 1) {
    run_closed_ = false;
    mode_ = "higherlower";
    say("run " + std::to_string(records_.size()) + ": opening card " + card.cardName);
  } else {
    say("  deal " + std::to_string(id) + ": " + card.cardName);
  }
}

void HeadlessPlayer::ScoreSet(int number) {
  if (number != 0) say("    right");
}

void HeadlessPlayer::PlayerWasWrong() {
  RunRecord& run = records_.back();
  run.wrong += 1;
  say("    wrong");
}

void HeadlessPlayer::ChangeGameMode(const std::string& mode) {
  // Repeats of the current mode are dropped, so modes_played grows only on a real change.
  if (mode == mode_) return;
  mode_ = mode;
  records_.back().modes_played.push_back(mode);
  say("  mode: " + mode);
}

void HeadlessPlayer::DisableButtons(bool joker, bool /*effect*/) {
  // Only a call with `joker` set counts as an offer.
  if (!joker) return;
  records_.back().joker_offers += 1;
  say("  joker offer");
}

// For ranks 1 to 13, a 7 has six ranks on either side and the tie goes to "Higher"; an 8 has five
// above and seven below, so "Lower". With no card dealt the answer is "Lower". The other modes use
// the table, and a mode found in neither place gets "Higher".
std::string HeadlessPlayer::answer_for(const std::string& mode) const {
  if (mode == "higherlower") {
    const CardType* shown = dealt_;
    return shown != nullptr && shown->roleNumber <= 7 ? "Higher" : "Lower";
  }
  for (const AnswerButtons& set : kButtons) {
    if (mode == set.mode) return set.likely;
  }
  return "Higher";
}

// True means an offer is open and on_frame must not answer a card in this frame, even if no joker
// was pressed; false means there is no panel.
bool HeadlessPlayer::choose_joker() {
  platform::Object* panel = find(scenes::game_objects::kJokerPanel);
  if (panel == nullptr) {
    // Once the panel is gone, the next offer is announced afresh.
    offer_shown_ = false;
    return false;
  }
  // Once the jokers can be pressed, say what they are: their modes and shield counts are dealt.
  if (!offer_shown_) {
    std::string dealt;
    for (platform::Object* child : panel->children()) {
      const auto* joker = child->get<Joker>();
      if (joker == nullptr || pressable(child) == nullptr || joker->jokerType == nullptr) continue;
      dealt += dealt.empty() ? "" : ", ";
      dealt += joker->jokerType->isModeChanger ? "mode " + joker->mode
                                               : "shield " + std::to_string(joker->jokerType->roleNumber);
    }
    // The panel is there but no joker can be pressed yet, so wait a frame without marking the
    // offer as shown.
    if (dealt.empty()) return true;
    offer_shown_ = true;
    say("  jokers dealt: " + dealt);
  }
  // With no shield in hand a shield is worth more than a mode; otherwise take the first joker.
  Joker* chosen = nullptr;
  platform::Button* chosen_button = nullptr;
  for (platform::Object* child : panel->children()) {
    auto* joker = child->get<Joker>();
    platform::Button* button = pressable(child);
    if (joker == nullptr || button == nullptr) continue;
    const bool shield = joker->jokerType != nullptr && !joker->jokerType->isModeChanger;
    // For a mode, a mode and a shield in that order, the third is taken when shields_ is 0 and the
    // first when it is 2.
    if (chosen == nullptr || (shield && shields_ == 0)) {
      chosen = joker;
      chosen_button = button;
      if (shield && shields_ == 0) break;
    }
  }
  if (chosen == nullptr) return true;  // an offer is open: wait for its jokers
  chosen_button->press();
  say("  joker chosen: " + (chosen->mtlText != nullptr ? chosen->mtlText->text : std::string("?")));
  return true;
}

// Returns false, with nothing said or counted, while the button cannot be pressed; the next frame
// tries again.
bool HeadlessPlayer::answer() {
  const std::string name = answer_for(mode_);
  platform::Button* button = pressable(find(name));
  if (button == nullptr) return false;
  // Said and counted before the press, so anything the press itself sets off is printed after the
  // answer it belongs to.
  say("    answer " + name);
  records_.back().answers += 1;
  button->press();
  return true;
}

// Called on every frame while the defeat panel is up; the flag lets only the first call through
// until the next opening card clears it.
void HeadlessPlayer::run_over() {
  if (run_closed_) return;
  run_closed_ = true;
  platform::Preferences& prefs = platform::preferences();
  say("run over: score " + std::to_string(records_.back().score) + "; top three " +
      std::to_string(prefs.get_int(online::keys::kHighScore1)) + " " +
      std::to_string(prefs.get_int(online::keys::kHighScore2)) + " " +
      std::to_string(prefs.get_int(online::keys::kHighScore3)) + ", best total " +
      std::to_string(prefs.get_int(online::keys::kHighScore)));
  // records_ includes the run just ended, so with three runs wanted the third one finds a size of
  // 3 and stops.
  if (static_cast<int>(records_.size()) >= runs_wanted_) {
    // Back to the menu, where the boards are read.
    runs_done_ = true;
    if (platform::Button* menu = pressable(find("Menu"))) menu->press();
    return;
  }
  // The new record and the zeroed shields come before the press, so the next run's events and its
  // first score are not mixed with the old run.
  records_.emplace_back();
  shields_ = 0;
  if (platform::Button* again = pressable(find("PlayAgain"))) again->press();
}

void HeadlessPlayer::follow_score() {
  platform::Object* object = find(scenes::game_objects::kScore);
  const Score* score = object != nullptr ? object->get<Score>() : nullptr;
  if (score == nullptr) return;
  RunRecord& run = records_.back();
  // Only a drop counts as spending: from 2 to 1 adds one, and a rise adds nothing. The comparison
  // needs the old shields_, which is therefore updated last.
  if (score->jokerShield < shields_) run.shields_spent += shields_ - score->jokerShield;
  if (score->scoreAmount != run.score || score->jokerShield != shields_) {
    say("    score " + std::to_string(score->scoreAmount) + ", shields " +
        std::to_string(score->jokerShield));
  }
  run.score = score->scoreAmount;
  shields_ = score->jokerShield;
}

void HeadlessPlayer::on_frame() {
  if (finished()) return;
  sign_in_.on_frame();
  if (platform::scenes().active_index() == scenes::kMenuScene) {
    if (runs_done_) {
      // Holds back only the start of the boards, until the network is idle; once they have begun,
      // traffic no longer stops them. Without a network_idle_ function there is no wait.
      if (!boards_started_ && network_idle_ && !network_idle_()) return;
      boards_started_ = true;
      finished_ = boards_.on_frame();
    } else if (platform::Button* play = pressable(find(scenes::menu_objects::kPlayButton))) {
      play->press();
    }
    return;
  }
  // After the last run the game scene may stay active for a while on the way to the menu, and no
  // more moves are made there.
  if (platform::scenes().active_index() != scenes::kGameScene || runs_done_) return;
  // Read before the defeat check, so that the record holds the final score when run_over prints
  // it.
  follow_score();
  platform::Object* defeat = find(scenes::game_objects::kDefeatPanel);
  if (defeat != nullptr && defeat->active_in_hierarchy()) {
    run_over();
    return;
  }
  // An open offer comes before the card, and the answer waits until the joker panel is gone.
  if (choose_joker()) return;
  answer();
}

}  // namespace nextcard_app
