/*
 * Moves the sign-in on by one step per frame, judging by what the scene shows. on_frame picks the
 * step from the active scene: in_loading_scene while loading lasts, arrived when the menu follows
 * it. The loading step closes popups first, then answers the name panel, and turns to the retry
 * control when no panel is shown. Nothing waits inside a call, so progress is kept in flags
 * between frames, and once give_up sets failed_, on_frame does nothing more.
 */
#include "headless_sign_in.hpp"

#include <random>

#include "online/preference_keys.hpp"
#include "platform/object.hpp"
#include "platform/preferences.hpp"
#include "platform/scenes.hpp"
#include "platform/services.hpp"
#include "platform/widgets.hpp"
#include "scenes/loading_scene.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/network_popup.hpp"

namespace nextcard_app {
namespace {

constexpr int kRetries = 3;
// Counts backend refusals across visits, as names_tried_ is not reset on entering the scene. With
// 5, the first four refusals each bring a new default name and the fifth gives up.
constexpr int kDefaultNames = 5;

platform::Object* find(std::string_view name) { return platform::objects().find(name); }

bool shown(const platform::Object* object) { return object != nullptr && object->active_in_hierarchy(); }

platform::Button* pressable(platform::Object* object) {
  if (!shown(object)) return nullptr;
  auto* button = object->get<platform::Button>();
  return button != nullptr && button->interactable ? button : nullptr;
}

// Random digits, not the device's identifier: a display name is public.
std::string default_name() {
  std::random_device seed;
  // Adding 0 to 8999 to 1000 gives 1000 to 9999, so the name is always ten characters long.
  return "Player" + std::to_string(1000 + std::uniform_int_distribution<int>(0, 8999)(seed));
}

}  // namespace

// chosen_name_ reads name_ after the move, which relies on name_ being declared first, and before
// a default fills an empty name.
HeadlessSignIn::HeadlessSignIn(std::string name, std::FILE* out)
    : name_(std::move(name)), chosen_name_(!name_.empty()), out_(out) {
  if (!chosen_name_) name_ = default_name();
}

void HeadlessSignIn::say(const std::string& line) {
  if (out_ == nullptr) return;
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void HeadlessSignIn::give_up(const std::string& why) {
  say("loading: " + why);
  failed_ = true;
}

void HeadlessSignIn::on_frame() {
  if (failed_) return;
  const int scene = platform::scenes().active_index();
  if (scene == scenes::kLoadingScene) {
    if (last_scene_ != scenes::kLoadingScene) {
      announced_ = false;
      first_run_ = false;
      confirmed_ = false;
      retries_ = 0;
    }
    in_loading_scene();
  } else if (scene == scenes::kMenuScene && last_scene_ == scenes::kLoadingScene && !announced_) {
    arrived();
  }
  // Stored last, as both comparisons above need the scene of the frame before.
  last_scene_ = scene;
}

// The text returned is that of the last shown popup with a label; empty means none was found. A
// popup whose close button cannot be pressed still gives its text, so it is reported again while
// it stays open.
std::string HeadlessSignIn::close_popups() {
  std::string newest;
  platform::Object* messager = find(scenes::kNetworkMessagerObject);
  if (messager == nullptr) return newest;
  for (platform::Object* popup : messager->children()) {
    if (!shown(popup)) continue;
    if (const auto* text = popup->find_in_children<platform::Label>()) newest = text->text;
    platform::Object* card = popup->child("Card");
    if (platform::Button* close =
            pressable(card != nullptr ? card->child(scenes::kPopupCloseObject) : nullptr))
      close->press();
  }
  return newest;
}

void HeadlessSignIn::in_loading_scene() {
  const std::string problem = close_popups();
  if (!problem.empty()) say("loading: problem shown: " + problem);

  platform::Object* panel = find(scenes::loading_objects::kDisplayNamePanel);
  if (shown(panel)) {
    first_run_ = true;
    if (confirmed_) {
      // The panel came back: the backend refused the name.
      confirmed_ = false;
      if (chosen_name_ || ++names_tried_ >= kDefaultNames)
        return give_up("the name " + name_ + " was refused");
      name_ = default_name();
    }
    name_player();
    return;
  }
  if (platform::Button* retry = pressable(find(scenes::loading_objects::kRetry))) {
    const platform::Object* status = find(scenes::loading_objects::kStatus);
    const auto* text = status != nullptr ? status->get<platform::Label>() : nullptr;
    const std::string why = text != nullptr ? text->text : std::string("failed");
    // Tested before counting: the control is pressed at 0, 1 and 2 and 3 gives up, for three
    // presses in one visit.
    if (retries_ >= kRetries)
      return give_up(why + "; gave up after " + std::to_string(kRetries) + " retries");
    ++retries_;
    say("loading: " + why + "; trying again");
    retry->press();
  }
}

void HeadlessSignIn::name_player() {
  platform::Object* field = find(scenes::loading_objects::kNameField);
  auto* input = field != nullptr ? field->get<platform::TextInput>() : nullptr;
  platform::Button* confirm = pressable(find(scenes::loading_objects::kConfirm));
  // No state has changed here, so a field or button that is not ready is tried again on the next
  // frame.
  if (input == nullptr || confirm == nullptr) return;
  say("loading: first run, choosing the name " + name_);
  input->set_text(name_);
  confirm->press();
  // Looked at right after the press: a hidden panel means the name passed the local rules and the
  // backend has yet to answer.
  if (!shown(find(scenes::loading_objects::kDisplayNamePanel))) {
    confirmed_ = true;
    return;
  }
  // Still asked for a name: the rules refused it here, before anything was sent.
  const platform::Object* error = find(scenes::loading_objects::kErrorText);
  const auto* text = error != nullptr ? error->get<platform::Label>() : nullptr;
  std::string why = text != nullptr ? text->text : std::string();
  // A popup's message takes the place of the panel's own error text.
  if (const std::string popup = close_popups(); !popup.empty()) why = popup;
  give_up("the name " + name_ + " was refused: " + why);
}

void HeadlessSignIn::arrived() {
  announced_ = true;
  const platform::Preferences& prefs = platform::preferences();
  const std::string country = prefs.get_string(online::keys::kCountry);
  say(std::string("loading: ") + (first_run_ ? "first run" : "returning player") + ", name " +
      prefs.get_string(online::keys::kUsername) + ", country " + (country.empty() ? "none" : country) +
      ", scores: best total " + std::to_string(prefs.get_int(online::keys::kHighScore)) + ", top three " +
      std::to_string(prefs.get_int(online::keys::kHighScore1)) + " " +
      std::to_string(prefs.get_int(online::keys::kHighScore2)) + " " +
      std::to_string(prefs.get_int(online::keys::kHighScore3)));
}

}  // namespace nextcard_app
