#pragma once
// One envelope: attack to a peak, decay to a sustain level, release to zero, each segment shaped by
// its curve control. The amplitude and the filter envelope are two of these; the amplitude one
// peaks at the note's velocity gain, the filter one at 1. Render thread only.
#include "processor/dsp/Memo.h"
#include "processor/dsp/VoiceDsp.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
// A stage ends when its position reaches 1. The margin keeps a stage of n samples n samples long
// when its time, stored as a float parameter, lands a hair above n samples.
constexpr double kStageEnd = 1.0 - 1.0e-6;

class Envelope
{
public:
    // What shapes this sample: positions per sample of each stage, the peak and sustain levels
    // and the three curve controls.
    struct Shape
    {
        double attackRate, decayRate, releaseRate;
        float peak, sustain;
        float attackCurve, decayCurve, releaseCurve;
    };

    int currentStage() const noexcept { return stage; }   // envIdle .. envRelease
    float currentLevel() const noexcept { return level; }

    // The level the running stage goes on from (a new note's start, a level held down to a
    // softer note's peak).
    void setLevel (float v) noexcept { level = v; }

    void clear() noexcept
    {
        stage = envIdle;
        level = releaseFrom = attackFrom = 0.0f;
        pos = 0.0;
    }

    // A note starts: attack from wherever the level is.
    void start() noexcept
    {
        attackFrom = level;
        pos = 0.0;
        stage = envAttack;
    }

    // The note ends: release from wherever the level is (an idle envelope stays idle).
    void release() noexcept
    {
        if (stage == envIdle)
            return;
        pos = 0.0;
        releaseFrom = level;
        stage = envRelease;
    }

    // Silence at once (all sound off).
    void stop() noexcept
    {
        stage = envIdle;
        level = 0.0f;
    }

    // step () for n samples (n <= kRunMax) with one shape, each sample's level into out: the same
    // values, the stage positions summed one after another as before and the curves of a stage's
    // run of samples worked out side by side.
    static constexpr int kRunMax = 64;
    void run (const Shape& s, float* out, int n) noexcept
    {
        for (int i = 0; i < n;)
        {
            if (stage == envSustain || stage == envIdle || (stage != envAttack && stage != envDecay && stage != envRelease))
            {
                const float v = stage == envSustain ? s.sustain : 0.0f;
                for (; i < n; ++i)
                    out[i] = v;
                level = v;
                return;
            }
            const int c = stage == envAttack ? 0 : (stage == envDecay ? 1 : 2);
            const double rate = c == 0 ? s.attackRate : (c == 1 ? s.decayRate : s.releaseRate);
            double positions[kRunMax];
            int j = i;
            bool ended = false;
            for (; j < n; ++j)
            {
                pos += rate;
                if (pos >= kStageEnd)
                {
                    ended = true;
                    break;
                }
                positions[j - i] = pos;
            }
            const int m = j - i;
            if (m > 0)
            {
                const float cc = c == 0 ? s.attackCurve : (c == 1 ? s.decayCurve : s.releaseCurve);
                float curveValues[kRunMax];
                curves (positions, cc, curve[(size_t) c].get (cc, envCurveDenominator), curveValues, m);
                float* o = out + i;
                if (c == 0)
                    for (int k = 0; k < m; ++k)
                        o[k] = attackFrom + (s.peak - attackFrom) * curveValues[k];
                else if (c == 1)
                    for (int k = 0; k < m; ++k)
                        o[k] = s.peak + (s.sustain - s.peak) * curveValues[k];
                else
                    for (int k = 0; k < m; ++k)
                        o[k] = releaseFrom * (1.0f - curveValues[k]);
                level = o[m - 1];
            }
            i = j;
            if (ended)
            {
                // The stage's end, as step () takes it.
                if (c == 0)
                {
                    level = s.peak;
                    stage = envDecay;
                    pos = 0.0;
                }
                else if (c == 1)
                {
                    level = s.sustain;
                    stage = envSustain;
                }
                else
                {
                    stage = envIdle;
                    level = 0.0f;
                }
                out[i++] = level;
            }
        }
    }

