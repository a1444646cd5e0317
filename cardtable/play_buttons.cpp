/*
 * Maps broker events to which answer objects are active, and button presses to answer strings sent
 * back through the broker. The handlers are subscribed on creation and removed on disabling or
 * destruction. currentButtons picks the set that ShowCurrentSet acts on, so a set must be hidden
 * before that field changes.
 */
#include "cardtable/play_buttons.hpp"

#include <string>

#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

void PlayButtons::on_created() {
  currentButtons = Buttons::HigherLower;
  EventBroker::ChangeGameMode.Subscribe<&PlayButtons::ChangeGameMode>(this);
  EventBroker::DisableButtons.Subscribe<&PlayButtons::DisabelButtons>(this);
  EventBroker::EnableButtons.Subscribe<&PlayButtons::EnableButtons>(this);
  EventBroker::TellMeButtonDisable.Subscribe<&PlayButtons::ButtonDiabledCheck>(this);
}

void PlayButtons::on_disabled() { Unsubscribe(); }

// A component created disabled never runs on_disabled; its handlers must not outlive it.
void PlayButtons::on_destroyed() { Unsubscribe(); }

// Runs a second time when a disabled component is later destroyed, so these calls can meet
// handlers that are already removed.
void PlayButtons::Unsubscribe() {
  EventBroker::ChangeGameMode.Unsubscribe<&PlayButtons::ChangeGameMode>(this);
  EventBroker::DisableButtons.Unsubscribe<&PlayButtons::DisabelButtons>(this);
  EventBroker::EnableButtons.Unsubscribe<&PlayButtons::EnableButtons>(this);
  EventBroker::TellMeButtonDisable.Unsubscribe<&PlayButtons::ButtonDiabledCheck>(this);
}

void PlayButtons::ChangeGameMode(const std::string& mode) {
  const auto selected = ModeFromKey(mode);
  // An unrecognised key leaves the current set and its visibility as they were.
  if (!selected) return;
  // Hide first: once currentButtons changes, ShowCurrentSet no longer reaches the old pair and it
  // would stay on screen. EnableButtons then shows the new pair and also clears any hold.
  DisabelButtons(false, false);
  currentButtons = *selected;
  EnableButtons(0);
}

void PlayButtons::DisabelButtons(bool joker, bool effect) {
  // With both reasons false this only hides the set; a hold set earlier stays in force, because
  // disabled is cleared by EnableButtons alone.
  if (joker || effect) {
    jokerEnabled = joker;
    effectEnabled = effect;
    disabled = true;
  }
  ShowCurrentSet(false);
}

// The shield count matters to Score, which listens to the same event; here it is ignored.
void PlayButtons::EnableButtons(int /*ShieldNumber*/) {
  disabled = false;
  ShowCurrentSet(true);
}

bool PlayButtons::ButtonDiabledCheck() { return disabled; }

void PlayButtons::Higher() { Answer(answers::kHigher); }
void PlayButtons::Lower() { Answer(answers::kLower); }
void PlayButtons::Yes() { Answer(answers::kYes); }
void PlayButtons::No() { Answer(answers::kNo); }
void PlayButtons::Red() { Answer(answers::kRed); }
void PlayButtons::Black() { Answer(answers::kBlack); }
void PlayButtons::Even() { Answer(answers::kEven); }
void PlayButtons::Odd() { Answer(answers::kOdd); }
// The prime judge takes "yes" and "no", like the suit judges.
void PlayButtons::Prime() { Answer(answers::kYes); }
void PlayButtons::NotPrime() { Answer(answers::kNo); }

void PlayButtons::Answer(std::string_view answer) {
  EventBroker::CallPlaySound("button");
  EventBroker::CallPlayerMadeChoice(std::string(answer));
}

std::vector<platform::Object*> PlayButtons::CurrentSet() const {
  switch (currentButtons) {
    case Buttons::HigherLower:
      return {higher, lower};
    case Buttons::RedBlack:
      return {red, black};
    case Buttons::Prime:
      return {prime, notPrime};
    case Buttons::EvenOdd:
      return {even, odd};
    case Buttons::clubs:
      return {clubs, notClubs, clubsQ};
    case Buttons::spades:
      return {spades, notSpades, spadesQ};
    case Buttons::hearts:
      return {hearts, notHearts, heartsQ};
    case Buttons::diamonds:
      return {diamonds, notDiamonds, diamondsQ};
    case Buttons::NONE:
      break;
  }
  // NONE yields an empty set, so showing or hiding it does nothing.
  return {};
}

void PlayButtons::ShowCurrentSet(bool shown) {
  const auto set = CurrentSet();
  for (std::size_t i = 0; i < set.size(); ++i) {
    // A missing object is logged and skipped, so the rest of the set still changes.
    if (set[i] == nullptr) {
      platform::log().error("answer buttons: set " + std::string(KeyOfMode(currentButtons)) +
                            " is missing object " + std::to_string(i));
      continue;
    }
    set[i]->set_active(shown);
  }
}
