// The loading scene's display-name panel: checks the typed name against the name rule and
// hands an accepted one to loadingscreen through UsernameOK.
#pragma once

#include <string_view>

#include "platform/component.hpp"
#include "platform/widgets.hpp"

inline constexpr std::string_view kLoadingInvalidCharactersText =
    "Username contains Invalid characters like '_' or empty space";
inline constexpr std::string_view kLoadingNameTooShortText = "Username is invalid";

class LoadingScreenUIHandler : public platform::Component {
 public:
  platform::TextInput* registerUsernameGoogle = nullptr;
  platform::Label* errorText = nullptr;

  // Bound to the panel's confirm control.
  void IsUsernameValid();
};
