#pragma once
// The two oscillators of up to eight unison copies. Over a segment with no wave crossfade they run
// side by side, two oscillators to a register (renderSegment, UnisonSegment.cpp); sample by sample
// during a crossfade (render), two copies at a time in the two double lanes of a vector register
// (an odd copy on its own): the copies' increments, the held increments the band-limiting uses,
// the naive waves away from the corners, and the phase advance. Near a corner, during a wave
// crossfade and for the sine a lane takes the scalar oscillator (oscWave). Every lane does what
// the scalar steps do, operation for operation, and the copies are summed one after another as
// before, so the sum is the same, bit for bit, as copy after copy in scalar code.
// Render thread only.
#include <cmath>
#include <cstdint>

#include "processor/dsp/VoiceDsp.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
struct UnisonBank
{
    static constexpr int kCopies = 8;

    // Oscillator o (0, 1) of copy k: its phase (cycles, 0..1) and the increment its band-limiting
    // uses (see heldIncrement).
    alignas (16) double phase[2][kCopies] {};
    alignas (16) double held[2][kCopies] {};

    // One sample's settings: the base frequency fb (Hz), each oscillator's increment per Hz
    // (pitch factor x detune / rate), the spread width, levels, pulse widths, wave fades, and
    // each copy's gain, spread and drift factor.
    struct Settings
    {
        double fb = 0.0, base[2] { 0.0, 0.0 };
        float width = 0.0f, level[2] { 1.0f, 1.0f }, pulseWidth[2] { 0.5f, 0.5f };
        const WaveFade* fade[2] { nullptr, nullptr };
        const float* gain = nullptr;
        const float* spread = nullptr;
        const float* drift = nullptr;
    };

    // The first `count` copies: adds g * (o1 * level1 + o2 * level2) of each copy to sum and g^2
    // to power, copy after copy, and moves their phases on.
    void render (const Settings& s, int count, float& sum, float& power) noexcept
    {
        float out[2][kCopies];
        int k = 0;
#if NOLV_SSE2
        for (; k + 1 < count; k += 2)
        {
            const bool both = true;
            const __m128d spread = _mm_setr_pd ((double) s.spread[k], both ? (double) s.spread[k + 1] : 0.0);
            const __m128d drift = _mm_setr_pd ((double) s.drift[k], both ? (double) s.drift[k + 1] : 1.0);
            const __m128d fk = _mm_mul_pd (_mm_set1_pd (s.fb), _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (spread, _mm_set1_pd ((double) s.width))));
            for (int o = 0; o < 2; ++o)
            {
                const __m128d inc = _mm_mul_pd (_mm_mul_pd (fk, _mm_set1_pd (s.base[o])), drift);
                const __m128d a = _mm_load_pd (&phase[o][k]);
                const __m128d h = heldIncrement2 (_mm_load_pd (&held[o][k]), inc, a, (double) s.pulseWidth[o]);
                wave2 (a, h, *s.fade[o], s.pulseWidth[o], &out[o][k], both);

                // The phase moves on; past 1 it wraps by its whole part (p >= 0: truncation).
                __m128d p = _mm_add_pd (a, inc);
                const __m128d over = _mm_cmpge_pd (p, _mm_set1_pd (1.0));
                const __m128d whole = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (p));
                p = _mm_or_pd (_mm_and_pd (over, _mm_sub_pd (p, whole)), _mm_andnot_pd (over, p));
                _mm_store_pd (&held[o][k], h);
                _mm_store_pd (&phase[o][k], p);
            }
        }
