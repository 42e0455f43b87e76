// The effect units' cheaper ways of doing the same work must give the same bits as the plain
// way: the four-lane tanh beside the distortion's tone filter, the chorus's branch-free taps,
// the compressor's gain left out while nothing is over the threshold, the block peak taken four
// samples at a time, the wet signal's three filters in one loop, the chorus LFO's sines two at a
// time, its test for a resting rate, the wet meters' sums of squares, and the chain holding the
// input of a unit that would leave it as it is. (The reverb's combs are held to the framework's reverb in RoomReverbTests;
// the preset renders and RenderGolden cover them all inside the engine.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "processor/dsp/Compressor.h"
#include "processor/dsp/FxChain.h"
#include "processor/dsp/FxCommon.h"
#include "processor/dsp/Simd.h"
#include "processor/dsp/Memo.h"
#include "processor/dsp/WetFilters.h"
#include "tests/DspProbes.h"
#include "tests/FxProbes.h"

using namespace nolvdsp;

namespace
{
float fromBits (uint32_t b)
{
    float v;
    std::memcpy (&v, &b, sizeof v);
    return v;
}

// A bass-like tone whose level swells past and falls back below a threshold, with silent gaps.
std::vector<float> swell (int n, float peak)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const float level = peak * (0.5f + 0.5f * std::sin (0.0009f * (float) i));
        x[(size_t) i] = (i / 900) % 7 == 4 ? 0.0f : level * std::sin (0.021f * (float) i);
    }
    return x;
}
} // namespace

#if NOLV_SSE2
TEST (FxShortcut, FourLaneTanhIsTheScalarTanhBitForBit)
{
    // Every 4099th bit pattern covers all magnitudes of both signs (subnormals, the identity
    // region below 4e-4, the rational part, the clamp at 7.9, infinities, NaNs); the edges
    // themselves are added.
    std::vector<float> xs;
    for (uint64_t b = 0; b <= 0xffffffffull; b += 4099)
        xs.push_back (fromBits ((uint32_t) b));
    for (float e : { 0.0f, -0.0f, 4.0e-4f, -4.0e-4f, 7.90531110763549805f, -7.90531110763549805f, 1.0f,
                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() })
        for (float step : { -2.0f, -1.0f, 0.0f, 1.0f, 2.0f })
            xs.push_back (std::nextafter (e, step * std::numeric_limits<float>::infinity()));
    while (xs.size() % 4 != 0)
        xs.push_back (0.5f);

    int mismatches = 0;
    for (size_t i = 0; i < xs.size(); i += 4)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, fastTanh4 (_mm_loadu_ps (xs.data() + i)));
        for (size_t k = 0; k < 4; ++k)
        {
            const float want = fastTanh (xs[i + k]);
            const bool same = floatBits (out[k]) == floatBits (want) || (std::isnan (out[k]) && std::isnan (want));
            if (! same && ++mismatches < 5)
                ADD_FAILURE() << "x = " << xs[i + k] << ": " << out[k] << " instead of " << want;
        }
    }
    EXPECT_EQ (mismatches, 0);
}
#endif

TEST (FxShortcut, BranchFreeTapsAreTapBehinds)
{
    // Line lengths as at 44.1 and 192 kHz; delays across the allowed range with fractions that
    // are exact, tiny and close to 1; positions on both sides of the wrap.
    for (int length : { 2646, 11520 })
        for (int at : { 0, 1, 5, 300, length / 2, length - 2, length - 1, length, length + 63 })
            for (float delay : { 1.0f, 1.0000001f, 1.5f, 2.9999998f, 191.25f, 480.0f, 0.25f * (float) length - 0.5f,
                                 0.25f * (float) length })
            {
                int i0, i1;
                float f;
                tapBehindNear (at, delay, length, i0, i1, f);
                const auto t = tapBehind (at, delay, length);
                EXPECT_EQ (i0, t.i0) << length << " " << at << " " << delay;
                EXPECT_EQ (i1, t.i1) << length << " " << at << " " << delay;
                EXPECT_EQ (floatBits (f), floatBits (t.f)) << length << " " << at << " " << delay;
            }
}

