#pragma once
// The ladder filter's coefficients: from Q, mode, slope and cutoff to the stage gain, the
// feedback factor and the constants one step of the ladder reads (see LadderFilter.h).
#include "processor/dsp/LadderFilter.h"

namespace nolvdsp
{
inline void LadderFilter::setCoefficients (float newBassComp, float newBody, float q, float cutoff, float ceiling) noexcept
{
    bassComp = newBassComp;
    body = newBody;
    // Nothing but the bass compensation to do while the inputs rest (as under a held note).
    if (q == inQ && cutoff == inCutoff && ceiling == inCeiling && rate == inRate && poles == inPoles
        && lowPass == inLowPass)
    {
        outGain = 1.0f + bassComp * k;
        return;
    }
    inQ = q;
    inCutoff = cutoff;
    inCeiling = ceiling;
    inRate = rate;
    inPoles = poles;
    inLowPass = lowPass;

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
        tanG = tanPi (f / rate);
        tanFreq = f;
        tanRate = rate;
    }
    k = std::max (kq, 0.0f);
    outGain = 1.0f + bassComp * k;
    if (! (tanG == stepG && k == stepK && poles == stepPoles && lowPass == stepLowPass))
    {
        g = tanG;
        G = g / (g + 1.0f);
        H = 1.0f - G;
        deriveStepConstants();
    }
}

inline void LadderFilter::coefficientsForCutoffs (float newBassComp, float newBody, float q, const float* cutoff, float ceiling,
                                                  Coefficients* out, int n) noexcept
{
    if (n <= 0)
        return;
    setCoefficients (newBassComp, newBody, q, cutoff[0], ceiling);
    out[0] = coefficients();
    if (! lowPass)
    {
        for (int i = 1; i < n; ++i)
        {
            setCoefficients (newBassComp, newBody, q, cutoff[i], ceiling);
            out[i] = coefficients();
        }
        return;
    }
    const int poles4 = poles >= 4;
    const float mult = tableMult;
    const float kk = k;
    float gs[kRunMax], Gs[kRunMax], fourOverDs[kRunMax], rs[kRunMax];
    for (int i = 1; i < n; ++i)
    {
        float f = std::min (1.6f * ceiling, mult * cutoff[i]);
        f = f < 10.0f ? 10.0f : std::min (0.45f * rate, f);
        gs[i] = tanPi (f / rate);
    }
    for (int i = 1; i < n; ++i)
    {
        const float gi = gs[i];
        const float G1 = gi / (gi + 1.0f);
        const float G2 = G1 * G1;
        const float gamma = poles4 ? G2 * G1 * G1 : G2;
        Gs[i] = G1;
        fourOverDs[i] = 4.0f / (1.0f + gi);
        rs[i] = kk / (1.0f + kk * gamma);
    }
    for (int i = 1; i < n; ++i)
    {
        auto& c = out[i];
        c = out[0];
        const float gi = gs[i];
        const float G1 = Gs[i];
        const float H1 = 1.0f - G1;
        const float gp[5] = { 1.0f, G1, G1 * G1, G1 * G1 * G1, G1 * G1 * G1 * G1 };
        c.g = gi;
        auto& st = c.step;
        st.d = 1.0f + gi;
        st.fourOverD = fourOverDs[i];
        st.quarterG = 0.25f * gi;
        st.gPow[0] = 1.0f;
        for (int j = 1; j < 5; ++j)
            st.gPow[j] = st.gPow[j - 1] * gi;
        const int np = poles4 ? 4 : 2;
        for (int j = 0; j < 4; ++j)
            st.c[j] = j < np ? H1 * gp[np - 1 - j] : 0.0f;
        st.gamma = gp[np];
        st.r = rs[i];
    }
    setCoefficients (newBassComp, newBody, q, cutoff[n - 1], ceiling);
}

inline void LadderFilter::deriveStepConstants() noexcept
{
    const int n = poles >= 4 ? 4 : 2;
    auto& c = step;
    c.d = 1.0f + g;
    c.fourOverD = 4.0f / c.d;
    c.quarterG = 0.25f * g;
    c.gPow[0] = 1.0f;
    for (int i = 1; i < 5; ++i)
        c.gPow[i] = c.gPow[i - 1] * g;

    // Powers of G.
    float gp[5] = { 1.0f, G, G * G, G * G * G, G * G * G * G };
    std::fill (std::begin (c.c), std::end (c.c), 0.0f);
    if (lowPass)
    {
        // sigma = sum over j of H G^(n-1-j) s_j, gamma = G^n.
        for (int j = 0; j < n; ++j)
            c.c[j] = H * gp[n - 1 - j];
        c.gamma = gp[n];
    }
    else
    {
        // The high-pass output's binomial weights: sigma = sum over stages i of W_(i+1) times
        // stage i's zero-input output (sum over j <= i of H G^(i-j) s_j), gamma the same sum
        // over the stages' gains G^(i+1) plus W_0.
        static constexpr float w4[] = { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f };
        static constexpr float w2[] = { 1.0f, -2.0f, 1.0f };
        const float* W = n >= 4 ? w4 : w2;
        c.gamma = W[0];
        for (int i = 0; i < n; ++i)
        {
            c.gamma += W[i + 1] * gp[i + 1];
            for (int j = 0; j <= i; ++j)
                c.c[j] += W[i + 1] * H * gp[i - j];
        }
    }
    c.r = k / (1.0f + k * c.gamma);
    stepG = g;
    stepK = k;
    stepPoles = poles;
    stepLowPass = lowPass;
}
} // namespace nolvdsp
