// The run's score: shows it, offers jokers every fifth point, celebrates score goals taken from
// the leaderboards around the player, spends shields on wrong answers, keeps the local top-three
// table and its best total, and pauses, resumes and leaves the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/animation.hpp"
#include "platform/backend.hpp"
#include "platform/component.hpp"
#include "platform/scenes.hpp"
#include "platform/sprite.hpp"
#include "platform/widgets.hpp"

class Score : public platform::Component {
 public:
  // Score goals; -1 is no goal.
  std::int32_t notbadScoreGoal = -1;
  std::int32_t goodScoreGoal = -1;
  std::int32_t greatScoreGoal = -1;
  std::int32_t fantasticScoreGoal = -1;
  std::int32_t amazingScoreGoal = -1;
  std::int32_t awesomeScoreGoal = -1;
  std::int32_t topRankInCountryGoal = 0;
  std::int32_t topRankGloballyGoal = 0;
  std::int32_t playerStartPositionOnCountry = 0;
  std::int32_t playerStartPositionGlobal = 0;

  // Scene data.
  platform::Template scoreEffectLOW;
  platform::Template scoreEffectMID;
  platform::Template scoreEffectHIGH;
  platform::Template textEffect;
  std::vector<platform::Sprite> textSprites;
  std::vector<platform::Sprite> textSpritesEnglishBase;
  std::array<platform::Label*, 4> HighScores{};
  platform::Label* scoreText = nullptr;
  platform::AnimationPlayer* ShieldAnimation = nullptr;
  platform::AnimationPlayer* negatveJoker = nullptr;
  platform::Label* jokerShieldText = nullptr;
  platform::Object* defeatPanel = nullptr;
  platform::Object* panelblock = nullptr;
  platform::Object* PausePanel = nullptr;

  std::int32_t scoreAmount = 0;
  std::int32_t jokerShield = 0;

  // Broker handlers.
  void ScoreSet(int number);
  void JokerEnded(int shieldNumber);
  void PlayerWasWrong();

  // Bound to the scene's controls.
  void Pause();
  void Resume();
  void GoToMainmenu();

  void ScoreTableSet();
  void ScoreTableDisplay();
  int CalcHighScore();

  void GetPlayerPosition(const std::string& Statistic);
  void GetPlayerPositionGlobal(const std::string& Statistic);
  // The failure handlers only log and tell the player, touching nothing of a Score, so they are
  // handed over unguarded: an answer that comes after the scene was left is still reported.
  void OnGetPlayerPositionSuccess(const wire::LeaderboardResult& result);
  static void OnGetPlayerPositionFailure(const platform::BackendError& error);
  void OnGetPlayerPositionSuccessGlobal(const wire::LeaderboardResult& result);
  static void OnGetPlayerPositionFailureGlobal(const platform::BackendError& error);

  void ScoreHappyEffects(int effectTextIndex);
  void ScoreHappyEffects(int effectIndex, int effectTextIndex, int secondEffectText);

  void SubmitScore(int playerScore);
  void OnScoreUpdateSuccess();
  static void OnScoreUpdateFailure(const platform::BackendError& error);

  const platform::CallTable& calls() const override;
  void on_created() override;
  void on_update() override;
  void on_disabled() override;

 private:
  struct PlaceGoals {
    std::int32_t& start_position;
    std::int32_t& first;
    std::int32_t& second;
    std::int32_t& third;
    std::int32_t& top;
  };
  void ApplyLookup(const wire::LeaderboardResult& result, PlaceGoals goals);
  void AroundPlayer(const std::string& statistic, bool country);
  void ShowText(platform::Label* label, int value);
  void SetCaptions(platform::Object& copy, int big, int small);
};