TEST (FxShortcut, BlockPeakTakesEverySampleAndPassesOverNaN)
{
    std::vector<float> l (67, 0.25f), r (67, -0.5f);
    EXPECT_EQ (blockPeak (l.data(), r.data(), 67), 0.5f);
    EXPECT_EQ (blockPeak (l.data(), nullptr, 67), 0.25f) << "one channel: the left alone";
    l[66] = -3.0f;   // in the tail after the last group of four
    EXPECT_EQ (blockPeak (l.data(), r.data(), 67), 3.0f);
    r[5] = std::numeric_limits<float>::quiet_NaN();
    r[6] = -7.0f;
    EXPECT_EQ (blockPeak (l.data(), r.data(), 67), 7.0f) << "a NaN is passed over, as std::max (peak, NaN) keeps peak";
    EXPECT_EQ (blockPeak (l.data(), r.data(), 0), 0.0f);
}

TEST (FxShortcut, MeterSquareSumTakesEverySampleOnce)
{
    // The wet meters' sums in four parts: every sample's square counted once, whatever the
    // lengths of the pieces it comes in (tails after the last group of four included), within
    // rounding of a running sum in order; one channel counts the left alone.
    const auto x = swell (3000, 1.3f);
    std::vector<float> r (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        r[i] = -0.6f * x[x.size() - 1 - i] + 1.0e-3f;
    const int pieces[][4] = { { 512, 0, 0, 0 }, { 1, 3, 7, 64 }, { 509, 2, 130, 5 }, { 0, 0, 0, 0 } };
    for (const auto& sizes : pieces)
    {
        for (const bool stereo : { true, false })
        {
            SquareSum parts;
            long double plain = 0;
            int at = 0;
            for (const int n : sizes)
            {
                parts.add (x.data() + at, stereo ? r.data() + at : nullptr, n);
                for (int i = at; i < at + n; ++i)
                    plain += (long double) x[(size_t) i] * x[(size_t) i] + (stereo ? (long double) r[(size_t) i] * r[(size_t) i] : 0.0L);
                at += n;
            }
            EXPECT_NEAR (parts.total(), (double) plain, 1.0e-13 * (double) plain) << sizes[0] << " " << stereo;
        }
    }
    SquareSum once;
    once.add (x.data(), 5);
    std::vector<float> gap (x.begin(), x.begin() + 5);
    gap[3] = std::numeric_limits<float>::quiet_NaN();
    once.add (gap.data(), 5);
    EXPECT_TRUE (std::isnan (once.total())) << "a NaN reaches the meter as a plain sum passes it on";
}

TEST (FxShortcut, CompressorWithNothingOverTheThresholdIsThePlainComputation)
{
    // The plain computation of the wet compressor: detector, gain from the level over the
    // threshold, makeup, dry/wet mix, on amount, sample by sample.
    struct Case
    {
        float threshold, makeup, mix, peak;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f, 0.8f },     // never over, unity: the input as it is
        { -6.0f, 0.0f, 1.0f, 0.9f },    // over at the swells' tops only
        { -6.0f, 6.0f, 0.5f, 0.9f },    // the same with makeup and a parallel mix
        { -30.0f, 3.0f, 1.0f, 0.9f },   // over nearly throughout
    };
    for (const auto& c : cases)
    {
        CompressorUnit::Settings s;
        s.threshold = c.threshold;
        s.ratio = 5.0f;
        s.makeup = c.makeup;
        s.mix = c.mix;
        s.attack = 0.003f;
        s.release = 0.08f;
        CompressorUnit unit;
        unit.prepare (48000.0, s);
        unit.take (s);

        const float rc = CompressorProbe { unit }.releaseCoef(), ac = CompressorProbe { unit }.attackCoef();
        const float slope = 1.0f - 1.0f / s.ratio;
        const float makeup = fastExp2 (0.16609640f * c.makeup);
        float env = 0.0f;

        const auto x = swell (512 * 40, c.peak);
        nolvfx::FxMeterTable meters {};
        int mismatches = 0, over = 0;
        for (size_t start = 0; start < x.size(); start += 512)
        {
            juce::AudioBuffer<float> b (2, 512);
            for (int i = 0; i < 512; ++i)
            {
                b.setSample (0, i, x[start + (size_t) i]);
                b.setSample (1, i, -0.7f * x[start + (size_t) i]);
            }
            unit.process (StereoBlock::of (b, 512), meters[4]);

            for (int i = 0; i < 512; ++i)
            {
                const float l = x[start + (size_t) i], r = -0.7f * l;
                const float p = std::max (std::abs (l), std::abs (r));
                const float k = p <= env ? rc : ac;
                env = k * env + (1.0f - k) * p;
                const float above = CompressorUnit::levelDb (env) - c.threshold;
                over += above > 0.0f;
                const float g = above > 0.0f ? makeup * fastExp2 (-0.16609640f * slope * above) : makeup;
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float d = ch == 0 ? l : r;
                    const float w = d * g;
                    const float y = c.mix >= 1.0f ? w : d + c.mix * (w - d);
                    mismatches += floatBits (b.getSample (ch, i)) != floatBits (y);
                }
            }
        }
        EXPECT_EQ (mismatches, 0) << "threshold " << c.threshold << " dB, makeup " << c.makeup << " dB, mix " << c.mix;
        if (c.threshold < 0.0f)
        {
            EXPECT_GT (over, 0) << "the case must reach over its threshold";
        }
    }
}

