// The names of the player statistics the game posts and reads back. The fifth statistic, the
// country one, has no fixed name: it is named after the player's country.
// Used by score posting, login and player setup, and the leaderboards.
#pragma once

#include <array>
#include <string_view>

namespace online::stats {

// The global leaderboard is the board of this statistic.
inline constexpr std::string_view kHighScore = "HighScore";
// The three entries of the local top-three table, kept online so a new device gets them back.
inline constexpr std::string_view kHighScore1 = "HighScore1";
inline constexpr std::string_view kHighScore2 = "HighScore2";
inline constexpr std::string_view kHighScore3 = "HighScore3";

inline constexpr std::array<std::string_view, 4> kFixedNames = {kHighScore, kHighScore1, kHighScore2,
                                                                kHighScore3};

}  // namespace online::stats

namespace online {

// Reading statistics back: every statistic that is none of the four fixed names is the country
// statistic, and its name is the country name.
bool IsCountryStatistic(std::string_view name);

}  // namespace online
