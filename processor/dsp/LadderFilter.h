#pragma once
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "processor/dsp/ProcessSpec.h"
#include "processor/dsp/Biquad.h"
#include "processor/dsp/FastMath.h"
#include "processor/dsp/LadderCoefficients.h"
#include "processor/dsp/LadderTables.h"

namespace nolvdsp
{
// The voice filter: a zero-delay-feedback ladder of two or four one-pole stages, low-pass or
// high-pass, with soft clipping at the feedback junction and at every stage input. It runs at
// twice the host rate between fourth-order Butterworth up- and down-sampling filters.

class LadderFilter : public LadderCoefficients
{
public:
    // Low-pass or high-pass and 2 or 4 poles (12 or 24 dB per octave); the filter stage switches
    // them behind a crossfade from a copy of the filter.
    void setModeAndSlope (bool isLowPass, int poleCount) noexcept
    {
        lowPass = isLowPass;
        poles = poleCount;
    }
    bool isLowPass() const noexcept { return lowPass; }
    int poleCount() const noexcept { return poles; }

    // For the host rate: the doubled rate, the body envelope's 1 ms / 20 ms coefficients and
    // the anti-aliasing sections at 0.45·sr; every state cleared.
    void prepare (const ProcessSpec& spec) noexcept
    {
        const double sr = spec.sampleRate;
        const double r = 2.0 * sr;
        rate = (float) r;
        bodyAttack = (float) (1.0 - std::exp (-1.0 / (0.001 * r)));
        bodyRelease = (float) (1.0 - std::exp (-1.0 / (0.020 * r)));

        const double w = 2.0 * detail::kPi * 0.45 * sr / r;
        up1.setLowPass (w, 1.0824);
        down1.setLowPass (w, 1.0824);
        up2.setLowPass (w, 2.61312);
        down2.setLowPass (w, 2.61312);
        reset();
    }

    // Silence: the stages, the body envelope and the oversampling sections start from rest.
    void reset() noexcept
    {
        std::fill (std::begin (s), std::end (s), 0.0f);
        bodyLevel = 0.0f;
        up1.reset();
        up2.reset();
        down1.reset();
        down2.reset();
    }

    // Coefficients for one sample, from the smoothed bass compensation, body and Q, the final
    // cutoff in Hz and the block's cutoff ceiling in Hz.
    void setCoefficients (float newBassComp, float newBody, float q, float cutoff, float ceiling) noexcept
    {
        updateCoefficients (newBassComp, newBody, q, cutoff, ceiling, rate, poles, lowPass);
    }

    // setCoefficients () for a run of cutoffs with the bass compensation, body, Q, ceiling, mode
    // and slope resting: sample i's coefficients into out[i] (n <= kRunMax), the same values as
    // setCoefficients () and coefficients () sample by sample (see LadderCoefficients).
    void coefficientsForCutoffs (float newBassComp, float newBody, float q, const float* cutoff, float ceiling,
                                 Coefficients* out, int n) noexcept
    {
        coefficientsForRun (newBassComp, newBody, q, cutoff, ceiling, rate, poles, lowPass, out, n);
    }

    // One output sample at the host rate: zero-stuffed to twice the rate (the factor 2 keeps the
    // level), the second half-sample only advances the filters.
    inline float process (float x) noexcept
    {
        if (lowPass)
        {
            const bool withBody = body > 0.0f;
            if (poles >= 4)
                return withBody ? processWith<true, 4, true> (x) : processWith<true, 4, false> (x);
            return withBody ? processWith<true, 2, true> (x) : processWith<true, 2, false> (x);
        }
        return poles >= 4 ? processWith<false, 4, false> (x) : processWith<false, 2, false> (x);
    }

    static inline float clip (float v) noexcept { return v / (1.0f + std::abs (v) * 0.25f); }

    // One sample of the ladder at the doubled rate.
    //
    // The ladder: u = clip (x - feedback), then n one-pole stages, stage j taking
    // y_j = H s_j + G clip (v) from its input v (u, then the stage before) with G = g / D and
    // H = 1 / D, D = 1 + g (or 1 + g w with the body's damping w), and the trapezoidal state
    // update s_j <- 2 y_j - s_j. The feedback is solved without delay from the stages taken as
    // linear: with sigma the stages' output for zero input and gamma their gain,
    // u = x - k (gamma x + sigma) / (1 + k gamma). In low-pass the output is the last stage; in
    // high-pass the binomial sum of u and the stages.
    //
    // The arithmetic is arranged for a short chain from one step to the next (the ladder is a
    // recursion, so the chain, not the amount of work, sets its speed). sigma is a weighted sum
    // of the states with weights derived only when g or k move. Through the stages each clipped
    // input is carried as a fraction P / Q, without dividing: clip (a / b) = a / (b + |a| / 4)
    // for b > 0, so stage j's output is N_j / (D Q_j) with N_j = s_j Q_j + g P_j and the next
    // stage's clipped input is N_j / (D Q_j + |N_j| / 4) (the first stage clips u twice:
    // u / (1 + |u| / 2)); N is kept as N / 4. The divisions that give the outputs hang off the
    // chain. With the body, D changes every step, so the same sums are taken over D^n instead of
    // dividing by D first.
    template <bool lp, int n, bool withBody>
    inline float tick (float x) noexcept
    {
        TickState t = tickState();
        const float y = stepOnce<lp, n, withBody> (t, x, CoefficientsView { step, g, k, body });
        std::copy (std::begin (t.s), std::end (t.s), std::begin (s));
        bodyLevel = t.bodyLevel;
        return y;
    }

