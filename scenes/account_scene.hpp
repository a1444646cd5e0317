// The account scene (build index 1): the login form, the registration form, the sign-in with an
// outside account and its display-name entry, the message line, the quit confirmation and the
// scene's sounds. No other scene opens it; the program's --scene account flag does. The only
// place that knows which control calls what.
#pragma once

#include <string_view>

namespace engine {
class SceneBuilder;
}

namespace scenes {

inline constexpr int kAccountScene = 1;

void build_account_scene(engine::SceneBuilder& scene);

// Names of objects that tests and the window look up.
namespace account_objects {
inline constexpr std::string_view kForms = "AccountForms";
inline constexpr std::string_view kLoginPanel = "LoginPanel";
inline constexpr std::string_view kLoginEmail = "LoginEmail";
inline constexpr std::string_view kLoginPassword = "LoginPassword";
inline constexpr std::string_view kLoginButton = "LoginButton";
inline constexpr std::string_view kToRegister = "ToRegister";
inline constexpr std::string_view kRegisterPanel = "RegisterPanel";
inline constexpr std::string_view kRegisterEmail = "RegisterEmail";
inline constexpr std::string_view kRegisterUsername = "RegisterUsername";
inline constexpr std::string_view kRegisterPassword = "RegisterPassword";
inline constexpr std::string_view kRegisterButton = "RegisterButton";
inline constexpr std::string_view kToLogin = "ToLogin";
inline constexpr std::string_view kOutsideSignIn = "OutsideSignIn";
inline constexpr std::string_view kOutsideName = "OutsideName";
inline constexpr std::string_view kOutsideNameConfirm = "OutsideNameConfirm";
inline constexpr std::string_view kErrorText = "AccountErrorText";
inline constexpr std::string_view kQuitPanel = "AccountQuitPanel";
inline constexpr std::string_view kQuitButton = "AccountQuit";
inline constexpr std::string_view kStayButton = "AccountStay";
}  // namespace account_objects

}  // namespace scenes
