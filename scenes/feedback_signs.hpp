// The signs over the table that answer each outcome (see PlayFeedback): built once with the
// scene, each shown by its own clip and hidden at rest.
#pragma once

#include "platform/object.hpp"
#include "scenes/play_feedback.hpp"

namespace scenes {

// Adds the signs under `overlays` and the component that plays them; the caller sets its score,
// deck, mode line, score text and defeat panel parts.
PlayFeedback& add_feedback_signs(platform::Object& overlays);

}  // namespace scenes
