#pragma once
// The halo's copy of the voice filter (render thread only): a state-variable section of damping 2
// (Butterworth sections in series) at twice the cutoff, two- or four-pole, low- or high-pass,
// chosen like the ladder and crossfaded like the ladder while it changes mode. The halo works
// out the coefficients (they follow the cutoff); this keeps the sections' states and runs them.
#include <algorithm>

#include "processor/engine/FilterStage.h"

namespace nolvengine
{
class HaloPostFilter
{
public:
    static constexpr float kDamp = 2.0f;

    // The corner in Hz for the filter's final cutoff: twice it, held to 5 Hz .. 0.45 x rate.
    static float corner (float finalCutoff, float sr) noexcept
    {
        const float twice = 2.0f * finalCutoff;
        return twice < 5.0f ? 5.0f : std::min (twice, 0.45f * sr);
    }

    // The next sample that runs starts from rest (as when the halo starts sounding again).
    void startOver() noexcept { ready = false; }
    void clear() noexcept;

    // One stereo sample through the sections with the coefficients a1, a2, a3 of the corner, the
    // output chosen (and crossfaded) by the voice filter's mode and slope.
    void process (float& l, float& r, const FilterView& filter, float a1, float a2, float a3) noexcept;

private:
    // The sections' states, four to a register: the first section's left and right in lanes 0
    // and 1 of [0] (2 and 3 unused), the second's (low-pass branch) and the third's (high-pass
    // branch) left and right in [1].
    alignas (16) float ic1[2][4] {}, ic2[2][4] {};
    bool ready = false;
};
} // namespace nolvengine
