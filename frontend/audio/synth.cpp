/*
 * Renders the sounds as float samples and packs them into WAV bytes. Tonal sounds are built by
 * add, which mixes one enveloped Voice at a time into a buffer already sized to the whole sound,
 * while the swish and the buzz are computed sample by sample. Music goes through tune, which turns
 * beat-based notes into voices. synthesize picks the generator by name and clamps the result, and
 * wav_bytes then encodes it for a loader. Nothing random or timed enters, so a name gives the same
 * samples on each call.
 */
#include "frontend/audio/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace frontend {
namespace {

constexpr float kTau = 2.0F * std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(kSampleRate);

// Truncates to whole samples: 0.5 s gives 22050.
std::size_t samples_for(float seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Equal temperament around note 69 at 440 Hz; 12 semitones double the frequency, so note 81 is 880
// Hz.
float midi_hz(int note) { return 440.0F * std::pow(2.0F, static_cast<float>(note - 69) / 12.0F); }

// A reproducible noise source.
class Noise {
 public:
  float next() {
    // A linear congruential step that relies on unsigned 32-bit wraparound.
    state_ = state_ * 1664525U + 1013904223U;
    // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 up to just under 2, so the
    // result lies in [-1, 1).
    return static_cast<float>(state_ >> 8U) / static_cast<float>(1U << 23U) - 1.0F;
  }

 private:
  std::uint32_t state_ = 0x1234567U;
};

// A plucked or struck note added into `out` at `start` seconds: attack, then exponential decay,
// then a short release so that it ends at exactly zero.
struct Voice {
  float hz = 440.0F;
  float start = 0.0F;
  float length = 0.3F;
  float gain = 0.5F;
  // Seconds to full level. It must stay above zero, because add divides by it and the first sample
  // has t = 0.
  float attack = 0.005F;
  float decay = 4.0F;  // per second
  // Partials: relative frequency and gain.
  std::vector<std::pair<float, float>> partials{{1.0F, 1.0F}};
};

// Sums into what is already there, so voices may overlap, and cuts off whatever would run past the
// end of the buffer. Partial gains are not normalised: a voice can peak above its own gain.
void add(std::vector<float>& out, const Voice& voice) {
  const std::size_t first = samples_for(voice.start);
  const std::size_t count = samples_for(voice.length);
  // Capped at 30 percent of the note so that short notes keep their body: a 0.05 s click releases
  // over 0.015 s, a 0.3 s note over the full 0.03 s.
  const float release = std::min(0.03F, voice.length * 0.3F);
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    float envelope = std::min(1.0F, t / voice.attack) * std::exp(-voice.decay * t);
    const float left = voice.length - t;
    if (left < release) envelope *= left / release;
    float value = 0.0F;
    for (const auto& [ratio, gain] : voice.partials) value += gain * std::sin(kTau * voice.hz * ratio * t);
    out[first + i] += voice.gain * envelope * value;
  }
}

std::vector<float> button() {
  std::vector<float> out(samples_for(0.06F), 0.0F);
  add(out, {.hz = 1800.0F,
            .start = 0.0F,
            .length = 0.05F,
            .gain = 0.45F,
            .attack = 0.001F,
            .decay = 90.0F,
            .partials = {{1.0F, 1.0F}, {2.7F, 0.3F}}});
  // An 8 ms noise burst, fading linearly to nothing, lies over the tone's attack.
  Noise noise;
  for (std::size_t i = 0; i < samples_for(0.008F); ++i) {
    out[i] += 0.25F * noise.next() * (1.0F - static_cast<float>(i) / static_cast<float>(samples_for(0.008F)));
  }
  return out;
}

// Noise through a resonant band-pass whose centre sweeps up: the sound of a card slid out.
std::vector<float> draw() {
  const float seconds = 0.36F;
  std::vector<float> out(samples_for(seconds), 0.0F);
  Noise noise;
  float low = 0.0F;
  float band = 0.0F;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float centre = 700.0F + 4200.0F * (t / seconds);
    // Tuning coefficient of a state-variable filter. It grows from about 0.10 at 700 Hz to about
    // 0.68 near 4900 Hz, and is recomputed per sample so that the sweep has no steps.
    const float f = 2.0F * std::sin(std::numbers::pi_v<float> * centre / kRate);
    const float q = 0.35F;
    // The order counts: high uses the previous low and band, then band takes the new high, and low
    // takes the new band. A smaller q damps less and rings more.
    const float high = noise.next() - low - q * band;
    band += f * high;
    low += f * band;
    const float envelope = std::min(1.0F, t / 0.04F) * std::pow(1.0F - t / seconds, 1.6F);
    out[i] = 0.55F * band * envelope;
  }
  return out;
}

