#pragma once
// The trapezoidal state-variable section the cut and bass-mono filters are made of, and two of
// them side by side in a vector register's lanes. Render thread.
#include <algorithm>
#include <cmath>

#include <tuple>

#include "processor/dsp/SignalState.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
class SvfCore
{
public:
    // What a step reads: the tangent g, the damping k and the three gains worked out from them.
    struct Coefficients
    {
        float g, k, a1, a2, a3;
    };

    // The two integrator states, as a run outside step () (vector lanes) takes them up and hands
    // them back.
    struct States
    {
        float ic1eq, ic2eq;
    };

    // The cutoff is held between 1 Hz and 0.49 x the rate.
    void setFrequency (float f, float rate) noexcept
    {
        constexpr double pi = 3.14159265358979323846;
        const double w = f < 1.0f ? pi / (double) rate
                                  : pi * (double) std::min (f, 0.49f * rate) / (double) rate;
        g = (float) std::tan (w);
        k = 1.4142135f;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void clear() noexcept { clearSignal (*this); }

    // One step; returns the low-pass output, band-pass through `band`.
    float step (float x, float& band) noexcept
    {
        const float u = x - ic2eq;
        band = a1 * ic1eq + a2 * u;
        const float low = ic2eq + a2 * ic1eq + a3 * u;
        ic1eq = 2.0f * band - ic1eq;
        ic2eq = 2.0f * low - ic2eq;
        return low;
    }

    float lowPass (float x) noexcept
    {
        float band;
        return step (x, band);
    }

    float highPass (float x) noexcept
    {
        float band;
        const float low = step (x, band);
        return x - k * band - low;
    }

    void copyCoefficientsFrom (const SvfCore& o) noexcept
    {
        g = o.g;
        k = o.k;
        a1 = o.a1;
        a2 = o.a2;
        a3 = o.a3;
    }

    Coefficients coefficients() const noexcept { return { g, k, a1, a2, a3 }; }
    States states() const noexcept { return { ic1eq, ic2eq }; }

    // Carries on from states that a run outside step () stepped.
    void setStates (const States& s) noexcept
    {
        ic1eq = s.ic1eq;
        ic2eq = s.ic2eq;
    }

private:
    friend struct SignalAccess;

    float g = 0.0f, k = 1.4142135f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1eq = 0.0f, ic2eq = 0.0f;

    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.ic1eq, self.ic2eq); }
};

#if NOLV_SSE2
// Two cores side by side in the lanes of one vector register (the same core twice, for one
// filter alone): SvfCore::step on each lane, the high-pass or low-pass output. Taken up from the
// cores with of () and handed back with store () after a run.
class SvfLanes
{
public:
    static SvfLanes of (const SvfCore& l, const SvfCore& r) noexcept
    {
        const SvfCore::Coefficients cl = l.coefficients(), cr = r.coefficients();
        const SvfCore::States zl = l.states(), zr = r.states();
        return { _mm_setr_ps (cl.a1, cr.a1, 0, 0), _mm_setr_ps (cl.a2, cr.a2, 0, 0), _mm_setr_ps (cl.a3, cr.a3, 0, 0),
                 _mm_setr_ps (cl.k, cr.k, 0, 0),   _mm_setr_ps (zl.ic1eq, zr.ic1eq, 0, 0),
                 _mm_setr_ps (zl.ic2eq, zr.ic2eq, 0, 0) };
    }

    template <bool highPass>
    NOLV_ALWAYS_INLINE __m128 step (__m128 x) noexcept
    {
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 u = _mm_sub_ps (x, ic2);
        const __m128 band = _mm_add_ps (_mm_mul_ps (a1, ic1), _mm_mul_ps (a2, u));
        const __m128 low = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (a2, ic1)), _mm_mul_ps (a3, u));
        ic1 = _mm_sub_ps (_mm_mul_ps (two, band), ic1);
        ic2 = _mm_sub_ps (_mm_mul_ps (two, low), ic2);
        return highPass ? _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (k, band)), low) : low;
    }

    void store (SvfCore& l, SvfCore& r) const noexcept
    {
        alignas (16) float s1[4], s2[4];
        _mm_store_ps (s1, ic1);
        _mm_store_ps (s2, ic2);
        l.setStates ({ s1[0], s2[0] });
        r.setStates ({ s1[1], s2[1] });
    }

private:
    SvfLanes (__m128 a1_, __m128 a2_, __m128 a3_, __m128 k_, __m128 ic1_, __m128 ic2_) noexcept
        : a1 (a1_), a2 (a2_), a3 (a3_), k (k_), ic1 (ic1_), ic2 (ic2_)
    {
    }

    __m128 a1, a2, a3, k, ic1, ic2;
};
#endif
} // namespace nolvdsp
