#pragma once
// Four second-order sections in series (the saturator's eighth-order oversampling filters), run
// over the four sub-samples of one host sample.
//
// Section j must see the sub-samples in order, and sub-sample i must pass the sections in order;
// nothing else orders the sixteen section steps. So they run as a wavefront: at step t section j
// takes sub-sample t - j, four sections side by side in one SSE register. Every lane does what
// BiquadFilter::process does, operation for operation (multiply, then add or subtract, in the
// same order, no fused operations), so the results are the same bits as sixteen scalar steps,
// in about a third of the instructions. Without SSE2 the scalar steps run.
#include <cstddef>

#include "processor/dsp/Biquad.h"

namespace nolvdsp
{
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define NOLV_BIQUAD_CHAIN4_SSE2 1
#endif

struct BiquadChain4
{
    // Coefficients and states by field, section j in lane j.
    alignas (16) float b0[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (16) float b1[4] {};
    alignas (16) float b2[4] {};
    alignas (16) float a1[4] {};
    alignas (16) float a2[4] {};
    alignas (16) float z1[4] {};
    alignas (16) float z2[4] {};

    // Section j as a BiquadFilter (coefficients and states), and back.
    BiquadFilter section (int j) const noexcept
    {
        BiquadFilter f;
        const auto i = (size_t) j;
        f.b0 = b0[i];
        f.b1 = b1[i];
        f.b2 = b2[i];
        f.a1 = a1[i];
        f.a2 = a2[i];
        f.z1 = z1[i];
        f.z2 = z2[i];
        return f;
    }

    void setSection (int j, const BiquadFilter& f) noexcept
    {
        const auto i = (size_t) j;
        b0[i] = f.b0;
        b1[i] = f.b1;
        b2[i] = f.b2;
        a1[i] = f.a1;
        a2[i] = f.a2;
        z1[i] = f.z1;
        z2[i] = f.z2;
    }

    void reset() noexcept
    {
        for (size_t i = 0; i < 4; ++i)
            z1[i] = z2[i] = 0.0f;
    }

    // out[i] = in[i] through sections 0, 1, 2, 3, for i = 0, 1, 2, 3 in that order.
    void run (const float (&in)[4], float (&out)[4]) noexcept
    {
#if NOLV_BIQUAD_CHAIN4_SSE2
        const __m128 B0 = _mm_load_ps (b0), B1 = _mm_load_ps (b1), B2 = _mm_load_ps (b2);
        const __m128 A1 = _mm_load_ps (a1), A2 = _mm_load_ps (a2);
        __m128 Z1 = _mm_load_ps (z1), Z2 = _mm_load_ps (z2);
        __m128 Y = _mm_setzero_ps();

        // One wavefront step: lane 0 takes the next input, lane j the output lane j - 1 gave at
        // the step before; the states of the lanes in `active` move on.
        auto step = [&] (float input, __m128 active, bool all)
        {
            __m128 X = _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (Y), 4));
            X = _mm_move_ss (X, _mm_set_ss (input));
            Y = _mm_add_ps (_mm_mul_ps (B0, X), Z1);
            const __m128 n1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (B1, X), _mm_mul_ps (A1, Y)), Z2);
            const __m128 n2 = _mm_sub_ps (_mm_mul_ps (B2, X), _mm_mul_ps (A2, Y));
            if (all)
            {
                Z1 = n1;
                Z2 = n2;
            }
            else
            {
                Z1 = _mm_or_ps (_mm_and_ps (active, n1), _mm_andnot_ps (active, Z1));
                Z2 = _mm_or_ps (_mm_and_ps (active, n2), _mm_andnot_ps (active, Z2));
            }
        };
        auto lanes = [] (bool l0, bool l1, bool l2, bool l3)
        {
            return _mm_castsi128_ps (_mm_set_epi32 (l3 ? -1 : 0, l2 ? -1 : 0, l1 ? -1 : 0, l0 ? -1 : 0));
        };
        auto lane3 = [] (__m128 v) { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); };

        const __m128 none = _mm_setzero_ps();
        step (in[0], lanes (true, false, false, false), false);
        step (in[1], lanes (true, true, false, false), false);
        step (in[2], lanes (true, true, true, false), false);
        step (in[3], none, true);
        out[0] = lane3 (Y);
        step (0.0f, lanes (false, true, true, true), false);
        out[1] = lane3 (Y);
        step (0.0f, lanes (false, false, true, true), false);
        out[2] = lane3 (Y);
        step (0.0f, lanes (false, false, false, true), false);
        out[3] = lane3 (Y);

        _mm_store_ps (z1, Z1);
        _mm_store_ps (z2, Z2);
#else
        for (size_t i = 0; i < 4; ++i)
        {
            float v = in[i];
            for (size_t j = 0; j < 4; ++j)
            {
                const float y = b0[j] * v + z1[j];
                z1[j] = b1[j] * v - a1[j] * y + z2[j];
                z2[j] = b2[j] * v - a2[j] * y;
                v = y;
            }
            out[i] = v;
        }
#endif
    }
};
} // namespace nolvdsp
