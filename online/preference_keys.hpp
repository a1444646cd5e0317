// Every key of the device's preference store that the game reads or writes, in one place.
// Used by the online, card table, menu and audio components; log-out deletes them all at once.
#pragma once

#include <string_view>

namespace online::keys {

// Texts.
inline constexpr std::string_view kPlayFabId = "PlayFabId";
inline constexpr std::string_view kUsername = "Username";
inline constexpr std::string_view kDisplayName = "DisplayName";
inline constexpr std::string_view kCountry = "Country";
inline constexpr std::string_view kCountryCode = "CountryCode";

// Integers.
inline constexpr std::string_view kHighScore = "HighScore";
inline constexpr std::string_view kHighScore1 = "HighScore1";
inline constexpr std::string_view kHighScore2 = "HighScore2";
inline constexpr std::string_view kHighScore3 = "HighScore3";
inline constexpr std::string_view kNewHighScore = "NewHighScore";
inline constexpr std::string_view kMusicOff = "MusicOff";
inline constexpr std::string_view kSfxOff = "SfxOff";

}  // namespace online::keys
