/*
 * Times the life of an effect: at start it asks for the buttons to be held back and sets two
 * timers by name, one giving play back and one starting the exit animation. An
 * AllEffectsGetDestroyed event starts the exit early.
 */
#include "cardtable/effect_destroyer.hpp"

#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "platform/time.hpp"

namespace {
// Play comes back this long before the exit starts.
constexpr float kEnableLead = 0.1F;
}  // namespace

const platform::CallTable& EffectDestroyer::calls() const {
  // The timers in on_started find methods by these names, so both spellings must match.
  static const auto table = platform::CallTable::of<EffectDestroyer>(
      {{"startDestroyAnimation", &EffectDestroyer::startDestroyAnimation},
       {"EnablePlay", &EffectDestroyer::EnablePlay},
       {"DestroySelf", &EffectDestroyer::DestroySelf}});
  return table;
}

void EffectDestroyer::on_started() {
  animationComp = object().get<platform::Animator>();
  EventBroker::CallDisableButtons(false, true);
  EventBroker::AllEffectsGetDestroyed.Subscribe<&EffectDestroyer::startDestroyAnimation>(this);
  // With a delay of 2 seconds, play returns at 1.9 and the exit starts at 2.
  platform::time().invoke(*this, "startDestroyAnimation", delay);
  platform::time().invoke(*this, "EnablePlay", delay - kEnableLead);
}

void EffectDestroyer::on_destroyed() {
  EventBroker::AllEffectsGetDestroyed.Unsubscribe<&EffectDestroyer::startDestroyAnimation>(this);
}

void EffectDestroyer::startDestroyAnimation() {
  if (animationComp == nullptr) {
    platform::log().error("effect '" + object().name() + "' has no animator to go out");
    return;
  }
  animationComp->play("GoOut");
}

// JokerPanel ignores 0, so an open offer stays open.
void EffectDestroyer::EnablePlay() { EventBroker::CallEnableButtons(0); }

void EffectDestroyer::DestroySelf() { platform::objects().destroy(object()); }
