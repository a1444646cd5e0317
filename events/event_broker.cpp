/*
 * Gives the broker's static events their storage and answers the one query whose raise is not
 * inline in the header. Each event starts with a null list head, which subscriptions replace and
 * the Call operations read through Raise. The events share no handler list, so subscribing to one
 * leaves the others as they were.
 */
#include "events/event_broker.hpp"

#include "platform/log.hpp"
#include "platform/services.hpp"

// Constant-initialised, so other files may subscribe from their own static initialisers.
constinit Event<void(CardType& cardData, int id)> EventBroker::SetupCard;
constinit Event<void(const std::string& mode)> EventBroker::ChangeGameMode;
constinit Event<void()> EventBroker::DeActivateCard;
constinit Event<void(int number)> EventBroker::ScoreSet;
constinit Event<void(const std::string& choice)> EventBroker::PlayerMadeChoice;
constinit Event<void()> EventBroker::PlayerWasWrong;
constinit Event<void()> EventBroker::CheckResult;
constinit Event<void(int id)> EventBroker::DestroyCard;
constinit Event<void(bool joker, bool effect)> EventBroker::DisableButtons;
constinit Event<void(int shieldNumber)> EventBroker::EnableButtons;
constinit Event<void()> EventBroker::NotChosenJokersDie;
constinit Event<void(const platform::Sprite& PlayedCardMat)> EventBroker::EnterCardToArchive;
constinit Event<void()> EventBroker::GetLostItems;
constinit Event<void()> EventBroker::AllEffectsGetDestroyed;
constinit Event<void(const std::string& message)> EventBroker::NetProblemMessage;
constinit Event<void()> EventBroker::SignInGoogle;
constinit Event<void(const std::string& countryName)> EventBroker::IssueLeaderboardCommand;
constinit Event<void(const std::string& username)> EventBroker::UsernameOK;
constinit Event<void(int sceneIndex)> EventBroker::MusicOff;
constinit Event<void()> EventBroker::SfxOff;
// The three events from here to IssueNetCheck return a value, so Raise hands back a std::optional.
// That keeps an empty list distinct from a handler that answered with false or an empty string.
constinit Event<std::string()> EventBroker::TellMeTheMode;
constinit Event<bool()> EventBroker::TellMeButtonDisable;
constinit Event<bool(int http)> EventBroker::IssueNetCheck;
constinit Event<void(const std::string& name)> EventBroker::PlaySound;
// Both parameters have the same type, so swapped arguments still compile; the order is email, then
// password.
constinit Event<void(const std::string& email, const std::string& password)> EventBroker::LoginDataSend;
constinit Event<void(const std::string& email, const std::string& username, const std::string& password)>
    EventBroker::RegisterDataSend;
constinit Event<void()> EventBroker::RollOutLogin;
constinit Event<void()> EventBroker::RegisterNotifictions;
constinit Event<void()> EventBroker::CheckScore;

// The condition tests whether there is an answer, not what it is: a handler that returns false
// gives false here without a warning. With two handlers answering true and then false, the caller
// gets false.
bool EventBroker::CallIssueNetCheck(int http) {
  if (std::optional<bool> answer = IssueNetCheck.Raise(http)) return *answer;
  platform::log().warning("IssueNetCheck event is null and called");
  return false;
}
