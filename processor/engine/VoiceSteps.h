#pragma once
// Steps of the voice's per-sample control shared by the sample-by-sample path (VoiceRender.cpp)
// and the segment path (VoiceControl.cpp), which must give the same values bit for bit.
// Render thread.
#include <cmath>

#include "processor/dsp/FastMath.h"

namespace voicesteps
{
using nolvdsp::floorOf;
using nolvdsp::sin2Pi;

// One step of an envelope-like value towards a target, at most maxStep. (The comparisons pick
// what fmin and fmax would for these finite values, without the library calls.)
inline float slewTowards (float value, float target, float maxStep) noexcept
{
    if (value < target)
    {
        const float up = value + maxStep;
        return target < up ? target : up;
    }
    const float down = value - maxStep;
    return target > down ? target : down;
}

inline float lfoShapeValue (int shape, double phase, float held) noexcept
{
    switch (shape)
    {
        case 0: return sin2Pi (phase);
        case 1: return (float) (4.0 * std::abs (phase - 0.5) - 1.0);
        case 2: return (float) (2.0 * phase - 1.0);
        case 3: return phase < 0.5 ? 1.0f : -1.0f;
        case 4: return held;
        default: return 0.0f;
    }
}

inline double advancePhase (double phase, double inc) noexcept
{
    phase += inc;
    if (phase >= 1.0)
        phase -= floorOf (phase);
    return phase;
}
} // namespace voicesteps
