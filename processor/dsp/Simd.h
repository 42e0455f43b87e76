#pragma once
// The vector forms' one switch and their shared helpers. SSE2 is part of every x86-64 target
// (and of 32-bit x86 built for it): where it is, NOLV_SSE2 is 1 and <emmintrin.h> is in, and the
// units build their four-lane (or two-lane) forms under `#if NOLV_SSE2`; elsewhere they take
// their plain sample-by-sample forms. Each vector form does exactly its scalar twin's work (the
// same operations in the same order, no fused multiply-add), so either build gives the same bits.
//
// The helpers below are four- and two-lane forms of steps the units take one value at a time,
// for the loops that put them beside a recursion. Render thread.
#include "platform/Sse2.h"
#include "processor/dsp/FastMath.h"

namespace nolvdsp
{
#if NOLV_SSE2
// fastTanh on each lane. The clamp keeps a NaN (min and max give back their second operand
// when one is NaN), as the scalar comparisons do.
inline __m128 fastTanh4 (__m128 x) noexcept
{
    const __m128 clampAt = _mm_set1_ps (7.90531110763549805f);
    const __m128 c = _mm_max_ps (_mm_sub_ps (_mm_setzero_ps(), clampAt), _mm_min_ps (clampAt, x));
    const __m128 x2 = _mm_mul_ps (c, c);
    auto step = [x2] (__m128 acc, float k) { return _mm_add_ps (_mm_mul_ps (acc, x2), _mm_set1_ps (k)); };
    __m128 p = _mm_set1_ps (-2.76076847742355e-16f);
    p = step (p, 2.00018790482477e-13f);
    p = step (p, -8.60467152213735e-11f);
    p = step (p, 5.12229709037114e-08f);
    p = step (p, 1.48572235717979e-05f);
    p = step (p, 6.37261928875436e-04f);
    p = step (p, 4.89352455891786e-03f);
    __m128 q = _mm_set1_ps (1.19825839466702e-06f);
    q = step (q, 1.18534705686654e-04f);
    q = step (q, 2.26843463243900e-03f);
    q = step (q, 4.89352518554385e-03f);
    const __m128 r = _mm_div_ps (_mm_mul_ps (c, p), q);
    const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), x), _mm_set1_ps (4.0e-4f));
    return _mm_or_ps (_mm_and_ps (small, x), _mm_andnot_ps (small, r));
}

// sin2PiOfCycle on both lanes (phases 0 <= p < 1): the same selections and the same polynomial
// steps in double precision, so each lane gives the scalar function's value before it is
// narrowed to float.
inline __m128d sin2PiOfCycle2 (__m128d p) noexcept
{
    const __m128d one = _mm_set1_pd (1.0), half = _mm_set1_pd (0.5), quarter = _mm_set1_pd (0.25);
    auto select = [] (__m128d mask, __m128d a, __m128d b) { return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b)); };
    __m128d q = select (_mm_cmpge_pd (_mm_add_pd (p, half), one), _mm_sub_pd (p, one), p);
    const __m128d below = select (_mm_cmplt_pd (q, _mm_set1_pd (-0.25)), _mm_sub_pd (_mm_set1_pd (-0.5), q), q);
    q = select (_mm_cmpgt_pd (q, quarter), _mm_sub_pd (half, q), below);
    const __m128d x = _mm_mul_pd (_mm_set1_pd (detail::kTwoPi), q);
    const __m128d x2 = _mm_mul_pd (x, x);
    __m128d r = _mm_set1_pd (-1.0 / 39916800.0);
    r = _mm_add_pd (_mm_mul_pd (r, x2), _mm_set1_pd (1.0 / 362880.0));
    r = _mm_sub_pd (_mm_mul_pd (r, x2), _mm_set1_pd (1.0 / 5040.0));
    r = _mm_add_pd (_mm_mul_pd (r, x2), _mm_set1_pd (1.0 / 120.0));
    r = _mm_sub_pd (_mm_mul_pd (r, x2), _mm_set1_pd (1.0 / 6.0));
    r = _mm_add_pd (_mm_mul_pd (r, x2), _mm_set1_pd (1.0));
    return _mm_mul_pd (r, x);
}
#endif

// out[i] = fastTanh (w[i] * g[i] + x[i]) over n samples, or fastTanh (w[i] * g[i]) with x null
// (no + 0, which would turn a -0 into +0): the saturated feedback of a delay line.
inline void feedbackTanh (const float* w, const float* g, const float* x, float* out, int n) noexcept
{
    int i = 0;
#if NOLV_SSE2
    for (; i + 4 <= n; i += 4)
    {
        __m128 v = _mm_mul_ps (_mm_loadu_ps (w + i), _mm_loadu_ps (g + i));
        if (x != nullptr)
            v = _mm_add_ps (v, _mm_loadu_ps (x + i));
        _mm_storeu_ps (out + i, fastTanh4 (v));
    }
#endif
    for (; i < n; ++i)
        out[i] = fastTanh (x != nullptr ? w[i] * g[i] + x[i] : w[i] * g[i]);
}
} // namespace nolvdsp