TEST (FxShortcut, WetFiltersTogetherAreTheFiltersOneAfterTheOther)
{
    // Stretches of chunks in which each filter is out of circuit, switching in (fading), resting
    // in circuit, moving, switching out; the heard signal apart from the fed-back one (as the
    // delay has it) and in place (as the reverb has it).
    struct Stretch
    {
        float lowCut, highCut, bassMono;
        bool ramp;   // the controls glide to these values over the stretch
    };
    const Stretch stretches[] = {
        { 20.0f, 20000.0f, 20.0f, false },  { 120.0f, 20000.0f, 20.0f, false }, { 120.0f, 8000.0f, 20.0f, false },
        { 120.0f, 8000.0f, 150.0f, false }, { 120.0f, 8000.0f, 150.0f, false }, { 300.0f, 5000.0f, 250.0f, true },
        { 300.0f, 5000.0f, 250.0f, false }, { 20.0f, 5000.0f, 250.0f, false },  { 20.0f, 20000.0f, 20.0f, false },
        { 20.0f, 20000.0f, 20.0f, false },
    };
    for (const bool apart : { true, false })
    {
        CutFilter lo[2], hi[2];
        BassMonoFilter bm[2];
        for (int k = 0; k < 2; ++k)
        {
            lo[k].prepare (48000.0, true);
            hi[k].prepare (48000.0, false);
            bm[k].prepare (48000.0);
        }
        const auto x = swell (64 * 16 * (int) std::size (stretches), 0.9f);
        float lc = 20.0f, hc = 20000.0f, bf = 20.0f;
        int mismatches = 0;
        size_t at = 0;
        for (const auto& s : stretches)
            for (int chunk = 0; chunk < 16; ++chunk, at += 64)
            {
                float cl[64], ch[64], cb[64];
                for (int i = 0; i < 64; ++i)
                {
                    const float t = s.ramp ? (float) (chunk * 64 + i + 1) / 1024.0f : 1.0f;
                    cl[i] = lc + (s.lowCut - lc) * t;
                    ch[i] = hc + (s.highCut - hc) * t;
                    cb[i] = bf + (s.bassMono - bf) * t;
                }
                float l[2][64], r[2][64], hl[2][64], hr[2][64];
                for (int k = 0; k < 2; ++k)
                    for (int i = 0; i < 64; ++i)
                    {
                        l[k][i] = x[at + (size_t) i];
                        r[k][i] = 0.6f * x[at + (size_t) i] - 0.2f * x[at + (size_t) (i / 2)];
                    }
                // Together, and one after the other.
                wetFilters (lo[0], hi[0], bm[0], cl, ch, cb, l[0], r[0], apart ? hl[0] : l[0], apart ? hr[0] : r[0], 64);
                lo[1].processChunk (cl, l[1], r[1], 64);
                hi[1].processChunk (ch, l[1], r[1], 64);
                std::copy (l[1], l[1] + 64, hl[1]);
                std::copy (r[1], r[1] + 64, hr[1]);
                bm[1].processChunk (cb, hl[1], hr[1], 64);
                const float* heard[2][2] = { { apart ? hl[0] : l[0], apart ? hr[0] : r[0] }, { hl[1], hr[1] } };
                for (int i = 0; i < 64; ++i)
                {
                    mismatches += floatBits (heard[0][0][i]) != floatBits (heard[1][0][i]);
                    mismatches += floatBits (heard[0][1][i]) != floatBits (heard[1][1][i]);
                    if (apart)
                        mismatches += floatBits (l[0][i]) != floatBits (l[1][i]) || floatBits (r[0][i]) != floatBits (r[1][i]);
                }
                if (s.ramp && chunk == 15)
                {
                    lc = s.lowCut;
                    hc = s.highCut;
                    bf = s.bassMono;
                }
                else if (! s.ramp)
                {
                    lc = s.lowCut;
                    hc = s.highCut;
                    bf = s.bassMono;
                }
            }
        EXPECT_EQ (mismatches, 0) << (apart ? "heard apart" : "in place");
        using Cut = CutFilterProbe;
        using Mono = BassMonoFilterProbe;
        EXPECT_EQ (floatBits (Cut { lo[0] }.left().states().ic1eq), floatBits (Cut { lo[1] }.left().states().ic1eq));
        EXPECT_EQ (floatBits (Cut { hi[0] }.right().states().ic2eq), floatBits (Cut { hi[1] }.right().states().ic2eq));
        EXPECT_EQ (floatBits (Mono { bm[0] }.core().states().ic1eq), floatBits (Mono { bm[1] }.core().states().ic1eq));
        EXPECT_FALSE (bm[0].active()) << "the last stretches take every filter out of circuit again";
    }
}

