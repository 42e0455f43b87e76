#include "processor/dsp/HaloResonator.h"

#include <algorithm>
#include <cmath>

#include "processor/dsp/FastMath.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
namespace
{

inline HaloResonator::Rotor rotorAt (double angle) noexcept
{
    return { (float) std::cos (angle), (float) std::sin (angle) };
}

// Complex product, then one Newton step towards unit magnitude so rounding cannot make the
// rotor grow or shrink over hours of play.
[[maybe_unused]] inline void advanceRotor (HaloResonator::Rotor& z, const HaloResonator::Rotor& step) noexcept
{
    const float re = z.re * step.re - z.im * step.im;
    const float im = z.re * step.im + z.im * step.re;
    const float fix = 1.5f - 0.5f * (re * re + im * im);
    z.re = re * fix;
    z.im = im * fix;
}
} // namespace

float HaloResonator::ringTime (float res) noexcept
{
    // 5.64385605 = log2 50: 50 ms at 0, 2.5 s at 1.
    return 0.05f * fastExp2 (5.64385605f * res);
}

HaloResonator::BankShape HaloResonator::bankShape (float res, float tone, float width) noexcept
{
    BankShape s;
    s.ringTime = ringTime (res);
    // 7.5 dB per octave of loss at tone 0, in log2 amplitude units (0.166096404 = log2(10)/20).
    s.tilt = -0.166096404f * 7.5f * (1.0f - tone);
    s.decayTilt = fastLog2 (0.55f + 0.45f * tone);
    // The width's rotation, up to 0.85 of an eighth of a turn.
    const double turns = (double) std::clamp (width, 0.0f, 1.0f) * 0.85 * 0.125;
    s.c = cos2Pi (turns);
    s.sn = sin2Pi (turns);
    return s;
}

namespace
{
// One partial's design without a branch (the loop over the bank runs in vector registers): the
// same values as the case-by-case form, as max (fk, 500) / 500 is exactly 1 at and below 500 Hz.
NOLV_ALWAYS_INLINE void designLane (float fk, float side, const HaloResonator::BankShape& shape, float rate,
                                    float& freq, float& g, float& q, float& damp, float& amp,
                                    float& gainL, float& gainR) noexcept
{
    fk = std::min (fk, 0.45f * rate);
    freq = fk;
    g = tanPi (fk / rate);

    const float oct = fastLog2 (std::max (fk, 500.0f) / 500.0f);
    const float low = std::min (std::max (1.0f, fk), 500.0f) / 500.0f;

    // Silent below 200 Hz, in by 320 Hz, rising to 500 Hz, tilted above, out between 3 and 4.5 kHz.
    const float b = HaloResonator::smoothStep (std::min (std::max ((fk - 200.0f) / 120.0f, 0.0f), 1.0f));
    const float h = HaloResonator::smoothStep (std::min (std::max ((fk - 3000.0f) / 1500.0f, 0.0f), 1.0f));
    amp = b * low * (1.0f - h) * fastExp2 (shape.tilt * oct);

    // Q of a resonator whose energy falls 60 dB in the partial's ring time.
    const float tk = shape.ringTime * fastExp2 (oct * shape.decayTilt);
    q = 0.454545438f * fk * tk;
    damp = 1.0f / std::min (2000.0f, std::max (q, 14.0f));

    gainL = amp * (shape.c - side * shape.sn);
    gainR = amp * (shape.c + side * shape.sn);
}
} // namespace

HaloResonator::PartialDesign HaloResonator::designPartial (int k, float fk, const BankShape& shape, float rate) noexcept
{
    PartialDesign d;
    designLane (fk, kSide[k], shape, rate, d.freq, d.g, d.q, d.damp, d.amp, d.gainL, d.gainR);
    return d;
}

