// What the table shows of each outcome, beside the components that decide it: a point that flies
// to the score with a tick on a right answer; a red flash and a cross on a wrong one, then the
// defeat panel with the run's score and the best total; a "saved" moment when a shield takes a
// wrong answer; a banner when the mode changes; and the line naming the mode and the answers
// left in it. It only listens to the broker and reads the components' state; it raises nothing.
#pragma once

#include <string>

#include "cards/game_modes.hpp"
#include "platform/animation.hpp"
#include "platform/component.hpp"
#include "platform/widgets.hpp"

class CardDeck;
class Score;

namespace scenes {

class PlayFeedback : public platform::Component {
 public:
  // Scene data.
  const Score* score = nullptr;
  const CardDeck* deck = nullptr;
  platform::AnimationPlayer* pointFly = nullptr;
  platform::AnimationPlayer* scorePop = nullptr;
  platform::AnimationPlayer* badge = nullptr;
  platform::Image* badgeFace = nullptr;
  platform::AnimationPlayer* flash = nullptr;
  platform::AnimationPlayer* saved = nullptr;
  platform::AnimationPlayer* spentShield = nullptr;
  platform::AnimationPlayer* banner = nullptr;
  platform::Label* bannerTitle = nullptr;
  platform::Label* bannerDetail = nullptr;
  platform::Label* modeLine = nullptr;
  // The defeat panel's contents.
  platform::AnimationPlayer* defeatIn = nullptr;
  platform::Label* runScore = nullptr;
  platform::Label* bestTotal = nullptr;
  platform::AnimationPlayer* newBest = nullptr;

  void on_created() override;
  void on_destroyed() override;
  void on_update() override;

  // Broker handlers.
  void Scored(int number);
  void Wrong();
  void ModeChanged(const std::string& mode);

 private:
  void ShowBadge(const char* sprite);
  void ShowDefeat();
  int best_before_ = 0;
  // What the mode line shows; none at first, so the first frame fills it.
  GameMode shown_mode_ = GameMode::NONE;
  int shown_answers_ = -1;
};

// "Higher or lower", "Red or black", ...: a mode key as the table names it; empty for others.
std::string ModeTitle(const std::string& key);
// The mode line: the mode's title and, in a special mode, the answers left in it.
std::string ModeLine(const std::string& key, int specialAnswers);

}  // namespace scenes
