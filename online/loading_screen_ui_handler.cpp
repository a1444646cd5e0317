/*
 * Sorts a typed name into one of three exits: a text on the panel for invalid characters, a popup
 * through NetProblemMessage for a name that is too short, and UsernameOK for an accepted one. Both
 * refusals return early, so a refused name never reaches the registration.
 */
#include "online/loading_screen_ui_handler.hpp"

#include <string>

#include "events/event_broker.hpp"
#include "online/display_name_rule.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

void LoadingScreenUIHandler::IsUsernameValid() {
  EventBroker::CallPlaySound("button");
  // A missing input field counts as an empty name, so the name rule still decides the outcome.
  const std::string name = registerUsernameGoogle != nullptr ? registerUsernameGoogle->text : std::string();
  switch (online::CheckDisplayName(name)) {
    case online::DisplayNameCheck::InvalidCharacters:
      if (errorText != nullptr) errorText->text = std::string(kLoadingInvalidCharactersText);
      return;
    case online::DisplayNameCheck::TooShort:
      EventBroker::CallNetProblemMessage(std::string(kLoadingNameTooShortText));
      return;
    case online::DisplayNameCheck::Accepted:
      break;
  }
  // A message from an earlier try must not stand beside a name that passed.
  if (errorText != nullptr) errorText->text.clear();
  platform::log().info("new username recived in Ui Handler  " + name);
  EventBroker::CallUsernameOK(name);
}
