#pragma once
// Pieces every effect unit shares: the parameter smoother type, the on/off crossfade and the
// block peak used by the level meters.
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

#include "processor/dsp/ProcessSpec.h"
#include "processor/FxOrder.h"

namespace nolvdsp
{
// The order word and meter rows the units fill are the hand-over types of processor/FxOrder.h.
using namespace nolvfx;

using Smoother = juce::SmoothedValue<float>;

// Sets the ramp length and jumps to v with no ramp running.
inline void resetSmoother (Smoother& s, double sampleRate, double seconds, float v) noexcept
{
    s.reset (sampleRate, seconds);
    s.setCurrentAndTargetValue (v);
}

inline void snap (Smoother& s) noexcept
{
    s.setCurrentAndTargetValue (s.getTargetValue());
}

inline float onAmountTarget (float onSwitch) noexcept
{
    return onSwitch > 0.5f ? 1.0f : 0.0f;
}

// A unit that is switched off keeps running; its output fades to the dry signal.
inline float onOff (float dry, float processed, float amount) noexcept
{
    return amount >= 1.0f ? processed : dry + (processed - dry) * amount;
}

// Largest |sample| over both channels (the left one alone when right is null).
inline float blockPeak (const float* left, const float* right, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        peak = std::max (peak, std::abs (left[i]));
        if (right != nullptr)
            peak = std::max (peak, std::abs (right[i]));
    }
    return peak;
}

// Channel pointers of a block as the units see it: on a one-channel block the right input is
// a copy of the left and only the left channel is written.
struct StereoBlock
{
    float* left = nullptr;
    float* right = nullptr; // null on a one-channel block
    int numSamples = 0;

    static StereoBlock of (juce::AudioBuffer<float>& buffer, int n) noexcept
    {
        StereoBlock b;
        b.numSamples = std::max (0, std::min (n, buffer.getNumSamples()));
        if (buffer.getNumChannels() > 0)
            b.left = buffer.getWritePointer (0);
        if (buffer.getNumChannels() > 1)
            b.right = buffer.getWritePointer (1);
        if (b.left == nullptr)
            b.numSamples = 0;
        return b;
    }
};
} // namespace nolvdsp
