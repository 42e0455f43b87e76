// Units whose arithmetic was rearranged to render faster, against the plain form they replace:
// the saturator's oversampling filters in polyphase form against four sections stepped one
// sub-sample at a time, and the ladder's division-free step against the step written as the
// filter is described (a division at every clip). They agree to rounding, far below hearing (the
// high-pass output, a binomial sum of much larger terms, keeps the fewest digits: -90 dB).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "processor/dsp/LadderFilter.h"
#include "processor/dsp/Polyphase4.h"
#include "tests/VoiceDspProbes.h"
#include "tests/TestSignal.h"

using namespace nolvdsp;

namespace
{
// RMS of the difference against RMS of the reference, in dB.
struct NullMeter
{
    double diff = 0.0, sig = 0.0;
    void add (double reference, double value)
    {
        diff += (reference - value) * (reference - value);
        sig += reference * reference;
    }
    double db() const { return 10.0 * std::log10 (std::max (diff, 1.0e-300) / std::max (sig, 1.0e-300)); }
};

// The ladder step as the filter is described: Hp and Gp from the body's damping, the feedback
// solved from sigma and gamma, every clip a division.
struct PlainLadderStep
{
    float s[4] {};
    float bodyLevel = 0.0f;

    static float clip (float v) { return v / (1.0f + std::abs (v) * 0.25f); }

    float tick (const LadderFilter& f, float x)
    {
        const int n = f.poleCount();
        const auto c = f.coefficients();
        const LadderProbe p { f };
        // The stage gains G = g / (1 + g) and H = 1 - G.
        const float G = c.g / (c.g + 1.0f), H = 1.0f - G;
        if (f.isLowPass())
        {
            float Gp = G, Hp = H, kp = c.k;
            if (c.body > 0.0f)
            {
                const float w = 1.0f + c.body * bodyLevel;
                Hp = 1.0f / (1.0f + c.g * w);
                Gp = c.g * Hp;
                kp = n < 4 ? c.k * w * w : c.k * w * w * w * w;
            }
            float sigma = 0.0f, gamma = 1.0f;
            for (int j = 0; j < n; ++j)
            {
                sigma = sigma * Gp + Hp * s[j];
                gamma *= Gp;
            }
            float v = clip (x - kp * (gamma * x + sigma) / (1.0f + kp * gamma));
            for (int j = 0; j < n; ++j)
            {
                const float y = Hp * s[j] + Gp * clip (v);
                s[j] = 2.0f * y - s[j];
                v = y;
            }
            const float a = std::abs (v);
            bodyLevel += (a - bodyLevel) * (a > bodyLevel ? p.bodyAttack() : p.bodyRelease());
            return v;
        }

        static constexpr float w4[] = { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f };
        static constexpr float w2[] = { 1.0f, -2.0f, 1.0f };
        const float* W = n >= 4 ? w4 : w2;
        float sigma = 0.0f, gamma = W[0], S = 0.0f, P = 1.0f;
        for (int j = 0; j < n; ++j)
        {
            S = S * G + H * s[j];
            P *= G;
            sigma += W[j + 1] * S;
            gamma += W[j + 1] * P;
        }
        const float u = clip (x - c.k * (gamma * x + sigma) / (1.0f + c.k * gamma));
        float v = u, ys[4] {};
        for (int j = 0; j < n; ++j)
        {
            const float y = H * s[j] + G * clip (v);
            s[j] = 2.0f * y - s[j];
            ys[j] = y;
            v = y;
        }
        return n >= 4 ? u - 4.0f * ys[0] + 6.0f * ys[1] - 4.0f * ys[2] + ys[3] : u - 2.0f * ys[0] + ys[1];
    }
};
} // namespace

