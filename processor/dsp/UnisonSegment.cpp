// The unison copies over a segment with no wave crossfade (render thread). Two oscillators run
// side by side in the lanes of a register, sample after sample over the segment, each phase a
// short recursion of its own: one oscillator of two copies, or (a copy on its own) both
// oscillators of one copy. The copies' samples are then summed copy after copy, four samples side
// by side. Every value is the one the copy-by-copy scalar steps give (render ()), bit for bit.
//
// Most samples of an oscillator lie far from every corner of its wave. There the held increment
// is the increment, the wave is its naive shape, and the phase stays below 1 after its step, so
// none of the scalar tests need to run: a sample is "clear" when its phase keeps a distance of
// R = 2 max (increment, held increment) from 0, 1, 1/2 and the pulse width, and R is at least
// 1e-9. R bounds the reach heldIncrement tests with (2m or m, for m that maximum) and the two
// increments farFrom keeps clear, so a clear sample passes each of those tests the same way; the
// phase, at most 1 - R before a step of at most R / 2, stays below 1. Other samples take the
// scalar steps.
#include "processor/dsp/UnisonBank.h"

#include <cassert>

namespace nolvdsp
{
namespace
{
// The pulse wave's corner is its width held to 0.05 .. 0.95, heldIncrement's the width as it
// stands: the clear test covers both only where they are the same.
bool widthsInRange (const float* w, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! (w[i] >= 0.05f && w[i] <= 0.95f))
            return false;
    return true;
}
} // namespace

#if NOLV_SSE2
struct UnisonBank::LaneStep
{
    int wave[2];
    const WaveFade* still[2];
    const float* pulseWidth[2];   // each lane's pulse widths over the segment
    float* out[2];                // each lane's row of segmentOut
    double* sinePhase[2];         // each lane's row of sinePhase
    bool* sinesInCycle;

    // The naive wave (the sine's is taken from its phase after the segment).
    static __m128d naiveOf (int wave, __m128d x, __m128d w) noexcept
    {
        const __m128d one = _mm_set1_pd (1.0), minusOne = _mm_set1_pd (-1.0), half = _mm_set1_pd (0.5);
        switch (wave)
        {
            case waveSaw: return _mm_sub_pd (_mm_add_pd (x, x), one);
            case waveSquare: return select (_mm_cmplt_pd (x, half), one, minusOne);
            case waveTriangle: return _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (4.0), absolute (_mm_sub_pd (x, half))), one);
            case wavePulse: return _mm_sub_pd (select (_mm_cmplt_pd (x, w), one, minusOne), _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (2.0), w), one));
            default: return _mm_setzero_pd();
        }
    }

    // Sample i of both lanes: phase x, held increment h, increment inc.
    NOLV_ALWAYS_INLINE void step (__m128d& x, __m128d& h, __m128d inc, int i) const noexcept
    {
        const __m128d one = _mm_set1_pd (1.0), half = _mm_set1_pd (0.5);
        const float pw[2] = { pulseWidth[0][i], pulseWidth[1][i] };
        const __m128d w = _mm_setr_pd ((double) pw[0], (double) pw[1]);
        const __m128d m = _mm_max_pd (inc, h);
        const __m128d r = _mm_add_pd (m, m);
        __m128d clear = _mm_and_pd (_mm_cmpge_pd (x, r), _mm_cmple_pd (x, _mm_sub_pd (one, r)));
        clear = _mm_and_pd (clear, _mm_cmpge_pd (absolute (_mm_sub_pd (x, half)), r));
        clear = _mm_and_pd (clear, _mm_cmpge_pd (absolute (_mm_sub_pd (x, w)), r));
        clear = _mm_and_pd (clear, _mm_cmpge_pd (r, _mm_set1_pd (1.0e-9)));
        if (_mm_movemask_pd (clear) == 3)
        {
            h = inc;
            __m128d naive = naiveOf (wave[0], x, w);
            if (wave[1] != wave[0])
                naive = _mm_move_sd (naiveOf (wave[1], x, w), naive);
            const __m128 f = _mm_cvtpd_ps (naive);
            out[0][i] = _mm_cvtss_f32 (f);
            out[1][i] = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
            if (wave[0] == waveSine)
                _mm_storel_pd (&sinePhase[0][i], x);
            if (wave[1] == waveSine)
                _mm_storeh_pd (&sinePhase[1][i], x);
            x = _mm_add_pd (x, inc);
            return;
        }
        alignas (16) double xs[2], hs[2], is[2];
        _mm_store_pd (xs, x);
        _mm_store_pd (hs, h);
        _mm_store_pd (is, inc);
        for (int l = 0; l < 2; ++l)
        {
            hs[l] = heldIncrement (hs[l], is[l], xs[l], true, (double) pw[l]);
            if (wave[l] == waveSine)
            {
                sinePhase[l][i] = xs[l];
                *sinesInCycle = *sinesInCycle && xs[l] >= 0.0 && xs[l] < 1.0;
            }
            else if (! naiveAwayFromCorners (xs[l], hs[l], *still[l], pw[l], out[l][i]))
            {
                out[l][i] = oscWave (xs[l], hs[l], wave[l], pw[l]);
            }
            double p = xs[l] + is[l];
            if (p >= 1.0)
                p -= floorOf (p);
            xs[l] = p;
        }
        h = _mm_setr_pd (hs[0], hs[1]);
        x = _mm_setr_pd (xs[0], xs[1]);
    }
};
#endif

