// The problem popups every scene that raises NetProblemMessage carries: a top-level
// NetworkMessager object whose template is a dimmed, tap-blocking card with the message and a
// close control. A tap on the OK button or anywhere on the dimmed screen closes that popup only.
#pragma once

#include <string_view>

namespace engine {
class SceneBuilder;
}

namespace scenes {

// Drawn over every other object of its scene.
inline constexpr std::string_view kNetworkMessagerObject = "NetworkMessager";
inline constexpr std::string_view kPopupObject = "NetProblem";
inline constexpr std::string_view kPopupCloseObject = "ClosePopup";

void add_network_messager(engine::SceneBuilder& scene);

}  // namespace scenes
