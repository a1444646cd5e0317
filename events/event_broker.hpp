// The one static publish/subscribe hub of the game. Components of every scene talk to each other
// only through these named events: they subscribe when created or enabled, unsubscribe when
// disabled or destroyed, and raise an event through its Call operation. Main thread only.
#pragma once

#include <string>

#include "cards/card_type.hpp"
#include "events/event.hpp"
#include "platform/sprite.hpp"

static_assert(sizeof(int) == 4, "event arguments are 32-bit integers");

class EventBroker {
 public:
  EventBroker() = delete;

  // The handler lists: process-wide, empty at start, never reset (they outlive scene loads).
  static Event<void(CardType& cardData, int id)> SetupCard;
  static Event<void(const std::string& mode)> ChangeGameMode;
  static Event<void()> DeActivateCard;
  static Event<void(int number)> ScoreSet;
  static Event<void(const std::string& choice)> PlayerMadeChoice;
  static Event<void()> PlayerWasWrong;
  static Event<void()> CheckResult;
  static Event<void(int id)> DestroyCard;
  static Event<void(bool joker, bool effect)> DisableButtons;
  static Event<void(int shieldNumber)> EnableButtons;
  static Event<void()> NotChosenJokersDie;
  static Event<void(const platform::Sprite& PlayedCardMat)> EnterCardToArchive;
  static Event<void()> GetLostItems;
  static Event<void()> AllEffectsGetDestroyed;
  static Event<void(const std::string& message)> NetProblemMessage;
  static Event<void()> SignInGoogle;
  static Event<void(const std::string& countryName)> IssueLeaderboardCommand;
  static Event<void(const std::string& username)> UsernameOK;
  static Event<void(int sceneIndex)> MusicOff;
  static Event<void()> SfxOff;
  static Event<std::string()> TellMeTheMode;
  static Event<bool()> TellMeButtonDisable;
  static Event<bool(int http)> IssueNetCheck;
  static Event<void(const std::string& name)> PlaySound;
  static Event<void(const std::string& email, const std::string& password)> LoginDataSend;
  static Event<void(const std::string& email, const std::string& username, const std::string& password)>
      RegisterDataSend;
  static Event<void()> RollOutLogin;
  static Event<void()> RegisterNotifictions;
  static Event<void()> CheckScore;

  // Raising: every handler of the current list, in the order they were added. Defined here so
  // that a raise compiles into its caller: many components raise every frame.
  static void CallSetupCard(CardType& cardData, int id) { SetupCard.Raise(cardData, id); }
  static void CallChangeGameMode(const std::string& mode) { ChangeGameMode.Raise(mode); }
  static void CallDeActivateCard() { DeActivateCard.Raise(); }
  static void CallScoreSet(int number) { ScoreSet.Raise(number); }
  static void CallPlayerMadeChoice(const std::string& choice) { PlayerMadeChoice.Raise(choice); }
  static void CallPlayerWasWrong() { PlayerWasWrong.Raise(); }
  static void CallCheckResult() { CheckResult.Raise(); }
  static void CallDestroyCard(int id) { DestroyCard.Raise(id); }
  static void CallDisableButtons(bool joker, bool effect) { DisableButtons.Raise(joker, effect); }
  static void CallEnableButtons(int shieldNumber) { EnableButtons.Raise(shieldNumber); }
  static void CallNotChosenJokersDie() { NotChosenJokersDie.Raise(); }
  static void CallEnterCardToArchive(const platform::Sprite& PlayedCardMat) {
    EnterCardToArchive.Raise(PlayedCardMat);
  }
  static void CallGetLostItems() { GetLostItems.Raise(); }
  static void CallAllEffectsGetDestroyed() { AllEffectsGetDestroyed.Raise(); }
  static void CallNetProblemMessage(const std::string& message) { NetProblemMessage.Raise(message); }
  static void CallSignInGoogle() { SignInGoogle.Raise(); }
  static void CallIssueLeaderboardCommand(const std::string& countryName) {
    IssueLeaderboardCommand.Raise(countryName);
  }
  static void CallUsernameOK(const std::string& username) { UsernameOK.Raise(username); }
  static void CallMusicOff(int sceneIndex) { MusicOff.Raise(sceneIndex); }
  static void CallSfxOff() { SfxOff.Raise(); }
  // Queries: the last handler's value; " " with no handler.
  static std::string CallTellMeTheMode() { return TellMeTheMode.Raise().value_or(" "); }
  // false with no handler.
  static bool CallTellMeButtonDisable() { return TellMeButtonDisable.Raise().value_or(false); }
  // false with no handler, and a warning in the log.
  static bool CallIssueNetCheck(int http);
  static void CallPlaySound(const std::string& name) { PlaySound.Raise(name); }
  static void CallLoginDataSend(const std::string& email, const std::string& password) {
    LoginDataSend.Raise(email, password);
  }
  static void CallRegisterDataSend(const std::string& email, const std::string& username,
                                   const std::string& password) {
    RegisterDataSend.Raise(email, username, password);
  }
  static void CallRollOutLogin() { RollOutLogin.Raise(); }
  static void CallRegisterNotifictions() { RegisterNotifictions.Raise(); }
  static void CallCheckScore() { CheckScore.Raise(); }
};
