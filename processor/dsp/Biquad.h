#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "processor/dsp/SignalState.h"
#include "processor/dsp/Simd.h"

namespace nolvdsp
{
// One second-order section (a0 normalised to 1), stepped in transposed direct form II.
// Used for the EQ bands, the distortion's tone filter, the output bass-mono high-pass and the
// oversampling filters of the ladder and the saturator.
class BiquadFilter
{
public:
    // The coefficients, a0 normalised to 1.
    struct Coefficients
    {
        float b0, b1, b2, a1, a2;
    };

    // The two states of the transposed form, as a run outside process () (vector lanes) takes
    // them up and hands them back.
    struct States
    {
        float z1, z2;
    };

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

    void reset() noexcept { clearSignal (*this); }

    Coefficients coefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

    // New coefficients; the states carry on.
    void setCoefficients (const Coefficients& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.a1;
        a2 = c.a2;
    }

    States states() const noexcept { return { z1, z2 }; }

    // Carries on from states that a run outside process () stepped.
    void setStates (const States& s) noexcept
    {
        z1 = s.z1;
        z2 = s.z2;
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

private:
    friend struct SignalAccess;

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.z1, self.z2); }
};

// Two sections (a left and a right one) over m samples in place, side by side in the lanes of one
// vector register: each lane takes process ()'s steps, so the values are the same.
inline void processPair (BiquadFilter& l, BiquadFilter& r, float* xl, float* xr, int m) noexcept
{
#if NOLV_SSE2
    const BiquadFilter::Coefficients cl = l.coefficients(), cr = r.coefficients();
    const __m128 b0 = _mm_setr_ps (cl.b0, cr.b0, 0, 0), b1 = _mm_setr_ps (cl.b1, cr.b1, 0, 0), b2 = _mm_setr_ps (cl.b2, cr.b2, 0, 0);
    const __m128 a1 = _mm_setr_ps (cl.a1, cr.a1, 0, 0), a2 = _mm_setr_ps (cl.a2, cr.a2, 0, 0);
    const BiquadFilter::States zl = l.states(), zr = r.states();
    __m128 z1 = _mm_setr_ps (zl.z1, zr.z1, 0, 0), z2 = _mm_setr_ps (zl.z2, zr.z2, 0, 0);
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
    l.setStates ({ s1[0], s2[0] });
    r.setStates ({ s1[1], s2[1] });
#else
    for (int i = 0; i < m; ++i)
    {
        xl[i] = l.process (xl[i]);
        xr[i] = r.process (xr[i]);
    }
#endif
}
} // namespace nolvdsp
