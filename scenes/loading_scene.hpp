// The loading scene (build index 0), first at every start and again after log-out: the logo,
// the loading panel with its spinning card, status line and retry control, the display-name
// panel of a first run, the scene's sound, the problem popups, and the one network-status
// object of the program. The only place that knows which control calls what.
#pragma once

#include <string_view>

namespace engine {
class SceneBuilder;
}

namespace scenes {

inline constexpr int kLoadingScene = 0;

void build_loading_scene(engine::SceneBuilder& scene);

// Names of objects that tests, the headless player and the window look up.
namespace loading_objects {
inline constexpr std::string_view kLoadingScreen = "LoadingScreen";
inline constexpr std::string_view kLoadingPanel = "LoadingPanel";
inline constexpr std::string_view kStatus = "Status";
inline constexpr std::string_view kRetry = "RetryLogin";
inline constexpr std::string_view kDisplayNamePanel = "DisplayNamePanel";
inline constexpr std::string_view kNameField = "NameField";
inline constexpr std::string_view kConfirm = "ConfirmName";
inline constexpr std::string_view kErrorText = "ErrorText";
inline constexpr std::string_view kNetworkStatus = "NetworkStatus";
}  // namespace loading_objects

}  // namespace scenes