void HaloResonator::prepare (const ProcessSpec& spec)
{
    const double sampleRate = spec.sampleRate;
    rate = (float) sampleRate;
    glideCoef = (float) (1.0 - std::exp (-1.0 / (0.005 * sampleRate)));
    fadeInStep = (float) (1.0 / std::max (1.0, 0.03 * sampleRate));

    for (int k = 0; k < kNumPartials; ++k)
    {
        const double twoPiOverRate = 2.0 * 3.14159265358979323846 * kUpdateInterval / sampleRate;
        stepA[(size_t) k] = rotorAt (twoPiOverRate * kDriftRateA[k]);
        stepB[(size_t) k] = rotorAt (twoPiOverRate * kDriftRateB[k]);
    }

    const double hpFreq = std::min (0.45 * sampleRate, 150.0);
    hpG = (float) std::tan (3.14159265358979323846 * hpFreq / sampleRate);
    for (int s = 0; s < 2; ++s)
    {
        hpA1[(size_t) s] = 1.0f / (1.0f + hpG * (hpG + kHpDamp[s]));
        hpA2[(size_t) s] = hpG * hpA1[(size_t) s];
        hpA3[(size_t) s] = hpG * hpA2[(size_t) s];
    }

    reset();
}

void HaloResonator::reset() noexcept
{
    ic1.fill (0.0f);
    ic2.fill (0.0f);
    g.fill (0.0f);
    damp.fill (0.0f);
    gainL.fill (0.0f);
    gainR.fill (0.0f);
    dG.fill (0.0f);
    dDamp.fill (0.0f);
    dGainL.fill (0.0f);
    dGainR.fill (0.0f);
    for (int k = 0; k < kNumPartials; ++k)
    {
        rotorA[(size_t) k] = rotorAt (0.7 * k);
        rotorB[(size_t) k] = rotorAt (0.9 + 2.1 * k);
    }
    countdown = 0;
    coefsReady = false;
    fadeIn = 0.0f;
    hpState.fill (0.0f);
    freq = -1.0f;
}

void HaloResonator::computeCoefficients (float res, float tone, float width, bool ramped) noexcept
{
    const float f0 = std::max (5.0f, std::min (freq, 0.1f * rate));
    const std::array<uint32_t, 3> key { nolvdsp::floatBits (res), nolvdsp::floatBits (tone), nolvdsp::floatBits (width) };
    if (! shapeValid || key != shapeKey)
    {
        shapeCache = bankShape (res, tone, width);
        shapeKey = key;
        shapeValid = true;
    }
    const auto& shape = shapeCache;

    // Each partial's frequency: a linear approximation of 2^(cents/1200) (0.00057762 ~ ln 2 / 1200),
    // the rotors swinging each partial by up to +-2 cents around its fixed detune.
    float fk[kNumPartials];
#if NOLV_SSE2
    // The sixteen rotors four at a time, each lane advanceRotor's steps.
    alignas (16) float imA[kNumPartials], imB[kNumPartials];
    auto advanceFour = [] (Rotor* z, const Rotor* step, float* imOut) noexcept
    {
        float* zf = &z->re;
        const float* sf = &step->re;
        const __m128 z0 = _mm_load_ps (zf), z1 = _mm_load_ps (zf + 4);
        const __m128 s0 = _mm_load_ps (sf), s1 = _mm_load_ps (sf + 4);
        const __m128 zr = _mm_shuffle_ps (z0, z1, _MM_SHUFFLE (2, 0, 2, 0)), zi = _mm_shuffle_ps (z0, z1, _MM_SHUFFLE (3, 1, 3, 1));
        const __m128 sr = _mm_shuffle_ps (s0, s1, _MM_SHUFFLE (2, 0, 2, 0)), si = _mm_shuffle_ps (s0, s1, _MM_SHUFFLE (3, 1, 3, 1));
        const __m128 re = _mm_sub_ps (_mm_mul_ps (zr, sr), _mm_mul_ps (zi, si));
        const __m128 im = _mm_add_ps (_mm_mul_ps (zr, si), _mm_mul_ps (zi, sr));
        const __m128 fix = _mm_sub_ps (_mm_set1_ps (1.5f), _mm_mul_ps (_mm_set1_ps (0.5f), _mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im))));
        const __m128 nr = _mm_mul_ps (re, fix), ni = _mm_mul_ps (im, fix);
        _mm_store_ps (zf, _mm_unpacklo_ps (nr, ni));
        _mm_store_ps (zf + 4, _mm_unpackhi_ps (nr, ni));
        _mm_store_ps (imOut, ni);
    };
    static_assert (sizeof (Rotor) == 2 * sizeof (float));
    for (size_t k = 0; k < (size_t) kNumPartials; k += 4)
    {
        advanceFour (&rotorA[k], &stepA[k], &imA[k]);
        advanceFour (&rotorB[k], &stepB[k], &imB[k]);
    }
    for (size_t k = 0; k < (size_t) kNumPartials; ++k)
        fk[k] = kHarm[k] * f0 * (1.0f + 0.00057762f * (imA[k] + imB[k] + kDetune[k]));