    // process () over a run of samples, sample i with the coefficients c[i] (as setCoefficients
    // left them for it; mode, slope and whether the body is on must not change within the run):
    // the same steps, with the states held in registers for the whole run.
    // With `same` set, c[0] stands for every sample (the coefficients rest over the run).
    void runVarying (const float* in, const Coefficients* c, float* out, int count, bool same = false) noexcept
    {
        runVarying (in, c, count, same, [out] (int i, float y) noexcept { out[i] = y; });
    }

    // The same, handing each output to then (i, y): sample i's output goes to it while sample
    // i + 1 runs, so that work on the outputs overlaps the ladder's chain of steps.
    template <typename Then>
    void runVarying (const float* in, const Coefficients* c, int count, bool same, Then&& then) noexcept
    {
        if (count <= 0)
            return;
        if (same)
            dispatch<true> (in, c, count, then);
        else
            dispatch<false> (in, c, count, then);
    }

private:
    friend struct LadderProbe;   // tests read the body follower's coefficients

    // The stages' states and the body's level: what one step carries to the next; and, for the
    // body, its damping w = 1 + body level x body and the denominator d = 1 + g w of the step to
    // come (worked out at the end of a step from the output's magnitude, see stepOnce).
    struct TickState
    {
        float s[4];
        float bodyLevel;
        float w, d;
    };

    TickState tickState() const noexcept
    {
        const float w = 1.0f + body * bodyLevel;
        return { { s[0], s[1], s[2], s[3] }, bodyLevel, w, 1.0f + g * w };
    }

    // One step with the filter's coefficients (the body's damping for the step after it is
    // worked out at the end of this one, for the same coefficients).
    // What a step reads of the coefficients, where they lie: a run's record of the sample, or the
    // filter's own fields (tick).
    struct CoefficientsView
    {
        const StepConstants& step;
        float g, k, body;
    };

    template <bool lp, int n, bool withBody, typename C>
    NOLV_ALWAYS_INLINE float stepOnce (TickState& t, float x, const C& cf) const noexcept
    {
        const StepConstants& cstep = cf.step;
        const float cg = cf.g, ck = cf.k, cbody = cf.body;
        const auto& c = cstep.c;
        float* st = t.s;
        // uh is half the junction's value u: the first clip needs |u| / 2, so the halving is
        // folded into constants (halving is exact, the bits are those of u / 2).
        float uh, d, fourOverD;
        float scale = 1.0f;   // the stages run on this multiple of their values (body only)
        if constexpr (withBody)
        {
            // Hp = 1 / d and Gp = g / d, so sigma and gamma are the same sums over d^n, and
            // u = (x (d^n + k g^n) - k (g^n x + sum)) / (d^n + k g^n). The stages below are
            // homogeneous in Q and N, so they take u's numerator with 1 + |u| / 2 times the
            // denominator: no division before the stages.
            const float w = t.w;
            d = t.d;
            const float w2 = w * w;
            const float kFeedback = n < 4 ? ck * w2 : ck * w2 * w2;
            const float d2 = d * d;
            float sum, dn;
            if constexpr (n >= 4)
            {
                sum = (st[0] * cstep.gPow[3] + st[1] * cstep.gPow[2] * d) + (st[2] * cg + st[3] * d) * d2;
                dn = d2 * d2;
            }
            else
            {
                sum = st[0] * cg + st[1] * d;
                dn = d2;
            }
            const float gn = cstep.gPow[n];
            scale = dn + kFeedback * gn;
            uh = x * (0.5f * scale) - (0.5f * kFeedback) * (gn * x + sum);
            fourOverD = 4.0f / d;
        }
        else
        {
            d = cstep.d;
            fourOverD = cstep.fourOverD;
            float sum;
            if constexpr (n >= 4)
                sum = (c[0] * st[0] + c[1] * st[1]) + (c[2] * st[2] + c[3] * st[3]);
            else
                sum = c[0] * st[0] + c[1] * st[1];
            uh = 0.5f * x - (0.5f * cstep.r) * (cstep.gamma * x + sum);
        }

        // The body's next damping and denominator as functions of this step's output magnitude
        // a (the level moves by (a - level) c, c the attack or release coefficient), worked
        // out ahead so that only a multiply and an add follow the output.
        float dRise = 0, dRiseSlope = 0, dFall = 0, dFallSlope = 0, wRise = 0, wRiseSlope = 0, wFall = 0, wFallSlope = 0;
        if constexpr (withBody)
        {
            const float level = t.bodyLevel, nb = cbody, ng = cg;
            wRise = 1.0f + nb * (level - level * bodyAttack);
            wRiseSlope = nb * bodyAttack;
            wFall = 1.0f + nb * (level - level * bodyRelease);
            wFallSlope = nb * bodyRelease;
            dRise = 1.0f + ng * wRise;
            dRiseSlope = ng * wRiseSlope;
            dFall = 1.0f + ng * wFall;
            dFallSlope = ng * wFallSlope;
        }

        float q = scale + std::abs (uh);
        float nq = 0.25f * st[0] * q + (2.0f * cstep.quarterG) * uh;
        float y[4];
        y[0] = nq * (fourOverD / q);
        for (int j = 1; j < n; ++j)
        {
            q = d * q + std::abs (nq);
            nq = 0.25f * st[j] * q + cg * nq;
            y[j] = nq * (fourOverD / q);   // the reciprocal waits only for q
        }
        for (int j = 0; j < n; ++j)
            st[j] = 2.0f * y[j] - st[j];

        if constexpr (lp)
        {
            // The body's level follows the output even while the body is off, so that turning
            // it up starts from the level.
            const float v = y[n - 1];
            const float a = std::abs (v);
            const bool rising = a > t.bodyLevel;
            t.bodyLevel += (a - t.bodyLevel) * (rising ? bodyAttack : bodyRelease);
            if constexpr (withBody)
            {
                t.w = rising ? wRise + wRiseSlope * a : wFall + wFallSlope * a;
                t.d = rising ? dRise + dRiseSlope * a : dFall + dFallSlope * a;
            }
            return v;
        }
        else
        {
            const float uc = clip (uh + uh);
            if constexpr (n >= 4)
                return uc - 4.0f * y[0] + 6.0f * y[1] - 4.0f * y[2] + y[3];
            else
                return uc - 2.0f * y[0] + y[1];
        }
    }

