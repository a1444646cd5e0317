// The game's sounds, synthesised by our own code at start-up: clicks, a card swish, chimes,
// a buzz, a sparkle and two short looping music tracks. The mixer loads them by clip name;
// the tests check their shape.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace frontend {

inline constexpr int kSampleRate = 44100;

// Clip names with a synthesised sound: "button", "draw", "right", "wrong", "Effect1", and the
// music "game" and "main" (made to loop without a click at the seam).
const std::vector<std::string_view>& synthesized_names();

// Mono samples in [-1, 1] at kSampleRate; empty for a name without a sound.
std::vector<float> synthesize(std::string_view name);

// A 16-bit mono PCM WAV file of the samples, as the mixer's loader reads it.
std::vector<std::uint8_t> wav_bytes(const std::vector<float>& samples, int sample_rate = kSampleRate);

}  // namespace frontend
