#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

#include "processor/dsp/ProcessSpec.h"
#include "processor/dsp/Biquad.h"

namespace nolvdsp
{
// The voice filter: a zero-delay-feedback ladder of two or four one-pole stages, low-pass or
// high-pass, with soft clipping at the feedback junction and at every stage input. It runs at
// twice the host rate between fourth-order Butterworth up- and down-sampling filters.

namespace ladder_detail
{
constexpr double kPi = 3.14159265358979323846;

// Linear interpolation in log2 q between neighbouring table points, given the points' log2 q
// values; q must lie inside the table (qs[0] < q <= qs[n-1]).
inline float interpolateLog2Q (const float* qs, const float* log2qs, const float* vs, int n, float q) noexcept
{
    int i = 1;
    while (i < n - 1 && qs[i] < q)
        ++i;
    const float l0 = log2qs[i - 1];
    const float l1 = log2qs[i];
    return vs[i - 1] + (vs[i] - vs[i - 1]) * (std::log2 (q) - l0) / (l1 - l0);
}

constexpr float kLog2Of0707 = -0.50021788f;   // log2 (0.707)
constexpr float kLog2Of12 = 3.5849625f;
constexpr float kLog2Of18 = 4.169925f;
} // namespace ladder_detail

// Low-pass cutoff correction: the ladder's resonant peak sits below its nominal corner, more so
// at low Q; this multiplier puts the audible corner where the knob says.
inline float ladderCutoffMult (float q) noexcept
{
    static constexpr float qs[] = { 0.707f, 2.0f, 4.0f, 8.0f, 18.0f };
    static constexpr float ls[] = { ladder_detail::kLog2Of0707, 1.0f, 2.0f, 3.0f, ladder_detail::kLog2Of18 };
    static constexpr float ms[] = { 1.3f, 1.21f, 1.13f, 1.23f, 1.23f };
    if (q <= 0.707f)
        return 1.3f;
    if (q > 18.0f)
        return 1.23f;
    return ladder_detail::interpolateLog2Q (qs, ls, ms, 5, q);
}

inline float ladderHpCutoffMult (float q) noexcept
{
    static constexpr float qs[] = { 2.0f, 4.0f, 8.0f, 18.0f };
    static constexpr float ls[] = { 1.0f, 2.0f, 3.0f, ladder_detail::kLog2Of18 };
    static constexpr float ms[] = { 0.71f, 0.916f, 0.961f, 0.99f };
    if (q <= 2.0f)
        return 0.71f;
    if (q > 18.0f)
        return 0.99f;
    return ladder_detail::interpolateLog2Q (qs, ls, ms, 4, q);
}

// Feedback factor for a resonance given as Q. The four-pole curve is measured; the two-pole one
// rises in log2 q from 0 at Q 0.707 to 4 at Q 18 (4.6701427 = log2 (18 / 0.707)).
inline float ladderKFromQ (float q, int poles) noexcept
{
    if (poles > 3)
    {
        static constexpr float qs[] = { 1.0f, 2.0f, 4.0f, 8.0f, 12.0f, 18.0f };
        static constexpr float ls[] = { 0.0f, 1.0f, 2.0f, 3.0f, ladder_detail::kLog2Of12, ladder_detail::kLog2Of18 };
        static constexpr float ks[] = { 0.0f, 1.079f, 2.686f, 3.458f, 3.8f, 3.94f };
        if (q <= 1.0f)
            return 0.0f;
        if (q > 18.0f)
            return 3.94f;
        return ladder_detail::interpolateLog2Q (qs, ls, ks, 6, q);
    }

    const float x = std::log2 (std::max (q, 0.707f) / 0.707f) / 4.6701427f;
    return 4.0f * std::clamp (x, 0.0f, 1.0f);
}

struct LadderFilter
{
    float s[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float g = 0.0f;
    float G = 0.0f;
    float H = 1.0f;
    float k = 0.0f;
    int poles = 4;
    bool lowPass = true;
    float bassComp = 0.0f;
    float body = 0.0f;
    float outGain = 1.0f;
    float rate = 88200.0f;
    BiquadFilter up1, up2;
    BiquadFilter down1, down2;
    float bodyLevel = 0.0f;
    float bodyAttack = 0.0f, bodyRelease = 0.0f;

    // The last table look-ups and tangent, with what they were computed from: the coefficients
    // are set every sample, but Q, mode and frequency usually rest for many samples, and the
    // look-ups (logarithms) and the tangent give the same values for the same inputs.
    float tableQ = std::numeric_limits<float>::quiet_NaN();
    int tablePoles = -1;
    bool tableLowPass = true;
    float tableMult = 1.0f, tableK = 0.0f;
    float tanFreq = std::numeric_limits<float>::quiet_NaN();
    float tanRate = 0.0f;
    float tanG = 0.0f;

    // For the host rate: the doubled rate, the body envelope's 1 ms / 20 ms coefficients and
    // the anti-aliasing sections at 0.45·sr; every state cleared.
    void prepare (const ProcessSpec& spec) noexcept
    {
        const double sr = spec.sampleRate;
        const double r = 2.0 * sr;
        rate = (float) r;
        bodyAttack = (float) (1.0 - std::exp (-1.0 / (0.001 * r)));
        bodyRelease = (float) (1.0 - std::exp (-1.0 / (0.020 * r)));

        const double w = 2.0 * ladder_detail::kPi * 0.45 * sr / r;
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
        bassComp = newBassComp;
        body = newBody;
        if (! (q == tableQ && poles == tablePoles && lowPass == tableLowPass))
        {
            tableMult = lowPass ? ladderCutoffMult (q) : ladderHpCutoffMult (q);
            tableK = ladderKFromQ (q, poles);
            tableQ = q;
            tablePoles = poles;
            tableLowPass = lowPass;
        }
        const float mult = tableMult;
        const float kq = tableK;
        float f = std::min (1.6f * ceiling, mult * cutoff);
        f = f < 10.0f ? 10.0f : std::min (0.45f * rate, f);
        if (! (f == tanFreq && rate == tanRate))
        {
            tanG = std::tan ((float) ladder_detail::kPi * f / rate);
            tanFreq = f;
            tanRate = rate;
        }
        g = tanG;
        G = g / (g + 1.0f);
        H = 1.0f - G;
        k = std::max (kq, 0.0f);
        outGain = 1.0f + bassComp * k;
    }

    // One output sample at the host rate: zero-stuffed to twice the rate (the factor 2 keeps the
    // level), the second half-sample only advances the filters.
    inline float process (float x) noexcept
    {
        const float y = down2.process (down1.process (tick (up2.process (up1.process (2.0f * x)))));
        down2.process (down1.process (tick (up2.process (up1.process (0.0f)))));
        return y * outGain;
    }

    static inline float clip (float v) noexcept { return v / (1.0f + std::abs (v) * 0.25f); }

    // One sample of the ladder at the doubled rate.
    inline float tick (float x) noexcept
    {
        const int n = poles;

        if (lowPass)
        {
            float Gp = G, Hp = H, kp = k;
            if (body > 0.0f)
            {
                // Signal-dependent damping: w > 1 lowers each stage's gain, and the feedback is
                // raised by the DC gain the stages lose so the resonance stays.
                const float w = 1.0f + body * bodyLevel;
                Hp = 1.0f / (1.0f + g * w);
                Gp = g * Hp;
                const float w2 = w * w;
                kp = n < 4 ? k * w2 : k * w2 * w2;
            }

            float sigma = 0.0f, gamma = 1.0f;
            for (int j = 0; j < n; ++j)
            {
                sigma = sigma * Gp + Hp * s[j];
                gamma *= Gp;
            }

            float u = x - kp * (gamma * x + sigma) / (1.0f + kp * gamma);
            u = clip (u);

            float v = u;
            for (int j = 0; j < n; ++j)
            {
                const float y = Hp * s[j] + Gp * clip (v);
                s[j] = 2.0f * y - s[j];
                v = y;
            }

            const float a = std::abs (v);
            bodyLevel += (a - bodyLevel) * (a > bodyLevel ? bodyAttack : bodyRelease);
            return v;
        }

        static constexpr float w4[] = { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f };
        static constexpr float w2[] = { 1.0f, -2.0f, 1.0f };
        const float* W = n >= 4 ? w4 : w2;

        // Predict the high-pass output so the feedback can be taken from it without delay.
        float sigma = 0.0f, gamma = W[0];
        float S = 0.0f, P = 1.0f;
        for (int j = 0; j < n; ++j)
        {
            S = S * G + H * s[j];
            P *= G;
            sigma += W[j + 1] * S;
            gamma += W[j + 1] * P;
        }

        float u = x - k * (gamma * x + sigma) / (1.0f + k * gamma);
        u = clip (u);

        float ys[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        float v = u;
        for (int j = 0; j < n; ++j)
        {
            const float y = H * s[j] + G * clip (v);
            s[j] = 2.0f * y - s[j];
            ys[j] = y;
            v = y;
        }

        if (n >= 4)
            return u - 4.0f * ys[0] + 6.0f * ys[1] - 4.0f * ys[2] + ys[3];
        return u - 2.0f * ys[0] + ys[1];
    }
};
} // namespace nolvdsp