#if NOLV_SSE2
TEST (FxShortcut, TwoLaneCycleSineIsTheScalarSineBitForBit)
{
    // The chorus LFO's phases: a dense sweep of the cycle, and each fold of the reduction (0.25,
    // 0.5, 0.75) and the cycle's ends approached from both sides.
    std::vector<double> ps;
    for (int k = 0; k < 40000; ++k)
        ps.push_back ((double) k / 40000.0 + 1.3e-7 * (double) (k % 7));
    for (double e : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        for (double towards : { 0.0, 1.0 })
        {
            double p = e;
            for (int step = 0; step < 3; ++step)
            {
                if (p >= 0.0 && p < 1.0)
                    ps.push_back (p);
                p = std::nextafter (p, towards);
            }
        }
    if (ps.size() % 2 != 0)
        ps.push_back (0.125);

    int mismatches = 0;
    for (size_t i = 0; i < ps.size(); i += 2)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, _mm_cvtpd_ps (sin2PiOfCycle2 (_mm_setr_pd (ps[i], ps[i + 1]))));
        for (size_t k = 0; k < 2; ++k)
            if (floatBits (out[k]) != floatBits (sin2PiOfCycle (ps[i + k])) && ++mismatches < 5)
                ADD_FAILURE() << "phase " << ps[i + k] << ": " << out[k] << " instead of " << sin2PiOfCycle (ps[i + k]);
    }
    EXPECT_EQ (mismatches, 0);
}
#endif