std::vector<float> right() {
  std::vector<float> out(samples_for(0.6F), 0.0F);
  const std::vector<std::pair<float, float>> bell{{1.0F, 1.0F}, {2.0F, 0.35F}, {3.0F, 0.12F}};
  add(out,
      {.hz = midi_hz(76), .start = 0.0F, .length = 0.3F, .gain = 0.32F, .decay = 7.0F, .partials = bell});
  // Seven semitones above the first note, a fifth, and entering while that one still sounds. It
  // ends at 0.12 + 0.48 = 0.6 s, exactly the buffer's length.
  add(out,
      {.hz = midi_hz(83), .start = 0.12F, .length = 0.48F, .gain = 0.36F, .decay = 5.0F, .partials = bell});
  return out;
}

std::vector<float> wrong() {
  const float seconds = 0.5F;
  std::vector<float> out(samples_for(seconds), 0.0F);
  float smooth = 0.0F;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Two detuned square-ish tones beat against each other; a one-pole low-pass takes the edge.
    const float a = std::sin(kTau * 110.0F * t) > 0.0F ? 1.0F : -1.0F;
    const float b = std::sin(kTau * 116.5F * t) > 0.0F ? 1.0F : -1.0F;
    // Moves 8 percent of the way to the input each sample. The halved sum of the two tones is -1,
    // 0 or 1, so the filter also rounds those jumps.
    smooth += 0.08F * ((a + b) * 0.5F - smooth);
    const float envelope = std::min(1.0F, t / 0.01F) * std::min(1.0F, (seconds - t) / 0.08F);
    out[i] = 0.4F * smooth * envelope;
  }
  return out;
}

std::vector<float> effect() {
  std::vector<float> out(samples_for(1.1F), 0.0F);
  const std::array<int, 6> notes{84, 88, 91, 96, 100, 103};
  // Bell partials (one inharmonic) make it glitter.
  const std::vector<std::pair<float, float>> shimmer{{1.0F, 1.0F}, {2.76F, 0.25F}, {5.4F, 0.08F}};
  // Starts are 65 ms apart, so the sixth note enters at 0.325 s and ends at 0.925 s. The closing
  // note below runs from 0.4 s to the buffer's end at 1.1 s.
  for (std::size_t i = 0; i < notes.size(); ++i) {
    add(out, {.hz = midi_hz(notes[i]),
              .start = 0.065F * static_cast<float>(i),
              .length = 0.6F,
              .gain = 0.2F,
              .decay = 5.5F,
              .partials = shimmer});
  }
  add(out,
      {.hz = midi_hz(96), .start = 0.4F, .length = 0.7F, .gain = 0.18F, .decay = 4.0F, .partials = shimmer});
  return out;
}

struct Note {
  int midi;
  // Start, counted in beats from 0 at the beginning of the tune; beats is the length in the same
  // unit.
  float beat;
  float beats;
};

// A few bars of melody over a bass line, rendered to loop: every note ends before the seam.
std::vector<float> tune(float bpm, int bars, const std::vector<Note>& melody, const std::vector<Note>& bass) {
  const float beat = 60.0F / bpm;
  // Four beats to a bar: at 120 bpm a beat is 0.5 s, so 4 bars last 8 s.
  std::vector<float> out(samples_for(beat * 4.0F * static_cast<float>(bars)), 0.0F);
  const std::vector<std::pair<float, float>> soft{{1.0F, 1.0F}, {2.0F, 0.25F}, {3.0F, 0.1F}};
  const std::vector<std::pair<float, float>> round{{1.0F, 1.0F}, {2.0F, 0.5F}};
  for (const Note& note : melody) {
    add(out, {.hz = midi_hz(note.midi),
              .start = note.beat * beat,
              .length = note.beats * beat * 0.95F,
              .gain = 0.16F,
              .attack = 0.01F,
              .decay = 2.5F,
              .partials = soft});
  }
  for (const Note& note : bass) {
    add(out, {.hz = midi_hz(note.midi),
              .start = note.beat * beat,
              .length = note.beats * beat * 0.9F,
              .gain = 0.2F,
              .attack = 0.008F,
              .decay = 3.0F,
              .partials = round});
  }
  return out;
}

