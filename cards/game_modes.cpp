/*
 * Translates between mode keys and GameMode values by scanning one shared table, so both
 * directions agree.
 */
#include "cards/game_modes.hpp"

#include <array>
#include <utility>

namespace {

// A new mode needs a pair here and a larger array size. NONE has no pair, so KeyOfMode falls
// through to empty text.
constexpr std::array<std::pair<std::string_view, GameMode>, 8> kModeKeys{{
    {mode_keys::kHigherLower, GameMode::HigherLower},
    {mode_keys::kRedBlack, GameMode::RedBlack},
    {mode_keys::kPrime, GameMode::Prime},
    {mode_keys::kEvenOdd, GameMode::EvenOdd},
    {mode_keys::kClubs, GameMode::clubs},
    {mode_keys::kSpades, GameMode::spades},
    {mode_keys::kHearts, GameMode::hearts},
    {mode_keys::kDiamonds, GameMode::diamonds},
}};

}  // namespace

std::optional<GameMode> ModeFromKey(std::string_view key) {
  for (const auto& [name, mode] : kModeKeys) {
    if (name == key) return mode;
  }
  return std::nullopt;
}

std::string_view KeyOfMode(GameMode mode) {
  for (const auto& [name, entry] : kModeKeys) {
    if (entry == mode) return name;
  }
  return {};
}
