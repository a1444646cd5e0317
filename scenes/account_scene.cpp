/*
 * Builds the account scene's object tree and ties its controls to one AuthenticationUIHandler. The
 * handler is created first, because each panel function stores pointers to its fields and panels
 * in it and captures it by reference in the button and submit bindings. From then on control runs
 * one way: a press or a confirmed text calls a handler method, and the handler finds the typed
 * text through the stored pointers. Both forms are built up front, with the registration form
 * inactive. The handler and the controls must therefore stay alive together, as they do while they
 * belong to the same scene.
 */
#include "scenes/account_scene.hpp"

#include <string>

#include "engine/scene_loader.hpp"
#include "menus/authentication_ui_handler.hpp"
#include "online/display_name_rule.hpp"
#include "scenes/layout.hpp"
#include "scenes/scene_sounds.hpp"

namespace scenes {
namespace {

namespace names = account_objects;

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};
constexpr platform::Color kSoft{1.0F, 1.0F, 1.0F, 0.8F};
constexpr platform::Color kDim{0.0F, 0.0F, 0.0F, 0.6F};
constexpr platform::Color kWarning{1.0F, 0.55F, 0.45F, 1.0F};
// Long enough for any address a player types; the server keeps none of these forms.
constexpr std::size_t kFieldLimit = 254;

// Makes a captioned input and returns its component, which the new object owns; callers keep its
// address in the handler. The caption is a sibling of the field, not its child, so hiding the
// field's object alone would leave the caption standing. It sits 110 units above the field: the
// login e-mail at y 160 gets "LoginEmailCaption" at y 270.
platform::TextInput& field(platform::Object& parent, std::string_view name, float y, const char* caption,
                           const char* placeholder, bool password, std::size_t limit = kFieldLimit) {
  narrow(label(parent, std::string(name) + "Caption", 0.0F, y + 110.0F, caption, 38.0F, kSoft), 820.0F);
  platform::Object& object = place(parent, std::string(name), 0.0F, y);
  image(object, "ui/field", 820.0F, 140.0F);
  auto& input = object.add<platform::TextInput>();
  input.placeholder = placeholder;
  input.password = password;
  // Counted in 16-bit text units. The two name fields pass the display-name limit here; the e-mail
  // and password fields take the default of 254.
  input.character_limit = limit;
  return input;
}

void add_login_panel(platform::Object& canvas, AuthenticationUIHandler& forms) {
  platform::Object& panel = place(canvas, std::string(names::kLoginPanel), 0.0F, 230.0F);
  image(panel, "ui/panel", 960.0F, 1000.0F);
  label(panel, "Title", 0.0F, 390.0F, "Log in", 72.0F, kGold);
  forms.loginEmail = &field(panel, names::kLoginEmail, 160.0F, "E-mail", "you@example.com", false);
  forms.loginPassword =
      &field(panel, names::kLoginPassword, -110.0F, "Password", "6 characters or more", true);
  // Confirming the password does the same as pressing the login button, so both ways in share one
  // handler method. The e-mail field has no such binding.
  forms.loginPassword->on_submit.push_back([&forms](const std::string&) { forms.LoginButtonClick(); });
  button(
      panel, std::string(names::kLoginButton), 190.0F, -330.0F, 420.0F, 160.0F, "Log in",
      [&forms] { forms.LoginButtonClick(); }, "ui/button/green");
  button(
      panel, std::string(names::kToRegister), -230.0F, -330.0F, 380.0F, 160.0F, "Sign up",
      [&forms] { forms.StartRegisterMenu(); }, "ui/button/blue");
  forms.loginPanel = &panel;
}

void add_register_panel(platform::Object& canvas, AuthenticationUIHandler& forms) {
  platform::Object& panel = place(canvas, std::string(names::kRegisterPanel), 0.0F, 200.0F);
  image(panel, "ui/panel", 960.0F, 1160.0F);
  label(panel, "Title", 0.0F, 480.0F, "Sign up", 72.0F, kGold);
  forms.registerEmail = &field(panel, names::kRegisterEmail, 250.0F, "E-mail", "you@example.com", false);
  // The limit is the one the outside-account name uses too, so both ways of choosing a name stop
  // typing at the same length.
  forms.registerUsername = &field(panel, names::kRegisterUsername, 20.0F, "User name",
                                  "At least 4 characters", false, online::kMaxDisplayNameUnits);
  forms.registerPassword =
      &field(panel, names::kRegisterPassword, -210.0F, "Password", "Your password", true);
  button(
      panel, std::string(names::kRegisterButton), 190.0F, -440.0F, 420.0F, 150.0F, "Register",
      [&forms] { forms.RegisterButtonClick(); }, "ui/button/green");
  button(
      panel, std::string(names::kToLogin), -230.0F, -440.0F, 380.0F, 150.0F, "Have one",
      [&forms] { forms.StartLoginMenu(); }, "ui/button/blue");
  // The login form is the one left active at the start. The pointers stored above stay good while
  // the panel is inactive, since its objects still exist.
  panel.set_active(false);
  forms.registerPanel = &panel;
}

// This section hangs on the canvas and not on either form, so switching between login and
// registration does not hide it.
void add_outside_sign_in(platform::Object& canvas, AuthenticationUIHandler& forms) {
  platform::Object& section = place(canvas, "OutsideAccount", 0.0F, -650.0F);
  button(
      section, std::string(names::kOutsideSignIn), 0.0F, 170.0F, 820.0F, 150.0F, "Outside account sign-in",
      [&forms] { forms.GoogleButtonClicked(); }, "ui/button/blue");
  forms.registerUsernameGoogle = &field(section, names::kOutsideName, -90.0F, "Name for an outside account",
                                        "Your name", false, online::kMaxDisplayNameUnits);
  // Enter in the field and the button below lead to the same check of the name.
  forms.registerUsernameGoogle->on_submit.push_back(
      [&forms](const std::string&) { forms.IsUsernameValidGoogle(); });
  button(
      section, std::string(names::kOutsideNameConfirm), 0.0F, -270.0F, 520.0F, 140.0F, "Use this name",
      [&forms] { forms.IsUsernameValidGoogle(); }, "ui/button/green");
}

}  // namespace

