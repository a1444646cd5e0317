// The modes of play and the texts that travel on the broker: mode keys (ChangeGameMode) and
// answer strings (PlayerMadeChoice).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The values of CardDeck::GameMode and PlayButtons::Buttons, which share them.
enum class GameMode : std::int32_t {
  NONE = 0,
  HigherLower = 1,
  RedBlack = 2,
  Prime = 3,
  EvenOdd = 4,
  clubs = 5,
  spades = 6,
  hearts = 7,
  diamonds = 8,
};
using ButtonSet = GameMode;

// Answers given in a mode other than higher-or-lower before play returns to higher-or-lower.
inline constexpr std::int32_t kSpecialModeAnswers = 3;

namespace mode_keys {
inline constexpr std::string_view kHigherLower = "higherlower";
inline constexpr std::string_view kRedBlack = "redblack";
inline constexpr std::string_view kPrime = "prime";
inline constexpr std::string_view kEvenOdd = "evenodd";
inline constexpr std::string_view kClubs = "clubs";
inline constexpr std::string_view kSpades = "spades";
inline constexpr std::string_view kHearts = "hearts";
inline constexpr std::string_view kDiamonds = "diamonds";
}  // namespace mode_keys

namespace answers {
inline constexpr std::string_view kHigher = "higher";
inline constexpr std::string_view kLower = "lower";
inline constexpr std::string_view kRed = "red";
inline constexpr std::string_view kBlack = "black";
inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";
inline constexpr std::string_view kEven = "even";
inline constexpr std::string_view kOdd = "odd";
}  // namespace answers

// The mode a key selects, matched exactly and case-sensitively; nullopt for any other text.
std::optional<GameMode> ModeFromKey(std::string_view key);
// The key of a mode; empty for NONE.
std::string_view KeyOfMode(GameMode mode);
