#include "cardtable/card.hpp"

#include <string>

#include "cardtable/card_face.hpp"
#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"

const platform::CallTable& Card::calls() const {
  static const auto table = platform::CallTable::of<Card>({{"CheckResult", &Card::CheckResult},
                                                           {"Die", &Card::Die},
                                                           {"DisableButtons", &Card::DisableButtons},
                                                           {"EnableButtons", &Card::EnableButtons}});
  return table;
}

void Card::on_created() {
  EventBroker::SetupCard.Subscribe<&Card::SetupCard>(this);
  EventBroker::DeActivateCard.Subscribe<&Card::DeActivateCard>(this);
  EventBroker::ScoreSet.Subscribe<&Card::CardOk>(this);
  EventBroker::PlayerWasWrong.Subscribe<&Card::PlayerWasWrong>(this);
}

void Card::on_destroyed() {
  // Some of these were already given up on the way; removing an absent handler changes nothing.
  EventBroker::SetupCard.Unsubscribe<&Card::SetupCard>(this);
  EventBroker::DeActivateCard.Unsubscribe<&Card::DeActivateCard>(this);
  EventBroker::ScoreSet.Unsubscribe<&Card::CardOk>(this);
  EventBroker::PlayerWasWrong.Unsubscribe<&Card::PlayerWasWrong>(this);
}

void Card::SetupCard(CardType& cardData, int id) {
  cardType = &cardData;
  cardData.id = id;
  PutFace(meshRenderer, cardType->sprite, "card '" + object().name() + "'");
  // The next deal sets up the next card object, not this one.
  EventBroker::SetupCard.Unsubscribe<&Card::SetupCard>(this);
}

void Card::CardOk(int scoreNumber) {
  if (scoreNumber == 0) firstCard = true;
  SetBool("okToGo");
  EventBroker::ScoreSet.Unsubscribe<&Card::CardOk>(this);
  EventBroker::PlayerWasWrong.Unsubscribe<&Card::PlayerWasWrong>(this);
}

void Card::PlayerWasWrong() {
  SetBool("wrong");
  // Still listening to ScoreSet: a shield turns the wrong answer into a point later in this raise.
  EventBroker::PlayerWasWrong.Unsubscribe<&Card::PlayerWasWrong>(this);
}

void Card::DeActivateCard() {
  cardType = nullptr;
  object().set_active(false);
}

void Card::CheckResult() {
  EventBroker::CallCheckResult();
  if (cardType == nullptr) {
    platform::log().error("card '" + object().name() + "' asks for its result but shows no card");
    return;
  }
  EventBroker::CallDestroyCard(cardType->id - 1);
}

void Card::Die() {
  if (cardType != nullptr) {
    EventBroker::CallEnterCardToArchive(cardType->sprite);
  } else {
    platform::log().error("card '" + object().name() +
                          "' retires without a card: nothing goes to the archive");
  }
  platform::objects().destroy(object());
}

void Card::DisableButtons() { EventBroker::CallDisableButtons(false, false); }

void Card::EnableButtons() {
  // A joker offer or an effect holds the buttons back; they give play back themselves.
  if (!EventBroker::CallTellMeButtonDisable()) EventBroker::CallEnableButtons(0);
}

void Card::SetBool(const char* parameter) {
  if (animator == nullptr) {
    platform::log().error("card '" + object().name() + "' has no animator for '" + parameter + "'");
    return;
  }
  animator->set_bool(parameter, true);
}
