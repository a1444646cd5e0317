/*
 * Runs the account forms: a submit handler copies the text of its fields, checks it and calls the
 * event broker only once the checks pass. The checks write their refusals into one shared error
 * label. Switching forms activates one panel and deactivates the other. Widgets that are not set
 * are tolerated: a missing field reads as empty text, a missing panel or label is skipped.
 */
#include "menus/authentication_ui_handler.hpp"

#include "events/event_broker.hpp"
#include "online/display_name_rule.hpp"
#include "platform/device.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/mail_address.hpp"
#include "platform/services.hpp"

namespace {

// Counted in UTF-16 units, not bytes or visible characters: an emoji outside the basic plane
// counts as 2, so three of them are enough.
constexpr std::size_t kMinPasswordUnits = 6;

std::string TextOf(const platform::TextInput* field) {
  return field != nullptr ? field->text : std::string();
}

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

void SetActive(platform::Object* object, bool active) {
  if (object != nullptr) object->set_active(active);
}

}  // namespace

void AuthenticationUIHandler::on_created() { EventBroker::CallPlaySound("main"); }

void AuthenticationUIHandler::on_update() {
  if (platform::input().back_key()) SetActive(quitPanel, true);
}

void AuthenticationUIHandler::ShowError(std::string_view text) {
  if (errorText != nullptr) errorText->text = std::string(text);
}

void AuthenticationUIHandler::ButtonSound() { EventBroker::CallPlaySound("button"); }

void AuthenticationUIHandler::Quit() { platform::device().quit(); }

void AuthenticationUIHandler::StartRegisterMenu() {
  EventBroker::CallPlaySound("button");
  SetActive(loginPanel, false);
  SetActive(registerPanel, true);
}

void AuthenticationUIHandler::StartLoginMenu() {
  EventBroker::CallPlaySound("button");
  SetActive(loginPanel, true);
  SetActive(registerPanel, false);
}

// The address is checked first, so a malformed one shows its message even when the password is too
// short as well.
void AuthenticationUIHandler::LoginButtonClick() {
  EventBroker::CallPlaySound("button");
  const std::string email = TextOf(loginEmail);
  const std::string password = TextOf(loginPassword);
  // A password that is too short is refused without a message.
  if (IsValidEmail(email) && platform::utf16_length(password) >= kMinPasswordUnits)
    EventBroker::CallLoginDataSend(email, password);
}

void AuthenticationUIHandler::RegisterButtonClick() {
  EventBroker::CallPlaySound("button");
  const std::string username = TextOf(registerUsername);
  const std::string password = TextOf(registerPassword);
  const std::string email = TextOf(registerEmail);
  // The user name is checked only after the address has passed, so one click shows at most one
  // message.
  if (IsValidEmail(email) && IsUsernameValid(username))
    EventBroker::CallRegisterDataSend(email, username, password);
}

void AuthenticationUIHandler::GoogleButtonClicked() { EventBroker::CallSignInGoogle(); }

void AuthenticationUIHandler::IsUsernameValidGoogle() {
  EventBroker::CallPlaySound("button");
  const std::string name = TextOf(registerUsernameGoogle);
  // Both refusals return from within the switch, so the name is logged and handed on only after it
  // was accepted.
  switch (online::CheckDisplayName(name)) {
    case online::DisplayNameCheck::InvalidCharacters:
      return ShowError(kAccountInvalidCharactersText);
    case online::DisplayNameCheck::TooShort:
      return ShowError(kAccountNameTooShortText);
    case online::DisplayNameCheck::Accepted:
      break;
  }
  platform::log().info("new username recived in Ui Handler  " + name);
  EventBroker::CallUsernameOK(name);
}

bool AuthenticationUIHandler::IsValidEmail(const std::string& email) {
  // Trimmed first, so that a blank behind the address cannot hide a final dot. The dot is refused
  // here whatever the parser would say to it.
  const std::string_view trimmed = Trimmed(email);
  if (!trimmed.empty() && trimmed.back() == '.') {
    ShowError(kInvalidEmailText);
    return false;
  }
  // The parser gets the text as typed, while the comparison below uses the trimmed text, so blanks
  // around a plain address do not count as a difference. A mismatch there returns false without a
  // message.
  const std::optional<platform::MailAddress> parsed = platform::parse_mailbox(email);
  if (!parsed) {
    ShowError(kInvalidEmailText);
    return false;
  }
  // A display name, a comment or angle brackets make the address differ from what was typed.
  return parsed->address == trimmed;
}

bool AuthenticationUIHandler::IsUsernameValid(const std::string& username) {
  switch (online::CheckDisplayName(username)) {
    case online::DisplayNameCheck::InvalidCharacters:
      ShowError(kAccountInvalidCharactersText);
      return false;
    case online::DisplayNameCheck::TooShort:
      ShowError(kAccountNameTooShortText);
      return false;
    case online::DisplayNameCheck::Accepted:
      return true;
  }
  // Reached only by a value outside the three named cases, which counts as refused.
  return false;
}
