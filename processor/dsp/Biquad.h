#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "processor/dsp/Simd.h"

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

    // Both states +0 (bit for bit).
    bool statesPlusZero() const noexcept
    {
        uint32_t a, b;
        std::memcpy (&a, &z1, sizeof a);
        std::memcpy (&b, &z2, sizeof b);
        return (a | b) == 0;
    }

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

// Two sections (a left and a right one) over m samples in place, side by side in the lanes of one
// vector register: each lane takes process ()'s steps, so the values are the same.
inline void processPair (BiquadFilter& l, BiquadFilter& r, float* xl, float* xr, int m) noexcept
{
#if NOLV_SSE2
    const __m128 b0 = _mm_setr_ps (l.b0, r.b0, 0, 0), b1 = _mm_setr_ps (l.b1, r.b1, 0, 0), b2 = _mm_setr_ps (l.b2, r.b2, 0, 0);
    const __m128 a1 = _mm_setr_ps (l.a1, r.a1, 0, 0), a2 = _mm_setr_ps (l.a2, r.a2, 0, 0);
    __m128 z1 = _mm_setr_ps (l.z1, r.z1, 0, 0), z2 = _mm_setr_ps (l.z2, r.z2, 0, 0);
    for (int i = 0; i < m; ++i)
    {
        const __m128 x = _mm_setr_ps (xl[i], xr[i], 0, 0);
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), z1);
        z1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), z2);
        z2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
        alignas (16) float out[4];
        _mm_store_ps (out, y);
        xl[i] = out[0];
        xr[i] = out[1];
    }
    alignas (16) float s1[4], s2[4];
    _mm_store_ps (s1, z1);
    _mm_store_ps (s2, z2);
    l.z1 = s1[0];
    r.z1 = s1[1];
    l.z2 = s2[0];
    r.z2 = s2[1];
#else
    for (int i = 0; i < m; ++i)
    {
        xl[i] = l.process (xl[i]);
        xr[i] = r.process (xr[i]);
    }
#endif
}
} // namespace nolvdsp