void build_account_scene(engine::SceneBuilder& scene) {
  add_audio_manager(scene.add_object("AudioManager"), {"main", "button"});
  platform::Object& canvas = scene.add_object("Canvas");
  image(canvas, "ui/table", kScreenWidth, kScreenHeight);
  label(canvas, "Title", 0.0F, 1040.0F, "nextcard", 110.0F, kGold);
  label(canvas, "Tagline", 0.0F, 930.0F, "Your account", 50.0F, kSoft);

  // The handler sits on an object of its own, so deactivating a form or the quit panel does not
  // deactivate the handler with it.
  platform::Object& root = scene.add_object(std::string(names::kForms));
  auto& forms = root.add<AuthenticationUIHandler>();
  add_login_panel(canvas, forms);
  add_register_panel(canvas, forms);
  add_outside_sign_in(canvas, forms);
  platform::Label& error = label(canvas, std::string(names::kErrorText), 0.0F, 820.0F, "", 42.0F, kWarning);
  narrow(error, 900.0F);
  // One message line serves both forms: it is a child of the canvas and stays in place when the
  // panels change.
  forms.errorText = &error;

  platform::Object& overlays = scene.add_object("Overlays");
  platform::Object& quit = panel(overlays, std::string(names::kQuitPanel), "", false, kDim);
  quit.add<platform::Button>();  // takes the taps meant for the forms beneath
  platform::Object& card = place(quit, "Card", 0.0F, 0.0F);
  image(card, "ui/panel", 900.0F, 620.0F);
  label(card, "Title", 0.0F, 150.0F, "Leave the game?", 72.0F, kGold);
  button(
      card, std::string(names::kQuitButton), -210.0F, -140.0F, 360.0F, 170.0F, "Quit",
      [&forms] { forms.Quit(); }, "ui/button/red");
  // Staying is settled here and not by a single handler call: the sound is asked for, then the
  // panel is hidden. The captured `quit` refers to the scene's object, not to a local copy, so the
  // binding still works after this function has returned.
  button(
      card, std::string(names::kStayButton), 210.0F, -140.0F, 360.0F, 170.0F, "Stay",
      [&forms, &quit] {
        forms.ButtonSound();
        quit.set_active(false);
      },
      "ui/button/green");
  forms.quitPanel = &quit;
}

}  // namespace scenes