#endif
        for (; k < count; ++k)
        {
            const double fk = s.fb * (1.0 + (double) s.spread[k] * (double) s.width);
            for (int o = 0; o < 2; ++o)
            {
                const double inc = fk * s.base[o] * (double) s.drift[k];
                held[o][k] = heldIncrement (held[o][k], inc, phase[o][k], true, (double) s.pulseWidth[o]);
                if (! naiveAwayFromCorners (phase[o][k], held[o][k], *s.fade[o], s.pulseWidth[o], out[o][k]))
                    out[o][k] = scalarWave (phase[o][k], held[o][k], *s.fade[o], s.pulseWidth[o]);
                double p = phase[o][k] + inc;
                if (p >= 1.0)
                    p -= floorOf (p);
                phase[o][k] = p;
            }
        }
        for (k = 0; k < count; ++k)
        {
            const float g = s.gain[k];
            sum += g * (out[0][k] * s.level[0] + out[1][k] * s.level[1]);
            power += g * g;
        }
    }

    // A segment's inputs (see renderSegment): per-sample arrays, and each copy's gain, spread
    // and drift of sample i at [i * stride + k] (stride 8), or one value per copy for the whole
    // segment (stride 0), each with its own stride. All eight entries are read: those of copies
    // not rendered are ignored but must hold finite values.
    static constexpr int kSegmentMax = 64;
    struct Segment
    {
        const double* fb = nullptr;
        const double* base[2] { nullptr, nullptr };
        const float* width = nullptr;
        const float* level[2] { nullptr, nullptr };
        const float* pulseWidth[2] { nullptr, nullptr };
        int wave[2] { waveSaw, waveSaw };
        const float* gain = nullptr;
        const float* spread = nullptr;
        const float* drift = nullptr;
        int gainStride = 8, spreadStride = 8, driftStride = 8;
        // fb, width and both bases the same at every sample of the segment: with the spreads
        // and drifts resting too (strides 0), each oscillator's increment is worked out once.
        bool steadyPitch = false;
    };

    // render () for n <= kSegmentMax samples with no wave crossfade running, into sum[i] and
    // power[i], added up copy after copy as render () adds them. Two copies at a time run side by
    // side over the segment (UnisonSegment.cpp).
    void renderSegment (const Segment& s, int count, int n, float* sum, float* power) noexcept;

    // Scratch of renderSegment: each oscillator's samples, and a sine's phases.
    alignas (16) float segmentOut[2][kCopies][kSegmentMax] {};
    alignas (16) double sinePhase[2][kCopies][kSegmentMax] {};

private:
    // oscWave's value where it is the naive wave (away from every corner, no crossfade); false
    // where oscWave has more to do.
    static bool naiveAwayFromCorners (double a, double d, const WaveFade& fade, float pulseWidth, float& out) noexcept
    {
        if (fade.fading() || ! (d > 0.0 && d < 0.5))
            return false;
        switch (fade.wave())
        {
            case waveSaw:
                if (! farFrom (a, 0.0, d))
                    return false;
                out = (float) (2.0 * a - 1.0);
                return true;
            case waveSquare:
                if (! (farFrom (a, 0.0, d) && farFrom (a, 0.5, d)))
                    return false;
                out = (float) (a < 0.5 ? 1.0 : -1.0);
                return true;
            case waveTriangle:
                if (! (farFrom (a, 0.0, d) && farFrom (a, 0.5, d)))
                    return false;
                out = (float) (4.0 * std::abs (a - 0.5) - 1.0);
                return true;
            case wavePulse:
            {
                const double w = (double) (pulseWidth < 0.05f ? 0.05f : (pulseWidth > 0.95f ? 0.95f : pulseWidth));
                if (! (farFrom (a, 0.0, d) && farFrom (a, w, d)))
                    return false;
                out = (float) ((a < w ? 1.0 : -1.0) - (2.0 * w - 1.0));
                return true;
            }
            default:
                return false;
        }
    }

    // An oscillator sample, crossfaded while its wave changes.
    static float scalarWave (double a, double d, const WaveFade& fade, float width) noexcept
    {
        const float now = oscWave (a, d, fade.wave(), width);
        if (! fade.fading())
            return now;
        return equalPowerMix (oscWave (a, d, fade.previous(), width), now, fade.position());
    }