TEST (FxShortcut, AllSameLooksAtEverySample)
{
    // A control resting over a chunk lets the chorus keep its LFO step in a register: a value
    // that differs anywhere (in the four-lane part or the tail) or a NaN must not pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { int n, at; float first, other; bool same; };
    for (const Case c : { Case { 1, -1, 1.2f, 0, true }, Case { 64, -1, 1.2f, 0, true }, Case { 63, 62, 1.2f, 1.3f, false },
                          Case { 64, 5, 1.2f, -0.0f, false }, Case { 64, 0, nan, nan, false }, Case { 7, 3, 0.0f, -0.0f, true },
                          Case { 64, 40, 1.2f, nan, false } })
    {
        std::vector<float> x ((size_t) c.n, c.first);
        if (c.at >= 0)
            x[(size_t) c.at] = c.other;
        EXPECT_EQ (allSame (x.data(), c.n), c.same) << "n " << c.n << ", sample " << c.at << " set to " << c.other;
    }
}

// What each unit says of its next block (FxUnitFace.h) holds for that block; the chain holds a unit's
// input instead of running it on the strength of it. Switched off and resting, every sample
// comes back as it was, whatever it is; resting fully dry, every plain sample does (the delay,
// chorus and distortion) or every sample (the compressor). Fading, or mixed in, a unit says it
// changes the block.
TEST (FxShortcut, WhatEachUnitSaysOfItsNextBlockHolds)
{
    struct State
    {
        const char* name;
        float on, mix;
        bool snap;   // the smoothers brought to their targets: resting there
    };
    const State states[] = { { "off", 0.0f, 0.5f, true },  { "switching off", 0.0f, 0.5f, false },
                             { "dry", 1.0f, 0.0f, true },  { "going dry", 1.0f, 0.0f, false },
                             { "mixed in", 1.0f, 0.5f, true } };
    using P = FxPassing;

    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = { -0.0f, 0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1.0e-40f, -1.0e-40f };
    auto input = [&] (bool withOdd, int n)
    {
        juce::AudioBuffer<float> b (2, n);
        for (int i = 0; i < n; ++i)
        {
            const float tone = 0.6f * std::sin (0.05f * (float) i) + (i % 5 == 0 ? 1.0e-40f : 0.0f);
            b.setSample (0, i, withOdd && i % 11 == 3 ? odd[(size_t) (i / 11) % std::size (odd)] : tone);
            b.setSample (1, i, withOdd && i % 13 == 7 ? odd[(size_t) (i / 13 + 2) % std::size (odd)] : 0.5f * tone);
        }
        return b;
    };

    auto check = [&] (auto* tag, auto setMix, const std::array<P, std::size (states)>& expected)
    {
        using Unit = std::remove_pointer_t<decltype (tag)>;
        for (size_t k = 0; k < std::size (states); ++k)
        {
            const auto& state = states[k];
            SCOPED_TRACE (std::string ("unit ") + std::to_string ((int) Unit::kNumber) + ", " + state.name);
            typename Unit::Settings s;
            s.on = 1.0f;
            setMix (s, 0.5f);
            Unit unit;
            unit.prepare (48000.0, s);
            unit.take (s);
            nolvfx::FxMeterRow meters {};
            auto warm = input (false, 2048);
            unit.process (StereoBlock::of (warm, 2048), meters);

            s.on = state.on;
            setMix (s, state.mix);
            unit.take (s);
            if (state.snap)
                unit.snapSmoothers();
            const P said = unit.passesInputThrough();
            EXPECT_EQ ((int) said, (int) expected[k]);
            if (said == P::changes)
                continue;

            const auto before = input (said == P::leavesAsIs, 200);
            auto b = before;
            unit.process (StereoBlock::of (b, 200), meters);
            int differ = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 200; ++i)
                    differ += floatBits (b.getSample (ch, i)) != floatBits (before.getSample (ch, i)) ? 1 : 0;
            EXPECT_EQ (differ, 0);
        }
    };
    auto mixOf = [] (auto& s, float v) { s.mix = v; };
    check ((DelayUnit*) nullptr, mixOf, { P::leavesAsIs, P::changes, P::leavesPlainAsIs, P::changes, P::changes });
    check ((ChorusUnit*) nullptr, mixOf, { P::leavesAsIs, P::changes, P::leavesPlainAsIs, P::changes, P::changes });
    check ((DistortionUnit*) nullptr, mixOf, { P::leavesAsIs, P::changes, P::leavesPlainAsIs, P::changes, P::changes });
    check ((CompressorUnit*) nullptr, mixOf, { P::leavesAsIs, P::changes, P::leavesAsIs, P::changes, P::changes });
    // The reverb has no mix: its room is added to the dry signal whenever it is on.
    check ((ReverbUnit*) nullptr, [] (auto&, float) {}, { P::leavesAsIs, P::changes, P::changes, P::changes, P::changes });
}