void UnisonBank::renderSegment (const Segment& s, int count, int n, float* sum, float* power) noexcept
{
    assert (n > 0 && n <= kSegmentMax && count >= 1 && count <= kCopies);
    WaveFade still[2];
    for (int o = 0; o < 2; ++o)
        still[o].hold (s.wave[o]);
    const int gainStride = s.gainStride, spreadStride = s.spreadStride, driftStride = s.driftStride;
    bool sinesInCycle = true;   // every sine phase within 0 .. 1 (sin2PiOfCycle's range)

    // Every sample's increments the same (the scalar path below works them out at each sample).
    [[maybe_unused]] const bool steady = s.steadyPitch && spreadStride == 0 && driftStride == 0;
#if NOLV_SSE2
    const bool sideBySide = (s.wave[0] != wavePulse || widthsInRange (s.pulseWidth[0], n))
                            && (s.wave[1] != wavePulse || widthsInRange (s.pulseWidth[1], n));
#else
    const bool sideBySide = false;
#endif

    if (sideBySide)
    {
#if NOLV_SSE2
        const __m128d one = _mm_set1_pd (1.0);
        int k = 0;
        // Two copies: oscillator o of copies k and k + 1 in the two lanes.
        for (; k + 1 < count; k += 2)
        {
            LaneStep lanes[2];
            for (int o = 0; o < 2; ++o)
                lanes[o] = { { s.wave[o], s.wave[o] }, { &still[o], &still[o] }, { s.pulseWidth[o], s.pulseWidth[o] },
                             { segmentOut[o][k], segmentOut[o][k + 1] }, { sinePhase[o][k], sinePhase[o][k + 1] }, &sinesInCycle };
            __m128d a[2] = { _mm_load_pd (&phase[0][k]), _mm_load_pd (&phase[1][k]) };
            __m128d h[2] = { _mm_load_pd (&held[0][k]), _mm_load_pd (&held[1][k]) };
            auto incOf = [&s, k, spreadStride, driftStride, one] (int i, int o) noexcept
            {
                const __m128d spread = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (s.spread + i * spreadStride + k))));
                const __m128d drift = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (s.drift + i * driftStride + k))));
                const __m128d fk = _mm_mul_pd (_mm_set1_pd (s.fb[i]), _mm_add_pd (one, _mm_mul_pd (spread, _mm_set1_pd ((double) s.width[i]))));
                return _mm_mul_pd (_mm_mul_pd (fk, _mm_set1_pd (s.base[o][i])), drift);
            };
            if (steady)
            {
                const __m128d inc[2] = { incOf (0, 0), incOf (0, 1) };
                for (int i = 0; i < n; ++i)
                    for (int o = 0; o < 2; ++o)
                        lanes[o].step (a[o], h[o], inc[o], i);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    for (int o = 0; o < 2; ++o)
                        lanes[o].step (a[o], h[o], incOf (i, o), i);
            }
            for (int o = 0; o < 2; ++o)
            {
                _mm_store_pd (&phase[o][k], a[o]);
                _mm_store_pd (&held[o][k], h[o]);
            }
        }
        // A copy on its own: its two oscillators in the two lanes.
        if (k < count)
        {
            const LaneStep lane { { s.wave[0], s.wave[1] }, { &still[0], &still[1] }, { s.pulseWidth[0], s.pulseWidth[1] },
                                  { segmentOut[0][k], segmentOut[1][k] }, { sinePhase[0][k], sinePhase[1][k] }, &sinesInCycle };
            __m128d a = _mm_setr_pd (phase[0][k], phase[1][k]);
            __m128d h = _mm_setr_pd (held[0][k], held[1][k]);
            auto incOf = [&s, k, spreadStride, driftStride] (int i) noexcept
            {
                const double fk = s.fb[i] * (1.0 + (double) s.spread[i * spreadStride + k] * (double) s.width[i]);
                return _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (fk), _mm_setr_pd (s.base[0][i], s.base[1][i])),
                                   _mm_set1_pd ((double) s.drift[i * driftStride + k]));
            };
            if (steady)
            {
                const __m128d inc = incOf (0);
                for (int i = 0; i < n; ++i)
                    lane.step (a, h, inc, i);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    lane.step (a, h, incOf (i), i);
            }
            _mm_storel_pd (&phase[0][k], a);
            _mm_storeh_pd (&phase[1][k], a);
            _mm_storel_pd (&held[0][k], h);
            _mm_storeh_pd (&held[1][k], h);
        }