    template <bool lp, int n, bool withBody>
    inline float processWith (float x) noexcept
    {
        const float y = down2.process (down1.process (tick<lp, n, withBody> (up2.process (up1.process (2.0f * x)))));
        down2.process (down1.process (tick<lp, n, withBody> (up2.process (up1.processZero()))));
        return y * outGain;
    }

    template <bool same, typename Then>
    void dispatch (const float* in, const Coefficients* c, int count, Then& then) noexcept
    {
        if (lowPass)
        {
            const bool withBody = body > 0.0f;
            if (poles >= 4)
                withBody ? runWith<true, 4, true, same> (in, c, count, then) : runWith<true, 4, false, same> (in, c, count, then);
            else
                withBody ? runWith<true, 2, true, same> (in, c, count, then) : runWith<true, 2, false, same> (in, c, count, then);
        }
        else
        {
            poles >= 4 ? runWith<false, 4, false, same> (in, c, count, then) : runWith<false, 2, false, same> (in, c, count, then);
        }
    }

    template <bool lp, int n, bool withBody, bool same, typename Then>
    void runWith (const float* in, const Coefficients* c, int count, Then& then) noexcept
    {
        // The steps read each sample's coefficients where they lie (no copy per sample);
        // registers are left to the state.
        const Coefficients* cf = c;
        TickState t = { { s[0], s[1], s[2], s[3] }, bodyLevel, 0.0f, 0.0f };
        t.w = 1.0f + cf->body * t.bodyLevel;
        t.d = 1.0f + cf->g * t.w;
        BiquadFilter u1 = up1, u2 = up2, d1 = down1, d2 = down2;
        float before = 0.0f;   // the previous sample's output, handed on one sample late
        for (int i = 0; i < count; ++i)
        {
            if (! same && i > 0)
            {
                const Coefficients* was = cf;
                cf = c + i;
                if (withBody && ! (cf->g == was->g && cf->body == was->body))
                {
                    // The damping worked out ahead was for the coefficients before.
                    t.w = 1.0f + cf->body * t.bodyLevel;
                    t.d = 1.0f + cf->g * t.w;
                }
            }
            const float y = d2.process (d1.process (stepOnce<lp, n, withBody> (t, u2.process (u1.process (2.0f * in[i])), *cf)));
            d2.process (d1.process (stepOnce<lp, n, withBody> (t, u2.process (u1.processZero()), *cf)));
            if (i > 0)
                then (i - 1, before);
            before = y * cf->outGain;
        }
        then (count - 1, before);
        takeCoefficients (*cf);
        std::copy (std::begin (t.s), std::end (t.s), std::begin (s));
        bodyLevel = t.bodyLevel;
        up1 = u1;
        up2 = u2;
        down1 = d1;
        down2 = d2;
    }

    void takeCoefficients (const Coefficients& c) noexcept
    {
        g = c.g;
        k = c.k;
        body = c.body;
        outGain = c.outGain;
        step = c.step;
    }

    float s[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    int poles = 4;
    bool lowPass = true;
    float rate = 88200.0f;
    BiquadFilter up1, up2;
    BiquadFilter down1, down2;
    float bodyLevel = 0.0f;
    float bodyAttack = 0.0f, bodyRelease = 0.0f;
};
} // namespace nolvdsp