#else
    for (size_t k = 0; k < (size_t) kNumPartials; ++k)
    {
        advanceRotor (rotorA[k], stepA[k]);
        advanceRotor (rotorB[k], stepB[k]);
        fk[k] = kHarm[k] * f0 * (1.0f + 0.00057762f * (rotorA[k].im + rotorB[k].im + kDetune[k]));
    }
#endif

    // The eight designs side by side.
    float nG[kNumPartials], nDamp[kNumPartials], nL[kNumPartials], nR[kNumPartials];
    for (size_t k = 0; k < (size_t) kNumPartials; ++k)
    {
        float freqK, qK, ampK;
        designLane (fk[k], kSide[k], shape, rate, freqK, nG[k], qK, nDamp[k], ampK, nL[k], nR[k]);
    }

    if (ramped)
    {
        constexpr float r = 1.0f / (float) kUpdateInterval;
        for (size_t k = 0; k < (size_t) kNumPartials; ++k)
        {
            dG[k] = (nG[k] - g[k]) * r;
            dDamp[k] = (nDamp[k] - damp[k]) * r;
            dGainL[k] = (nL[k] - gainL[k]) * r;
            dGainR[k] = (nR[k] - gainR[k]) * r;
        }
    }
    else
    {
        for (size_t k = 0; k < (size_t) kNumPartials; ++k)
        {
            g[k] = nG[k];
            damp[k] = nDamp[k];
            gainL[k] = nL[k];
            gainR[k] = nR[k];
            dG[k] = dDamp[k] = dGainL[k] = dGainR[k] = 0.0f;
        }
    }
}