    float step (const Shape& s) noexcept
    {
        switch (stage)
        {
            case envAttack:
                pos += s.attackRate;
                if (pos >= kStageEnd)
                {
                    level = s.peak;
                    stage = envDecay;
                    pos = 0.0;
                }
                else
                {
                    level = attackFrom + (s.peak - attackFrom) * envCurve ((float) pos, s.attackCurve, curve[0].get (s.attackCurve, envCurveDenominator));
                }
                break;
            case envDecay:
                pos += s.decayRate;
                if (pos >= kStageEnd)
                {
                    level = s.sustain;
                    stage = envSustain;
                }
                else
                {
                    level = s.peak + (s.sustain - s.peak) * envCurve ((float) pos, s.decayCurve, curve[1].get (s.decayCurve, envCurveDenominator));
                }
                break;
            case envSustain:
                level = s.sustain;
                break;
            case envRelease:
                pos += s.releaseRate;
                if (pos >= kStageEnd)
                {
                    stage = envIdle;
                    level = 0.0f;
                }
                else
                {
                    level = releaseFrom * (1.0f - envCurve ((float) pos, s.releaseCurve, curve[2].get (s.releaseCurve, envCurveDenominator)));
                }
                break;
            default:
                level = 0.0f;
                break;
        }
        return level;
    }

private:
    friend struct EnvelopeProbe;   // tests read the level a release started from

    int stage = envIdle;
    float level = 0.0f;
    float releaseFrom = 0.0f, attackFrom = 0.0f;
    double pos = 0.0;   // position within the stage (0..1), summed in double so long stages keep their time

    // Curve denominators of attack, decay and release, kept while their controls rest.
    std::array<Memo<double>, 3> curve;

    // envCurve ((float) position[k], c, denominator) for m positions.
    static void curves (const double* position, float c, double denominator, float* out, int m) noexcept
    {
        if (std::abs (c) < 0.001f)
        {
            for (int k = 0; k < m; ++k)
                out[k] = (float) position[k];
            return;
        }
        int k = 0;
#if NOLV_SSE2
        const __m128d sixC = _mm_set1_pd (6.0 * c), den = _mm_set1_pd (denominator), one = _mm_set1_pd (1.0);
        for (; k + 1 < m; k += 2)
        {
            // (float) position, as envCurve takes it, then back to double.
            const __m128 pf = _mm_cvtpd_ps (_mm_loadu_pd (position + k));
            const __m128d e = expD2 (_mm_mul_pd (sixC, _mm_cvtps_pd (pf)));
            const __m128 r = _mm_cvtpd_ps (_mm_div_pd (_mm_sub_pd (e, one), den));
            alignas (16) float v[4];
            _mm_store_ps (v, r);
            out[k] = v[0];
            out[k + 1] = v[1];
        }
#endif
        for (; k < m; ++k)
            out[k] = envCurve ((float) position[k], c, denominator);
    }

#if NOLV_SSE2
    // fastExpD for two lanes: each lane takes its steps (the rounding to the nearest whole
    // power through a 32-bit truncation, as |n| stays below 1100 here).
    static __m128d expD2 (__m128d x) noexcept
    {
        x = _mm_max_pd (_mm_set1_pd (-700.0), _mm_min_pd (x, _mm_set1_pd (700.0)));
        const __m128d t = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634074)), _mm_set1_pd (0.5));
        const __m128i ti = _mm_cvttpd_epi32 (t);
        __m128d n = _mm_cvtepi32_pd (ti);
        const __m128d above = _mm_cmpgt_pd (n, t);
        n = _mm_sub_pd (n, _mm_and_pd (above, _mm_set1_pd (1.0)));
        const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (n, _mm_set1_pd (6.93147180369123816490e-01))),
                                      _mm_mul_pd (n, _mm_set1_pd (1.90821492927058770002e-10)));
        static constexpr double kCoef[] = { 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                                            1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                                            1.0 / 6.0, 0.5, 1.0, 1.0 };
        __m128d p = _mm_set1_pd (1.0 / 6227020800.0);
        for (double k : kCoef)
            p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (k));
        // 2^n from the exponent bits: n + 1023 is positive here.
        const __m128i biased = _mm_add_epi32 (_mm_cvttpd_epi32 (n), _mm_set1_epi32 (1023));
        const __m128i bits = _mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52);
        return _mm_mul_pd (p, _mm_castsi128_pd (bits));
    }
#endif
};
} // namespace nolvdsp
