#pragma once
// The ladder filter's coefficients: from Q, mode, slope and cutoff to the stage gain, the
// feedback factor and the constants one step of the ladder reads. The filter (LadderFilter.h)
// is built on them; the rate, the mode and the slope are the filter's and come in as arguments.
#include <algorithm>
#include <iterator>
#include <limits>

#include "processor/dsp/FastMath.h"
#include "processor/dsp/LadderTables.h"

namespace nolvdsp
{
class LadderFilter;

class LadderCoefficients
{
public:
    // What one step of the ladder needs beyond g and k, derived when g, k, mode or slope move
    // (see LadderFilter::tick): the feedback sum's weights on the four states, the weight of the
    // input in it, the feedback scale, 1 + g, 4 / (1 + g), g / 4 and the powers of g.
    struct StepConstants
    {
        float c[4] {};
        float gamma = 0.0f, r = 0.0f, d = 1.0f, fourOverD = 4.0f, quarterG = 0.0f;
        float gPow[5] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    };

    // Everything one sample's steps read of the coefficients (see LadderFilter::runVarying).
    struct Coefficients
    {
        float g, k, body, outGain;
        StepConstants step;
    };
    Coefficients coefficients() const noexcept { return { g, k, body, outGain, step }; }

    // The coefficients for one sample, from the smoothed bass compensation, body and Q, the
    // final cutoff in Hz, the block's cutoff ceiling in Hz and the filter's rate, slope and mode.
    void updateCoefficients (float newBassComp, float newBody, float q, float cutoff, float ceiling, float rate, int poles,
                             bool lowPass) noexcept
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
            deriveStepConstants (poles, lowPass);
        }
    }

    // updateCoefficients () for a run of cutoffs with the bass compensation, body, Q, ceiling,
    // mode and slope resting: sample i's coefficients into out[i] (n <= kRunMax), the same values
    // as updateCoefficients () and coefficients () sample by sample, worked out side by side (the
    // tangent, the stage gain and the feedback scale have a division each). The fields end as
    // updateCoefficients () leaves them for the last cutoff.
    static constexpr int kRunMax = 64;
    void coefficientsForRun (float newBassComp, float newBody, float q, const float* cutoff, float ceiling, float rate,
                             int poles, bool lowPass, Coefficients* out, int n) noexcept
    {
        if (n <= 0)
            return;
        updateCoefficients (newBassComp, newBody, q, cutoff[0], ceiling, rate, poles, lowPass);
        out[0] = coefficients();
        if (! lowPass)
        {
            for (int i = 1; i < n; ++i)
            {
                updateCoefficients (newBassComp, newBody, q, cutoff[i], ceiling, rate, poles, lowPass);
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
        updateCoefficients (newBassComp, newBody, q, cutoff[n - 1], ceiling, rate, poles, lowPass);
    }

private:
    // The filter built on them reads the coefficients in its per-sample steps and takes a run's
    // last ones back (LadderFilter::runWith).
    friend class LadderFilter;

    void deriveStepConstants (int poles, bool lowPass) noexcept
    {
        const int n = poles >= 4 ? 4 : 2;
        auto& c = step;
        c.d = 1.0f + g;
        c.fourOverD = 4.0f / c.d;
        c.quarterG = 0.25f * g;
        c.gPow[0] = 1.0f;
        for (int i = 1; i < 5; ++i)
            c.gPow[i] = c.gPow[i - 1] * g;

        // The stage gains G = g / (1 + g) and H = 1 - G, and the powers of G.
        const float G = g / (g + 1.0f);
        const float H = 1.0f - G;
        const float gp[5] = { 1.0f, G, G * G, G * G * G, G * G * G * G };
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

    float g = 0.0f;
    float k = 0.0f;
    float bassComp = 0.0f;
    float body = 0.0f;
    float outGain = 1.0f;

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
    float inQ = std::numeric_limits<float>::quiet_NaN(), inCutoff = 0.0f, inCeiling = 0.0f, inRate = 0.0f;
    int inPoles = -1;
    bool inLowPass = true;

    StepConstants step;
    float stepG = std::numeric_limits<float>::quiet_NaN(), stepK = 0.0f;
    int stepPoles = -1;
    bool stepLowPass = true;
};
} // namespace nolvdsp
