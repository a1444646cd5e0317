// The celebration captions by index ("caption/<i>"): the big lines praise the score, the small
// lines say how far up the leaderboard it went. The procedural art draws them.
#pragma once

#include <array>
#include <string_view>

namespace frontend {

// Indices 0 to 5 are the small lines, 6 to 13 the big ones, as the score's goals pair them.
inline constexpr std::array<std::string_view, 14> kCaptions{
    "PASSED 2 IN YOUR COUNTRY",   // 0
    "PASSED 2 IN THE WORLD",      // 1
    "PASSED 5 IN YOUR COUNTRY",   // 2
    "PASSED 5 IN THE WORLD",      // 3
    "PASSED 10 IN YOUR COUNTRY",  // 4
    "PASSED 10 IN THE WORLD",     // 5
    "AMAZING!",                   // 6
    "AWESOME!",                   // 7
    "TOP IN COUNTRY!",            // 8
    "FANTASTIC!",                 // 9
    "TOP IN THE WORLD!",          // 10
    "GOOD!",                      // 11
    "GREAT!",                     // 12
    "NOT BAD!",                   // 13
};

inline constexpr bool is_small_caption(int index) { return index >= 0 && index <= 5; }

}  // namespace frontend
