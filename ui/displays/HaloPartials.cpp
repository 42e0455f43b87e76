/*
 * Computes frequency, magnitude, line position and brightness for each partial in one pass,
 * keeping no state between calls. The frequency comes first, since the weighting, tilt and
 * position all follow from it.
 */
#include "ui/displays/HaloPartials.h"

#include <algorithm>
#include <cmath>

namespace nolvui::displays
{
namespace
{
float clamp01 (float x) { return std::clamp (x, 0.0f, 1.0f); }
float smooth (float x) { return x * x * (3.0f - 2.0f * x); }
} // namespace

float positionOf (float hz)
{
    // The floor of 1 Hz keeps the logarithm finite for zero or negative input. 1200 Hz is three
    // octaves above 150 Hz, so it sits at 3 / 5.32 = 0.56.
    return std::log2 (std::max (1.0f, hz) / kLowestHz) / kLineOctaves;
}

Partials partialsFor (float noteFreq, double sampleRate, float level, float tone, double animTime)
{
    constexpr float kPi = 3.14159265358979f;
    const auto sr = sampleRate > 0.0 ? (float) sampleRate : 48000.0f;
    const auto T = (float) animTime;
    level = clamp01 (level);
    // A gain of 2^(octaves x tilt) falls by 7.5 - 7.5 x tone dB per octave above 500 Hz.
    const auto tilt = -0.166096404f * (7.5f - 7.5f * tone);

    Partials out;
    for (int i = 0; i < kNumPartials; ++i)
    {
        // The detune uses the linear approximation of 2^(cents / 1200), close enough for a few
        // cents.
        const auto f = std::min (0.45f * sr, kHarm[i] * noteFreq * (1.0f + 0.00057762f * kDetune[i]));
        const auto octaves = f > 500.0f ? std::log2 (f / 500.0f) : 0.0f;
        // Below 500 Hz the gain falls in proportion to frequency. At 260 Hz it is 0.52 and the
        // window is half open, giving a weight of 0.26.
        const auto low = f < 500.0f ? std::max (1.0f, f) * 0.002f : 1.0f;
        // A window from 200 Hz (rising over 120 Hz) to 3 kHz (falling over 1.5 kHz).
        const auto lo = clamp01 ((f - 200.0f) / 120.0f), hi = clamp01 ((f - 3000.0f) / 1500.0f);
        const auto weight = smooth (lo) * low * (1.0f - smooth (hi));
        const auto amplitude = weight * std::exp2 (octaves * tilt);
        // Two slow sines move the level between 0.86 and 1.14 of its value, which is why the
        // magnitude is clamped afterwards.
        const auto drift = 1.0f + 0.07f * (std::sin (8.0f * kPi * kDriftRateA[i] * T)
                                           + std::sin ((float) i + 8.0f * kPi * kDriftRateB[i] * T));
        out.freq[(size_t) i] = f;
        out.mag[(size_t) i] = clamp01 (amplitude * level * drift);
        out.pos[(size_t) i] = positionOf (f);
        // The power lifts quiet partials: a magnitude of 0.1 is drawn at about 0.25.
        out.vis[(size_t) i] = std::pow (out.mag[(size_t) i], 0.6f);
        out.maxVis = std::max (out.maxVis, out.vis[(size_t) i]);
    }
    return out;
}
} // namespace nolvui::displays
