/*
 * Builds the start-up scene's objects and wires its controls to two online components. Both
 * components go on one root object first; the panel builders then store widget pointers in them
 * and capture them by reference in the button callbacks, so the components must exist before the
 * panels and outlive every press. The retry control and the name panel are built hidden, which
 * leaves the logo and the loading panel on show. Objects added later lie over earlier ones, from
 * the table picture up to the popups.
 */
#include "scenes/loading_scene.hpp"

#include <string>

#include "cardtable/rotator.hpp"
#include "engine/scene_loader.hpp"
#include "online/loading_screen.hpp"
#include "online/loading_screen_ui_handler.hpp"
#include "online/network_status.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "scenes/layout.hpp"
#include "scenes/network_popup.hpp"
#include "scenes/scene_sounds.hpp"

namespace scenes {
namespace {

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
constexpr platform::Color kSoft{1.0F, 1.0F, 1.0F, 0.8F};
constexpr platform::Color kWarning{1.0F, 0.55F, 0.45F, 1.0F};

// Three cards fanned over a slowly turning glow, under the game's name.
void add_logo(platform::Object& canvas) {
  platform::Object& logo = place(canvas, "Logo", 0.0F, 520.0F);
  platform::Object& glow = place(logo, "Glow", 0.0F, 0.0F);
  image(glow, "ui/glow", 1000.0F, 1000.0F);
  glow.add<rotator>().speed = 10.0F;
  struct Fanned {
    const char* face;
    float x;
    float y;
    float degrees;
  };
  // The cards are 330 wide with centres 190 apart, so each side card runs about 140 under the
  // middle one; the upright king comes last to lie over both.
  for (const Fanned& card :
       {Fanned{"card/QD", -190.0F, -30.0F, 14.0F}, Fanned{"card/AS", 190.0F, -30.0F, -14.0F},
        Fanned{"card/KH", 0.0F, 10.0F, 0.0F}}) {
    // The face is part of the name, as in "Fancard/QD", which keeps the three siblings distinct.
    platform::Object& object = place(logo, std::string("Fan") + card.face, card.x, card.y);
    object.set_local_rotation(card.degrees);
    area(object, 330.0F, 470.0F);
    card_mesh(object, "card", card.face);
  }
  label(canvas, "Title", 0.0F, 990.0F, "nextcard", 140.0F, kGold);
  label(canvas, "Tagline", 0.0F, 880.0F, "Higher or lower? Call the next card.", 46.0F, kSoft);
}

void add_loading_panel(platform::Object& canvas, loadingscreen& screen) {
  platform::Object& panel = place(canvas, std::string(loading_objects::kLoadingPanel), 0.0F, -330.0F);
  // A card back turning on the spot while the login runs.
  platform::Object& spinner = place(panel, "Spinner", 0.0F, 60.0F);
  area(spinner, 190.0F, 270.0F);
  card_mesh(spinner, "card", "card/back");
  spinner.add<rotator>().speed = -160.0F;
  screen.statusText = &label(panel, std::string(loading_objects::kStatus), 0.0F, -180.0F, "", 56.0F);
  platform::Button& retry = button(
      panel, std::string(loading_objects::kRetry), 0.0F, -420.0F, 560.0F, 180.0F, "Try again",
      [&screen] { screen.tryLogin(); }, "ui/button/green");
  // Hidden through its object, which is also what the screen receives, so the whole control can be
  // shown or hidden at once.
  retry.object().set_active(false);
  screen.retryControl = &retry.object();
  screen.loadingPanel = &panel;
}

void add_display_name_panel(platform::Object& canvas, loadingscreen& screen, LoadingScreenUIHandler& ui) {
  platform::Object& panel = place(canvas, std::string(loading_objects::kDisplayNamePanel), 0.0F, -420.0F);
  image(panel, "ui/panel", 960.0F, 1000.0F);
  label(panel, "Title", 0.0F, 395.0F, "Choose your name", 68.0F, kGold);
  // Narrow enough to break into two even lines at every window size, rather than leave the
  // last few characters alone on a second line where the font's metrics differ.
  narrow(
      label(panel, "Hint", 0.0F, 280.0F, "At least 4 characters, without blanks, '-' or '_'", 42.0F, kSoft),
      640.0F);

  // The field's own callback and the Confirm button run the same check, so both ways of entering a
  // name get the same treatment.
  ui.registerUsernameGoogle = &name_field(panel, std::string(loading_objects::kNameField), 0.0F, 110.0F,
                                          [&ui] { ui.IsUsernameValid(); });

  platform::Label& error =
      label(panel, std::string(loading_objects::kErrorText), 0.0F, -60.0F, "", 40.0F, kWarning);
  narrow(error, 880.0F);
  ui.errorText = &error;

  button(
      panel, std::string(loading_objects::kConfirm), 0.0F, -300.0F, 560.0F, 180.0F, "Confirm",
      [&ui] { ui.IsUsernameValid(); }, "ui/button/green");
  panel.set_active(false);
  screen.displayNamePanel = &panel;
}

}  // namespace

void build_loading_scene(engine::SceneBuilder& scene) {
  add_audio_manager(scene.add_object("AudioManager"), {"button"});
  // Made once: it lives across loads, and the loading scene comes back after every log-out.
  if (platform::objects().find(loading_objects::kNetworkStatus) == nullptr)
    scene.add_object(std::string(loading_objects::kNetworkStatus)).add<NetworkStatus>();

  platform::Object& canvas = scene.add_object("Canvas");
  image(canvas, "ui/table", kScreenWidth, kScreenHeight);
  add_logo(canvas);

  // A top-level object apart from the canvas: hiding either panel leaves both components active.
  platform::Object& root = scene.add_object(std::string(loading_objects::kLoadingScreen));
  auto& screen = root.add<loadingscreen>();
  auto& ui = root.add<LoadingScreenUIHandler>();
  add_loading_panel(canvas, screen);
  // Added after the loading panel because they overlap: this one spans y 80 down to -920, across
  // the spinner at -270, the status line at -510 and the retry control at -750.
  add_display_name_panel(canvas, screen, ui);

  // Last, so its popups lie over everything else.
  add_network_messager(scene);
}

}  // namespace scenes