#endif
    }
    else
    {
        // Copy after copy, sample after sample: the scalar steps as they stand.
        for (int k = 0; k < count; ++k)
        {
            for (int o = 0; o < 2; ++o)
            {
                double x = phase[o][k], hk = held[o][k];
                for (int i = 0; i < n; ++i)
                {
                    const double fk = s.fb[i] * (1.0 + (double) s.spread[i * spreadStride + k] * (double) s.width[i]);
                    const double inc = fk * s.base[o][i] * (double) s.drift[i * driftStride + k];
                    const float pw = s.pulseWidth[o][i];
                    hk = heldIncrement (hk, inc, x, true, (double) pw);
                    float& out = segmentOut[o][k][i];
                    if (s.wave[o] == waveSine)
                    {
                        sinePhase[o][k][i] = x;
                        sinesInCycle = sinesInCycle && x >= 0.0 && x < 1.0;
                    }
                    else if (! naiveAwayFromCorners (x, hk, still[o], pw, out))
                    {
                        out = oscWave (x, hk, s.wave[o], pw);
                    }
                    x += inc;
                    if (x >= 1.0)
                        x -= floorOf (x);
                }
                phase[o][k] = x;
                held[o][k] = hk;
            }
        }
    }

    // A sine's samples from its phases, side by side (sin2PiOfCycle is sin2Pi within a cycle).
    for (int o = 0; o < 2; ++o)
    {
        if (s.wave[o] != waveSine)
            continue;
        for (int k = 0; k < count; ++k)
        {
            const double* ph = sinePhase[o][k];
            float* out = segmentOut[o][k];
            if (sinesInCycle)
                for (int i = 0; i < n; ++i)
                    out[i] = sin2PiOfCycle (ph[i]);
            else
                for (int i = 0; i < n; ++i)
                    out[i] = sin2Pi (ph[i]);
        }
    }

    // The copies summed one after another: sum += g (o1 level1 + o2 level2), power += g^2.
    int i = 0;
#if NOLV_SSE2
    for (; i + 4 <= n; i += 4)
    {
        const __m128 l1 = _mm_loadu_ps (s.level[0] + i), l2 = _mm_loadu_ps (s.level[1] + i);
        __m128 total = _mm_setzero_ps(), pw = _mm_setzero_ps();
        for (int k = 0; k < count; ++k)
        {
            const __m128 g = gainStride == 0 ? _mm_set1_ps (s.gain[k])
                                         : _mm_setr_ps (s.gain[i * 8 + k], s.gain[(i + 1) * 8 + k], s.gain[(i + 2) * 8 + k], s.gain[(i + 3) * 8 + k]);
            const __m128 mix = _mm_add_ps (_mm_mul_ps (_mm_load_ps (&segmentOut[0][k][i]), l1), _mm_mul_ps (_mm_load_ps (&segmentOut[1][k][i]), l2));
            total = _mm_add_ps (total, _mm_mul_ps (g, mix));
            pw = _mm_add_ps (pw, _mm_mul_ps (g, g));
        }
        _mm_storeu_ps (sum + i, total);
        _mm_storeu_ps (power + i, pw);
    }
#endif
    for (; i < n; ++i)
    {
        float total = 0.0f, pw = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            const float g = s.gain[i * gainStride + k];
            total += g * (segmentOut[0][k][i] * s.level[0][i] + segmentOut[1][k][i] * s.level[1][i]);
            pw += g * g;
        }
        sum[i] = total;
        power[i] = pw;
    }
}
} // namespace nolvdsp
