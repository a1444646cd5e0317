/*
 * Carries one joker from the player's press to its effect. Clicked marks this joker and tells the
 * others through NotChosenJokersDie; EndJoker later lets just the pressed one go on and starts, by
 * name and after a delay, either the mode change or the shield step. Both steps finish by raising
 * EnableButtons, which also makes JokerPanel close the offer.
 */
#include "cardtable/joker.hpp"

#include <algorithm>
#include <cctype>

#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace {
// Game seconds between the end of the chosen joker's animation and its effect.
constexpr float kEffectDelay = 1.0F;
}  // namespace

const platform::CallTable& Joker::calls() const {
  // EndJoker hands two of these names to the timer as text, so a change here must be made there
  // too.
  static const auto table =
      platform::CallTable::of<Joker>({{"EndJoker", &Joker::EndJoker},
                                      {"Die", &Joker::Die},
                                      {"changeModeEndjoker", &Joker::changeModeEndjoker},
                                      {"ShieldEndjoker", &Joker::ShieldEndjoker}});
  return table;
}

void Joker::on_enabled() { EventBroker::NotChosenJokersDie.Subscribe<&Joker::NotChosen>(this); }

void Joker::on_disabled() { EventBroker::NotChosenJokersDie.Unsubscribe<&Joker::NotChosen>(this); }

// Removing an absent handler changes nothing; this only matters for a joker destroyed unenabled.
void Joker::on_destroyed() { EventBroker::NotChosenJokersDie.Unsubscribe<&Joker::NotChosen>(this); }

void Joker::Clicked() {
  choosen = true;
  EventBroker::CallPlaySound("button");
  if (button != nullptr) button->interactable = false;
  // The raise below is for the other jokers only.
  EventBroker::NotChosenJokersDie.Unsubscribe<&Joker::NotChosen>(this);
  Chosen();
  if (mtlText == nullptr || jokerType == nullptr) {
    platform::log().error("joker '" + object().name() + "' has no " +
                          (mtlText == nullptr ? "caption" : "card record"));
    return;
  }
  mtlText->object().set_active(true);
  mtlText->text = jokerType->isModeChanger ? "CHANGE MODE To " + mode
                                           : "Shield  " + std::to_string(jokerType->roleNumber) + " X";
}

void Joker::Chosen() {
  MarkChosen();
  EventBroker::CallNotChosenJokersDie();
}

void Joker::NotChosen() {
  if (button != nullptr) button->interactable = false;
  // Sets the same animator flag as for the pressed joker, but choosen stays false, so EndJoker
  // later drops out for this one.
  MarkChosen();
}

void Joker::MarkChosen() {
  if (animator == nullptr) {
    platform::log().error("joker '" + object().name() + "' has no animator for 'Chosen'");
    return;
  }
  animator->set_bool("Chosen", true);
}

void Joker::EndJoker() {
  if (!choosen) return;
  if (jokerType == nullptr) {
    platform::log().error("joker '" + object().name() + "' has no card record");
    return;
  }
  platform::time().invoke(*this, jokerType->isModeChanger ? "changeModeEndjoker" : "ShieldEndjoker",
                          kEffectDelay);
}

void Joker::changeModeEndjoker() {
  // A lower-case copy goes to the broker, so "Prime" is sent as "prime" while mode keeps its
  // configured spelling for the caption.
  std::string key = mode;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  EventBroker::CallChangeGameMode(key);
  // -1 is no shield count but differs from 0, so JokerPanel still ends the offer.
  EventBroker::CallEnableButtons(-1);
}

void Joker::ShieldEndjoker() {
  if (jokerType == nullptr) {
    platform::log().error("joker '" + object().name() + "' has no card record");
    return;
  }
  EventBroker::CallEnableButtons(jokerType->roleNumber);
}

void Joker::Die() { platform::objects().destroy(object()); }