TEST (RearrangedDsp, PolyphaseFiltersMatchFourSectionsStepByStep)
{
    // The saturator's design (an eighth-order Butterworth at 0.1125 of the rate) and a resonant,
    // unusual one with the sections at different corners.
    struct Design { double corner[4], twoQ[4]; };
    const Design designs[] = { { { 0.1125, 0.1125, 0.1125, 0.1125 }, { 1.0196, 1.20268, 1.79996, 5.12584 } },
                               { { 0.05, 0.15, 0.25, 0.35 }, { 1.1, 9.0, 1.5, 2.0 } } };
    for (const auto& d : designs)
    {
        BiquadFilter sections[4];
        for (int j = 0; j < 4; ++j)
            sections[j].setLowPass (2.0 * 3.14159265358979 * d.corner[j], d.twoQ[j]);
        Polyphase4 up, down;
        up.setSections (sections);
        down.setSections (sections);
        BiquadFilter plainUp[4], plainDown[4];
        std::copy (std::begin (sections), std::end (sections), plainUp);
        std::copy (std::begin (sections), std::end (sections), plainDown);

        NullMeter upNull, downNull;
        const auto x = nolvtest::testSignal (20000, 7);
        for (size_t n = 0; n < x.size(); ++n)
        {
            float sub[4];
            up.upsample (4.0f * x[n], sub);
            float in[4] = { x[n], 0.3f * x[(n * 7) % x.size()], -x[n], 0.5f * x[(n * 3) % x.size()] };
            const float y = down.downsample (in);
            for (int i = 0; i < 4; ++i)
            {
                float v = i == 0 ? 4.0f * x[n] : 0.0f;
                for (auto& s : plainUp)
                    v = s.process (v);
                upNull.add (v, sub[i]);

                float w = in[i];
                for (auto& s : plainDown)
                    w = s.process (w);
                if (i == 0)
                    downNull.add (w, y);
            }
        }
        EXPECT_LT (upNull.db(), -110.0) << "design with corner " << d.corner[1];
        EXPECT_LT (downNull.db(), -110.0) << "design with corner " << d.corner[1];
    }
}

TEST (RearrangedDsp, LadderStepMatchesThePlainStepInEveryMode)
{
    auto rearranged = [] (LadderFilter& f, float x)
    {
        const bool withBody = f.coefficients().body > 0.0f;
        if (f.isLowPass())
        {
            if (f.poleCount() >= 4)
                return withBody ? f.tick<true, 4, true> (x) : f.tick<true, 4, false> (x);
            return withBody ? f.tick<true, 2, true> (x) : f.tick<true, 2, false> (x);
        }
        return f.poleCount() >= 4 ? f.tick<false, 4, false> (x) : f.tick<false, 2, false> (x);
    };

    // Resonant, bodied and loud enough for every clip to bend the signal, but short of
    // self-oscillation (where the two would drift apart in phase from the first rounding on).
    struct Case { int poles; bool lowPass; float body, q, cutoff; };
    const Case cases[] = {
        { 4, true, 0.0f, 4.0f, 800.0f },    { 4, true, 1.0f, 4.0f, 800.0f },  { 4, true, 1.0f, 12.0f, 300.0f },
        { 2, true, 0.0f, 8.0f, 2000.0f },   { 2, true, 0.6f, 12.0f, 150.0f }, { 4, false, 0.0f, 4.0f, 500.0f },
        { 4, false, 0.0f, 10.0f, 3000.0f }, { 2, false, 0.0f, 2.0f, 90.0f },  { 4, true, 0.3f, 0.707f, 12000.0f },
    };
    const auto x = nolvtest::testSignal (96000, 11);
    for (const auto& c : cases)
    {
        LadderFilter f;
        f.setModeAndSlope (c.lowPass, c.poles);
        f.prepare (48000.0);
        PlainLadderStep plain;
        NullMeter null;
        double level = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
        {
            // The cutoff moves now and then, as an envelope would move it.
            if (n % 2 == 0)
                f.setCoefficients (0.5f, c.body, c.q, c.cutoff * (1.0f + 0.5f * (float) ((n / 8000) % 3)), 20000.0f);
            const float in = 3.0f * x[n];
            const float want = plain.tick (f, in);
            const float got = rearranged (f, in);
            null.add (want, got);
            level = std::max (level, (double) std::abs (want));
        }
        EXPECT_LT (null.db(), -90.0) << c.poles << " poles, " << (c.lowPass ? "LP" : "HP") << ", body " << c.body << ", Q " << c.q;
        EXPECT_GT (level, 0.05) << "the case should make sound";
    }
}