TEST (FxShortcut, UnitsMixedDryAreHeldOnlyOverSamplesTheyGiveBack)
{
    // The delay, chorus and distortion switched on but mixed fully dry write d (1 - 0) + w 0,
    // which is d except for -0 (+0 comes back) and values that are not finite, so single-sample
    // blocks holding such values must run the units as they come. Each unit alone, and all
    // five in turn (the reverb and compressor off); the output, bit for bit, as with every unit
    // run in every block.
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = { -0.0f, 0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1.0e-40f };
    auto render = [&] (bool holding, int wetUnit)
    {
        constexpr double rate = 48000.0;
        FxChain chain;
        FxChain::Settings s;
        s.delay.mix = s.chorus.mix = s.distortion.mix = 0.0f;
        s.reverb.on = s.compressor.on = 0.0f;
        s.delay.on = wetUnit < 0 || wetUnit == kFxDelay ? 1.0f : 0.0f;
        s.chorus.on = wetUnit < 0 || wetUnit == kFxChorus ? 1.0f : 0.0f;
        s.distortion.on = wetUnit < 0 || wetUnit == kFxDistortion ? 1.0f : 0.0f;
        s.distortion.drive = 1.0f;
        FxMeterTable meters {};
        chain.prepare (rate, s);
        chain.take (s, meters);
        FxChainProbe { chain }.holdInput (holding);
        std::vector<uint32_t> bits;
        juce::AudioBuffer<float> b (2, 1);
        for (int i = 0; i < 3000; ++i)
        {
            // A tone, with an odd value every 97th sample on one side or the other.
            const float tone = 0.5f * std::sin (0.03f * (float) i);
            b.setSample (0, 0, i % 97 == 5 ? odd[(size_t) (i / 97) % std::size (odd)] : tone);
            b.setSample (1, 0, i % 97 == 50 ? odd[(size_t) (i / 97 + 3) % std::size (odd)] : -tone);
            chain.process (b, 1, nolvfx::kDefaultFxOrder, meters);
            bits.push_back (floatBits (b.getSample (0, 0)));
            bits.push_back (floatBits (b.getSample (1, 0)));
        }
        return bits;
    };
    for (int unit : { -1, (int) kFxDelay, (int) kFxChorus, (int) kFxDistortion })
    {
        SCOPED_TRACE (unit);
        const auto held = render (true, unit), everyBlock = render (false, unit);
        ASSERT_EQ (held.size(), everyBlock.size());
        int differ = 0;
        for (size_t i = 0; i < held.size(); ++i)
            differ += held[i] != everyBlock[i] ? 1 : 0;
        EXPECT_EQ (differ, 0);
    }
}
