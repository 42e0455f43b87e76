#pragma once
#include <cmath>

namespace nolvdsp
{
// One second-order section (a0 normalised to 1), stepped in transposed direct form II.
// Used for the EQ bands, the distortion's tone filter, the output bass-mono high-pass and the
// oversampling filters of the ladder and the saturator.
struct BiquadFilter
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    inline float process (float x) noexcept
    {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // process (0): the same values without the products of zero (a zero-stuffed input).
    inline float processZero() noexcept
    {
        const float y = z1;
        z1 = z2 - a1 * y;
        z2 = -(a2 * y);
        return y;
    }

    void reset() noexcept { z1 = z2 = 0.0f; }

    // Low-pass of the usual bilinear (cookbook) design at the normalised angle w = 2π·f/rate,
    // with twoQ = 2·Q. Leaves the states alone.
    void setLowPass (double w, double twoQ) noexcept
    {
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / twoQ;
        const double a0 = 1.0 + alpha;
        b0 = (float) ((1.0 - cw) * 0.5 / a0);
        b1 = (float) ((1.0 - cw) / a0);
        b2 = b0;
        a1 = (float) (-2.0 * cw / a0);
        a2 = (float) ((1.0 - alpha) / a0);
    }
};
} // namespace nolvdsp
