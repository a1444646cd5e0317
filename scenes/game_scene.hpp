// The game scene (build index 3): the deck and its card template, the archive row, the answer
// buttons, the score with its effects and table, the game menu with the joker panel, the pause
// and defeat panels, and the scene's sounds. The only place that knows which control calls what.
#pragma once

#include <string_view>

#include "platform/math.hpp"

namespace engine {
class SceneBuilder;
}

namespace scenes {

inline constexpr int kGameScene = 3;

// Where cards are dealt and judged: the middle of the table, a little above the centre.
inline constexpr platform::Vec3 kDeckPlace{0.0F, 250.0F, 0.0F};

void build_game_scene(engine::SceneBuilder& scene);

// Names of objects that tests, the headless player and the window look up.
namespace game_objects {
inline constexpr std::string_view kDeck = "Deck";
inline constexpr std::string_view kCard = "Card";
// The archive's large face: the card the next answer is judged against.
inline constexpr std::string_view kCurrentCard = "CurrentCard";
inline constexpr std::string_view kScore = "Score";
inline constexpr std::string_view kButtons = "AnswerButtons";
inline constexpr std::string_view kJokerPanel = "JokerPanel";
inline constexpr std::string_view kDefeatPanel = "DefeatPanel";
inline constexpr std::string_view kPausePanel = "PausePanel";
inline constexpr std::string_view kGameMenu = "GameMenu";
}  // namespace game_objects

}  // namespace scenes