// Root and fifth on every beat under four chords, one bar each.
std::vector<Note> bass_line(const std::array<int, 4>& roots) {
  std::vector<Note> notes;
  for (int bar = 0; bar < 4; ++bar) {
    const int root = roots[static_cast<std::size_t>(bar)];
    for (int b = 0; b < 4; ++b) {
      // Even beats take the root, odd beats the fifth 7 semitones up: root 48 gives 48, 55, 48,
      // 55.
      notes.push_back({b % 2 == 0 ? root : root + 7, static_cast<float>(bar * 4 + b), 1.0F});
    }
  }
  return notes;
}

std::vector<float> game_music() {
  // C, A minor, F, G: bright and quick for play.
  const std::vector<Note> melody{
      {76, 0, 0.5F},  {79, 0.5F, 0.5F},  {84, 1, 0.5F},  {79, 1.5F, 0.5F},  {76, 2, 1},    {79, 3, 1},
      {81, 4, 0.5F},  {84, 4.5F, 0.5F},  {88, 5, 0.5F},  {84, 5.5F, 0.5F},  {81, 6, 1},    {84, 7, 1},
      {81, 8, 0.5F},  {84, 8.5F, 0.5F},  {89, 9, 0.5F},  {84, 9.5F, 0.5F},  {81, 10, 1},   {77, 11, 1},
      {79, 12, 0.5F}, {83, 12.5F, 0.5F}, {86, 13, 0.5F}, {83, 13.5F, 0.5F}, {79, 14, 1.8F}};
  // Roots 48, 45, 41 and 43 are C, A, F and G, so each group of four melody beats lies over its
  // own chord.
  return tune(120.0F, 4, melody, bass_line({48, 45, 41, 43}));
}

std::vector<float> main_music() {
  // F, D minor, B flat, C: slower and warmer for the menus.
  const std::vector<Note> melody{{72, 0, 1.5F},    {69, 1.5F, 0.5F}, {65, 2, 2},  {74, 4, 1.5F},
                                 {72, 5.5F, 0.5F}, {69, 6, 2},       {70, 8, 1},  {74, 9, 1},
                                 {77, 10, 2},      {76, 12, 1},      {72, 13, 1}, {67, 14, 1.8F}};
  return tune(100.0F, 4, melody, bass_line({41, 38, 46, 48}));
}

}  // namespace

// Keep this list in step with the branches of synthesize: a name found only here yields no
// samples, and one found only there is not loaded up front. The list is built once, so the
// reference stays valid.
const std::vector<std::string_view>& synthesized_names() {
  static const std::vector<std::string_view> names{"button",  "draw", "right", "wrong",
                                                   "Effect1", "game", "main"};
  return names;
}

std::vector<float> synthesize(std::string_view name) {
  std::vector<float> out;
  if (name == "button")
    out = button();
  else if (name == "draw")
    out = draw();
  else if (name == "right")
    out = right();
  else if (name == "wrong")
    out = wrong();
  else if (name == "Effect1")
    out = effect();
  else if (name == "game")
    out = game_music();
  else if (name == "main")
    out = main_music();
  // Overlapping voices add up and may pass full scale.
  for (float& sample : out) sample = std::clamp(sample, -1.0F, 1.0F);
  return out;
}

std::vector<std::uint8_t> wav_bytes(const std::vector<float>& samples, int sample_rate) {
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2U);
  // Sized once and written by index: the 44-byte header, then the samples.
  std::vector<std::uint8_t> out(44U + data_size);
  std::size_t at = 0;
  const auto put = [&out, &at](std::uint32_t v, int bytes) {
    // Lowest byte first, as WAV requires, whatever the host's byte order.
    for (int i = 0; i < bytes; ++i) out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const auto tag = [&out, &at](const char* four) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(four[i]);
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data.
  put(36U + data_size, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<std::uint32_t>(sample_rate), 4);
  // Bytes per second: 44100 samples of 2 bytes make 88200. The next two fields are bytes per frame
  // and bits per sample.
  put(static_cast<std::uint32_t>(sample_rate) * 2U, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(data_size, 4);
  for (const float sample : samples) {
    // Scaling by 32767 keeps both ends within 16 bits. For example, 0.5 becomes 16383.5, rounds to
    // 16384 and is stored as bytes 00 40.
    put(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767.0F))),
        2);
  }
  return out;
}

}  // namespace frontend
