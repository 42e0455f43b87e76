// The halo's copy of the voice filter (render thread): two- or four-pole low- or high-pass
// sections at twice the cutoff, chosen and crossfaded like the ladder.
#include "processor/engine/HaloPostFilter.h"

#include <cstring>

#include "processor/dsp/HaloResonator.h"
#include "processor/dsp/Simd.h"

namespace nolvengine
{
void HaloPostFilter::clear() noexcept
{
    std::memset (ic1, 0, sizeof (ic1));
    std::memset (ic2, 0, sizeof (ic2));
}

void HaloPostFilter::process (float& l, float& r, const FilterView& filter, float a1, float a2, float a3) noexcept
{
    if (! ready)
    {
        clear();
        ready = true;
    }
    constexpr float k = kDamp;

    auto select = [&filter] (bool fadingOne, float lp1, float lp2, float hp1, float hp2) noexcept
    {
        const bool four = filter.fourPole (fadingOne);
        return filter.lowPass (fadingOne) ? (four ? lp2 : lp1) : (four ? hp2 : hp1);
    };

    // The two channels' three sections: the first section's left and right side by side, then
    // the second's and the third's left and right, each lane the steps of svfStep.
    float lp1[2], lp2[2], hp1[2], hp2[2];
#if NOLV_SSE2
    {
        const __m128 c1 = _mm_set1_ps (a1), c2 = _mm_set1_ps (a2), c3 = _mm_set1_ps (a3);
        const __m128 two = _mm_set1_ps (2.0f), damp = _mm_set1_ps (k);
        const __m128 tiny = _mm_set1_ps (1.0e-18f), magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto section = [&] (__m128 u, int at, __m128& bp, __m128& lp) noexcept
        {
            const __m128 s1 = _mm_load_ps (ic1[at]), s2 = _mm_load_ps (ic2[at]);
            const __m128 e = _mm_sub_ps (u, s2);
            bp = _mm_add_ps (_mm_mul_ps (c1, s1), _mm_mul_ps (c2, e));
            lp = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (c2, s1)), _mm_mul_ps (c3, e));
            const __m128 n1 = _mm_sub_ps (_mm_mul_ps (two, bp), s1);
            const __m128 n2 = _mm_sub_ps (_mm_mul_ps (two, lp), s2);
            _mm_store_ps (ic1[at], _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (n1, magnitude), tiny), n1));
            _mm_store_ps (ic2[at], _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (n2, magnitude), tiny), n2));
        };
        const __m128 u = _mm_setr_ps (l, r, 0.0f, 0.0f);
        __m128 bp, lp;
        section (u, 0, bp, lp);
        const __m128 high = _mm_sub_ps (_mm_sub_ps (u, _mm_mul_ps (damp, bp)), lp);
        // Second section on the low-pass (lanes 0, 1), third on the high-pass (lanes 2, 3).
        const __m128 u2 = _mm_movelh_ps (lp, high);
        __m128 bp2, lp2v;
        section (u2, 1, bp2, lp2v);
        const __m128 high2 = _mm_sub_ps (_mm_sub_ps (u2, _mm_mul_ps (damp, bp2)), lp2v);
        alignas (16) float a[4], b[4], c[4];
        _mm_store_ps (a, u2);      // lp1 left, right; hp1 left, right
        _mm_store_ps (b, lp2v);    // lp2 left, right
        _mm_store_ps (c, high2);   // hp2 left, right in lanes 2, 3
        for (int ch = 0; ch < 2; ++ch)
        {
            lp1[ch] = a[ch];
            hp1[ch] = a[2 + ch];
            lp2[ch] = b[ch];
            hp2[ch] = c[2 + ch];
        }
    }
#else
    {
        const float u[2] = { l, r };
        for (int c = 0; c < 2; ++c)
        {
            const auto s1 = nolvdsp::HaloResonator::svfStep (u[c], a1, a2, a3, ic1[0][c], ic2[0][c]);
            lp1[c] = s1.lp;
            hp1[c] = u[c] - k * s1.bp - s1.lp;
        }
        for (int c = 0; c < 2; ++c)
        {
            const auto s2 = nolvdsp::HaloResonator::svfStep (lp1[c], a1, a2, a3, ic1[1][c], ic2[1][c]);
            lp2[c] = s2.lp;
            const auto s3 = nolvdsp::HaloResonator::svfStep (hp1[c], a1, a2, a3, ic1[1][2 + c], ic2[1][2 + c]);
            hp2[c] = hp1[c] - k * s3.bp - s3.lp;
        }
    }
#endif

    float y[2];
    for (int c = 0; c < 2; ++c)
        y[c] = select (false, lp1[c], lp2[c], hp1[c], hp2[c]);
    if (filter.ladderFade < 1.0f)
    {
        const double quarterTurns = 0.25 * (double) filter.ladderFade;
        const float sn = nolvdsp::sin2Pi (quarterTurns), cs = nolvdsp::cos2Pi (quarterTurns);
        for (int c = 0; c < 2; ++c)
            y[c] = y[c] * sn + select (true, lp1[c], lp2[c], hp1[c], hp2[c]) * cs;
    }
    l = y[0];
    r = y[1];
}
} // namespace nolvengine
