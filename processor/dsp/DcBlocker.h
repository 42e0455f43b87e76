#pragma once
// A first-order high-pass of a few hertz: it takes away the offset a stage that shapes a lopsided
// wave leaves behind (a waveshaper turns a wave whose peaks differ into one whose mean is not
// zero), which would otherwise cost headroom, thump at every note and push a speaker off centre.
// Two channels; render thread.
#include <cmath>
#include <tuple>

#include "processor/dsp/SignalState.h"

namespace nolvdsp
{
class DcBlocker
{
public:
    void prepare (double sampleRate, double cornerHz) noexcept
    {
        coef = (float) std::exp (-2.0 * 3.14159265358979323846 * cornerHz / sampleRate);
        reset();
    }

    void reset() noexcept { clearSignal (*this); }

    // In place over a block; right may be null (one channel).
    void process (float* left, float* right, int numSamples) noexcept
    {
        const float r = coef;
        float i = inL, o = outL;
        for (int n = 0; n < numSamples; ++n)
            left[n] = step (left[n], i, o, r);
        inL = i;
        outL = o;
        if (right == nullptr)
            return;
        i = inR;
        o = outR;
        for (int n = 0; n < numSamples; ++n)
            right[n] = step (right[n], i, o, r);
        inR = i;
        outR = o;
    }

private:
    static inline float step (float x, float& in, float& out, float r) noexcept
    {
        const float y = x - in + r * out;
        in = x;
        out = y;
        return y;
    }

    float coef = 0.0f;                          // R = exp (-2 pi corner / rate)
    float inL = 0.0f, outL = 0.0f, inR = 0.0f, outR = 0.0f;

    friend struct SignalAccess;
    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.inL, self.outL, self.inR, self.outR); }
};
} // namespace nolvdsp