void HaloResonator::process (float x, float baseFreq, bool restart, float res, float tone, float width,
                             float& outL, float& outR) noexcept
{
    // Fundamental: a restart (or the first sample after a reset) jumps; otherwise a 5 ms glide,
    // with the coefficients following on the eight-sample rhythm.
    if (restart || freq < 0.0f)
    {
        freq = baseFreq;
        countdown = 0;
        coefsReady = false;
        computeCoefficients (res, tone, width, false);
        coefsReady = true;
        countdown = 1;
    }
    else
    {
        freq += (baseFreq - freq) * glideCoef;
        if (countdown == 0)
        {
            computeCoefficients (res, tone, width, coefsReady);
            coefsReady = true;
            countdown = 1;
        }
        else
        {
            countdown = countdown >= kUpdateInterval - 1 ? 0 : countdown + 1;
        }
    }

    // Excitation: faded in after a reset so the bank does not start with a click, then a
    // fourth-order high-pass at 150 Hz keeps the bass itself out of the resonators.
    if (fadeIn < 1.0f)
    {
        fadeIn = std::min (1.0f, fadeIn + fadeInStep);
        x *= smoothStep (fadeIn);
    }
    for (size_t s = 0; s < 2; ++s)
    {
        const auto o = svfStep (x, hpA1[s], hpA2[s], hpA3[s], hpState[2 * s], hpState[2 * s + 1]);
        x = x - kHpDamp[s] * o.bp - o.lp;
    }

    // The eight sections side by side, then their outputs summed one after another (the same
    // order, so the same sums, as section after section).
#if NOLV_SSE2
    // Four partials to a register; the left and right sums run in two lanes of one register,
    // each adding the partials in order.
    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f), u = _mm_set1_ps (x);
    const __m128 tiny = _mm_set1_ps (1.0e-18f), magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 sum = _mm_setzero_ps();
    for (size_t k = 0; k < (size_t) kNumPartials; k += 4)
    {
        const __m128 gk = _mm_add_ps (_mm_load_ps (&g[k]), _mm_load_ps (&dG[k]));
        const __m128 dampK = _mm_add_ps (_mm_load_ps (&damp[k]), _mm_load_ps (&dDamp[k]));
        const __m128 gl = _mm_add_ps (_mm_load_ps (&gainL[k]), _mm_load_ps (&dGainL[k]));
        const __m128 gr = _mm_add_ps (_mm_load_ps (&gainR[k]), _mm_load_ps (&dGainR[k]));
        _mm_store_ps (&g[k], gk);
        _mm_store_ps (&damp[k], dampK);
        _mm_store_ps (&gainL[k], gl);
        _mm_store_ps (&gainR[k], gr);

        // svfStepGK, lane by lane.
        const __m128 a1 = _mm_div_ps (one, _mm_add_ps (one, _mm_mul_ps (gk, _mm_add_ps (gk, dampK))));
        const __m128 a2 = _mm_mul_ps (gk, a1);
        const __m128 a3 = _mm_mul_ps (gk, a2);
        const __m128 s1 = _mm_load_ps (&ic1[k]), s2 = _mm_load_ps (&ic2[k]);
        const __m128 e = _mm_sub_ps (u, s2);
        const __m128 bp = _mm_add_ps (_mm_mul_ps (a1, s1), _mm_mul_ps (a2, e));
        const __m128 lp = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (a2, s1)), _mm_mul_ps (a3, e));
        const __m128 n1 = _mm_sub_ps (_mm_mul_ps (two, bp), s1);
        const __m128 n2 = _mm_sub_ps (_mm_mul_ps (two, lp), s2);
        _mm_store_ps (&ic1[k], _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (n1, magnitude), tiny), n1));
        _mm_store_ps (&ic2[k], _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (n2, magnitude), tiny), n2));

        // Band-pass scaled by the damping: unity gain at the centre.
        const __m128 out = _mm_mul_ps (dampK, bp);
        const __m128 pl = _mm_mul_ps (gl, out), pr = _mm_mul_ps (gr, out);
        const __m128 lo = _mm_unpacklo_ps (pl, pr), hi = _mm_unpackhi_ps (pl, pr);
        sum = _mm_add_ps (sum, lo);
        sum = _mm_add_ps (sum, _mm_movehl_ps (lo, lo));
        sum = _mm_add_ps (sum, hi);
        sum = _mm_add_ps (sum, _mm_movehl_ps (hi, hi));
    }
    const float l = _mm_cvtss_f32 (sum);
    const float r = _mm_cvtss_f32 (_mm_shuffle_ps (sum, sum, _MM_SHUFFLE (1, 1, 1, 1)));
#else
    float out[kNumPartials];
    for (size_t k = 0; k < (size_t) kNumPartials; ++k)
    {
        g[k] += dG[k];
        damp[k] += dDamp[k];
        gainL[k] += dGainL[k];
        gainR[k] += dGainR[k];

        // Band-pass scaled by the damping: unity gain at the centre.
        const auto o = svfStepGK (x, g[k], damp[k], ic1[k], ic2[k]);
        out[k] = damp[k] * o.bp;
    }
    float l = 0.0f, r = 0.0f;
    for (size_t k = 0; k < (size_t) kNumPartials; ++k)
    {
        l += gainL[k] * out[k];
        r += gainR[k] * out[k];
    }
#endif
    outL = l;
    outR = r;
}
} // namespace nolvdsp
