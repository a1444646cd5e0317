#include "scenes/game_panels.hpp"

#include <string>

#include "cardtable/game_menu.hpp"
#include "cardtable/rotator.hpp"
#include "cardtable/score.hpp"
#include "online/preference_keys.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/layout.hpp"

namespace scenes {
namespace {

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
constexpr platform::Color kDim{0.0F, 0.0F, 0.0F, 0.62F};
constexpr float kCardWidth = 960.0F;

void show_switch(platform::Image* face, platform::Label* caption, const char* what, bool off) {
  if (face != nullptr) face->sprite.name = off ? "ui/button/grey" : "ui/button/green";
  if (caption != nullptr) caption->text = std::string(what) + (off ? ": off" : ": on");
}

platform::Label* caption_of(platform::Button& button) {
  platform::Object* caption = button.object().child("Caption");
  return caption != nullptr ? caption->get<platform::Label>() : nullptr;
}

}  // namespace

void SoundSwitches::on_update() {
  const platform::Preferences& preferences = platform::preferences();
  const bool music_off = preferences.get_int(online::keys::kMusicOff) == 1;
  const bool sound_off = preferences.get_int(online::keys::kSfxOff) == 1;
  // Redrawn only when a switch changed (or on the first frame).
  if (shown_ && music_off == music_off_ && sound_off == sound_off_) return;
  shown_ = true;
  music_off_ = music_off;
  sound_off_ = sound_off;
  show_switch(musicFace, musicCaption, "Music", music_off);
  show_switch(soundFace, soundCaption, "Sound", sound_off);
}

DefeatPanel add_defeat_panel(platform::Object& overlays, GameMenu& menu) {
  DefeatPanel made;
  // The shade darkens the table from the card's lower edge down, so the losing card stays bright.
  platform::Object& root = panel(overlays, std::string(game_objects::kDefeatPanel), "fx/shade_low", false,
                                 {0.0F, 0.0F, 0.0F, 1.0F});
  made.root = &root;
  // The losing card stays in view above the panel's card for a moment before the panel comes.
  made.entrance = &root.add<platform::AnimationPlayer>();
  made.entrance->clips = {{"DefeatIn", 1.6F, false, {}}};
  platform::Object& card = place(root, "Card", 0.0F, -640.0F);
  image(card, "ui/panel", kCardWidth, 900.0F);
  label(card, "Title", 0.0F, 345.0F, "Run over", 96.0F, kGold);
  made.runScore = &label(card, "RunScore", 0.0F, 225.0F, "0 points", 80.0F);
  made.bestTotal = &label(card, "BestTotal", 0.0F, 138.0F, "Best total 0", 50.0F, kGold);
  platform::Label& best = label(card, "NewBest", 0.0F, 62.0F, "New best!", 60.0F, {0.55F, 1.0F, 0.55F, 1.0F});
  made.newBest = &best.object().add<platform::AnimationPlayer>();
  made.newBest->clips = {{"NewBest", 1.2F, false, {}}};
  best.object().set_active(false);
  // The buttons are the panel's own children, as the keys look them up; placed on its card.
  button(root, "PlayAgain", 0.0F, -765.0F, 620.0F, 165.0F, "Play again", [&menu] { menu.Restart(); },
         "ui/button/green");
  button(root, "Menu", 0.0F, -965.0F, 620.0F, 165.0F, "Main menu", [&menu] { menu.GoToMainmenu(); });
  for (platform::Object* kid : card.children()) {
    if (auto* area = kid->get<platform::RectArea>(); area != nullptr && kid->get<platform::Label>() != nullptr)
      area->width = kCardWidth - 100.0F;
  }
  return made;
}

platform::Object& add_pause_panel(platform::Object& overlays, Score& score, GameMenu& menu) {
  platform::Object& root = panel(overlays, std::string(game_objects::kPausePanel), "ui/panel", false, kDim);
  // Tall enough to cover the answer buttons, which stay where they are under it.
  platform::Object& card = place(root, "Card", 0.0F, -100.0F);
  image(card, "ui/panel", kCardWidth, 1760.0F);
  label(card, "Title", 0.0F, 720.0F, "Paused", 100.0F, kGold);
  button(root, "Resume", 0.0F, 390.0F, 620.0F, 180.0F, "Resume", [&score] { score.Resume(); }, "ui/button/green");
  // A restart does not touch the time scale: leave the pause first, or the new run stands still.
  button(root, "Restart", 0.0F, 170.0F, 620.0F, 180.0F, "Restart", [&score, &menu] {
    score.Resume();
    menu.Restart();
  });
  button(root, "MainMenu", 0.0F, -50.0F, 620.0F, 180.0F, "Main menu", [&score] { score.GoToMainmenu(); });
  platform::Button& music =
      button(root, "Music", -215.0F, -400.0F, 400.0F, 170.0F, "Music: on", [&menu] { menu.OffMusic(); },
             "ui/button/green");
  platform::Button& sound =
      button(root, "Sound", 215.0F, -400.0F, 400.0F, 170.0F, "Sound: on", [&menu] { menu.OffSfx(); },
             "ui/button/green");
  auto& switches = root.add<SoundSwitches>();
  switches.musicFace = music.object().get<platform::Image>();
  switches.musicCaption = caption_of(music);
  switches.soundFace = sound.object().get<platform::Image>();
  switches.soundCaption = caption_of(sound);
  label(card, "Hint", 0.0F, -560.0F, "Esc pauses \xC2\xB7 Enter resumes", 40.0F, {1.0F, 1.0F, 1.0F, 0.7F});
  return root;
}

platform::Object& add_panel_block(platform::Object& overlays) {
  return panel(overlays, "PanelBlock", "ui/panel", false, kDim);
}

// Opaque: nothing of the run being left shows through while the new one is dealt.
platform::Object& add_loading_cover(platform::Object& overlays) {
  platform::Object& cover = place(overlays, "LoadingUI", 0.0F, 0.0F);
  image(cover, "ui/table", kScreenWidth, kScreenHeight);
  cover.set_active(false);
  platform::Object& spinner = place(cover, "Spinner", 0.0F, 180.0F);
  area(spinner, 260.0F, 370.0F);
  card_mesh(spinner, "card", "card/back");
  spinner.add<rotator>().speed = -90.0F;
  label(cover, "Text", 0.0F, -140.0F, "Dealing a new run...", 70.0F, kGold);
  return cover;
}

}  // namespace scenes
