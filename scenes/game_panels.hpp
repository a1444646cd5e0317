// The game scene's panels over the table: the defeat panel with the run's score and the best
// total, the pause panel with its sound switches, the block that takes taps while the menu
// loads, and the cover shown while a new run is dealt. Each is a card of its own over a dimmed
// table.
#pragma once

#include "platform/animation.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

class GameMenu;
class Score;

namespace scenes {

// Shows each mute switch's state on its button: the caption says on or off, and a muted switch
// is grey. Read from the preferences every frame, so a press, or a change made elsewhere, shows
// in the next frame (also while the game is paused: frames run when game time stands still).
class SoundSwitches : public platform::Component {
 public:
  platform::Image* musicFace = nullptr;
  platform::Label* musicCaption = nullptr;
  platform::Image* soundFace = nullptr;
  platform::Label* soundCaption = nullptr;

  void on_update() override;

 private:
  bool shown_ = false;
  bool music_off_ = false;
  bool sound_off_ = false;
};

struct DefeatPanel {
  platform::Object* root = nullptr;
  platform::AnimationPlayer* entrance = nullptr;
  platform::Label* runScore = nullptr;
  platform::Label* bestTotal = nullptr;
  platform::AnimationPlayer* newBest = nullptr;
};

DefeatPanel add_defeat_panel(platform::Object& overlays, GameMenu& menu);
platform::Object& add_pause_panel(platform::Object& overlays, Score& score, GameMenu& menu);
platform::Object& add_panel_block(platform::Object& overlays);
platform::Object& add_loading_cover(platform::Object& overlays);

}  // namespace scenes
