#pragma once
// The two steps the voice and its control path take with their smoothers at prepare and snap.
#include <juce_audio_basics/juce_audio_basics.h>

namespace nolvengine
{
// At a new rate and ramp length, standing at value.
inline void resetSmoother (juce::SmoothedValue<float>& s, double sr, double seconds, float value)
{
    s.reset (sr, seconds);
    s.setCurrentAndTargetValue (value);
}

// At its target at once.
template <typename Smoother>
inline void snap (Smoother& s) noexcept
{
    s.setCurrentAndTargetValue (s.getTargetValue());
}
} // namespace nolvengine