#if NOLV_SSE2
    struct LaneStep;   // one sample of two oscillators over a segment (UnisonSegment.cpp)

    static __m128d select (__m128d mask, __m128d yes, __m128d no) noexcept
    {
        return _mm_or_pd (_mm_and_pd (mask, yes), _mm_andnot_pd (mask, no));
    }

    static __m128d absolute (__m128d v) noexcept
    {
        return _mm_andnot_pd (_mm_set1_pd (-0.0), v);
    }

    // heldIncrement for two lanes (testWidth on).
    static __m128d heldIncrement2 (__m128d held, __m128d inc, __m128d phase, double width) noexcept
    {
        const __m128d zero = _mm_setzero_pd(), quarter = _mm_set1_pd (0.25);
        const __m128d takeInc = _mm_or_pd (_mm_cmple_pd (held, zero), _mm_cmpeq_pd (inc, held));
        const __m128d m = select (_mm_cmpgt_pd (inc, held), inc, held);
        const __m128d reach = select (_mm_cmple_pd (m, quarter), _mm_add_pd (m, m), m);
        const __m128d wide = _mm_cmpge_pd (reach, quarter);
        const __m128d near = _mm_or_pd (_mm_or_pd (_mm_cmplt_pd (phase, reach), _mm_cmpgt_pd (phase, _mm_sub_pd (_mm_set1_pd (1.0), reach))),
                                        _mm_or_pd (_mm_cmplt_pd (absolute (_mm_sub_pd (phase, _mm_set1_pd (0.5))), reach),
                                                   _mm_cmplt_pd (absolute (_mm_sub_pd (phase, _mm_set1_pd (width))), reach)));
        const __m128d keepHeld = _mm_andnot_pd (_mm_or_pd (takeInc, wide), near);
        return select (keepHeld, held, inc);
    }

    // farFrom for two lanes.
    static __m128d far2 (__m128d a, double p, __m128d twoD) noexcept
    {
        const __m128d gap = absolute (_mm_sub_pd (a, _mm_set1_pd (p)));
        return _mm_and_pd (_mm_cmpge_pd (gap, twoD), _mm_cmple_pd (gap, _mm_sub_pd (_mm_set1_pd (1.0), twoD)));
    }

    // The oscillator's two lanes into out[0], out[1] (out[1] only when both): the naive wave
    // where oscWave would take it, the scalar oscillator elsewhere.
    static void wave2 (__m128d a, __m128d d, const WaveFade& fade, float pulseWidth, float* out, bool both) noexcept
    {
        const int wave = fade.wave();
        if (! fade.fading() && wave != waveSine)
        {
            const __m128d one = _mm_set1_pd (1.0), twoD = _mm_add_pd (d, d);
            const __m128d correct = _mm_and_pd (_mm_cmpgt_pd (d, _mm_setzero_pd()), _mm_cmplt_pd (d, _mm_set1_pd (0.5)));
            __m128d naive, far;
            switch (wave)
            {
                case waveSaw:
                    naive = _mm_sub_pd (_mm_add_pd (a, a), one);
                    far = far2 (a, 0.0, twoD);
                    break;
                case waveSquare:
                    naive = select (_mm_cmplt_pd (a, _mm_set1_pd (0.5)), one, _mm_set1_pd (-1.0));
                    far = _mm_and_pd (far2 (a, 0.0, twoD), far2 (a, 0.5, twoD));
                    break;
                case waveTriangle:
                    naive = _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (4.0), absolute (_mm_sub_pd (a, _mm_set1_pd (0.5)))), one);
                    far = _mm_and_pd (far2 (a, 0.0, twoD), far2 (a, 0.5, twoD));
                    break;
                case wavePulse:
                {
                    const double w = (double) (pulseWidth < 0.05f ? 0.05f : (pulseWidth > 0.95f ? 0.95f : pulseWidth));
                    naive = _mm_sub_pd (select (_mm_cmplt_pd (a, _mm_set1_pd (w)), one, _mm_set1_pd (-1.0)), _mm_set1_pd (2.0 * w - 1.0));
                    far = _mm_and_pd (far2 (a, 0.0, twoD), far2 (a, w, twoD));
                    break;
                }
                default:
                    naive = far = _mm_setzero_pd();
                    break;
            }
            const int naiveLanes = _mm_movemask_pd (_mm_or_pd (_mm_andnot_pd (correct, _mm_castsi128_pd (_mm_set1_epi32 (-1))), far));
            if ((naiveLanes & 1) != 0 && (! both || (naiveLanes & 2) != 0))
            {
                const __m128 f = _mm_cvtpd_ps (naive);
                out[0] = _mm_cvtss_f32 (f);
                if (both)
                    out[1] = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
                return;
            }
        }
        alignas (16) double av[2], dv[2];
        _mm_store_pd (av, a);
        _mm_store_pd (dv, d);
        out[0] = scalarWave (av[0], dv[0], fade, pulseWidth);
        if (both)
            out[1] = scalarWave (av[1], dv[1], fade, pulseWidth);
    }
#endif
};
} // namespace nolvdsp
