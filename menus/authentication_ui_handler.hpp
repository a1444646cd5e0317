// The account scene's forms: switches between logging in and registering, checks the e-mail
// address, the user name and the password, and hands each accepted form on through the broker
// (LoginDataSend, RegisterDataSend, SignInGoogle, UsernameOK). It sends nothing itself.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

inline constexpr std::string_view kInvalidEmailText = "Invalid Email format";
inline constexpr std::string_view kAccountInvalidCharactersText =
    "Username contains Invalid characters like '_' or empty space";
inline constexpr std::string_view kAccountNameTooShortText = "Username must be at least 4 letters";

class AuthenticationUIHandler : public platform::Component {
 public:
  platform::Label* errorText = nullptr;
  platform::TextInput* loginEmail = nullptr;
  platform::TextInput* loginPassword = nullptr;
  platform::TextInput* registerEmail = nullptr;
  platform::TextInput* registerUsername = nullptr;
  platform::TextInput* registerPassword = nullptr;
  platform::Object* registerPanel = nullptr;
  platform::Object* loginPanel = nullptr;
  platform::Object* quitPanel = nullptr;
  platform::TextInput* registerUsernameGoogle = nullptr;

  void on_created() override;
  void on_update() override;

  // Bound to controls.
  void ButtonSound();
  void Quit();
  void StartRegisterMenu();
  void StartLoginMenu();
  void LoginButtonClick();
  void RegisterButtonClick();
  void GoogleButtonClicked();
  void IsUsernameValidGoogle();

  bool IsValidEmail(const std::string& email);
  bool IsUsernameValid(const std::string& username);

 private:
  void ShowError(std::string_view text);
};
