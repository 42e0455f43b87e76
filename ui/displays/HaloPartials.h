#pragma once
// What the halo display draws of the resonator's eight partials: where each sits on the
// 150 Hz .. 6 kHz line and how bright it glows, from the note, the sample rate, the resonator's
// published level, the tone setting and the animation clock. A pure function; message thread.
#include <array>

namespace nolvui::displays
{
// The render engine's halo tables (ratio to the note, fixed detune in cents, the two drift
// rotors' rates in Hz). The UI may not include DSP headers, so the values are repeated here;
// a test holds them equal to the engine's.
inline constexpr int kNumPartials = 8;
inline constexpr float kHarm[kNumPartials] = { 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f };
inline constexpr float kDetune[kNumPartials] = { 2.1f, -2.9f, 1.6f, -2.4f, 3.1f, -1.8f, 2.6f, -3.3f };
inline constexpr float kDriftRateA[kNumPartials] = { 0.071f, 0.094f, 0.113f, 0.083f, 0.127f, 0.067f, 0.101f, 0.089f };
inline constexpr float kDriftRateB[kNumPartials] = { 0.173f, 0.151f, 0.197f, 0.211f, 0.163f, 0.229f, 0.139f, 0.187f };

inline constexpr float kLowestHz = 150.0f;     // position 0 on the line
inline constexpr float kLineOctaves = 5.321928f; // log2 (40): 6 kHz at position 1

struct Partials
{
    std::array<float, kNumPartials> freq {};   // Hz, pinned below 0.45 x the sample rate
    std::array<float, kNumPartials> mag {};    // 0..1
    std::array<float, kNumPartials> pos {};    // 0 at 150 Hz, 1 at 6 kHz (not clamped)
    std::array<float, kNumPartials> vis {};    // mag^0.6, the brightness drawn
    float maxVis = 0;
};

// Position of a frequency on the line.
float positionOf (float hz);

// noteFreq in Hz; sampleRate 0 or less counts as 48 kHz; level and tone 0..1; animTime seconds.
Partials partialsFor (float noteFreq, double sampleRate, float level, float tone, double animTime);
} // namespace nolvui::displays
