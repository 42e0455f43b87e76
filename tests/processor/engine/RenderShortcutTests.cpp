// The render path's shortcuts must not change a single bit of what they stand in for: the EQ's
// resting-block path, the ladder's kept look-ups and tangent, the compressor skipping its gain
// while it cannot be heard, and the kept results of transcendental functions. Each is compared here with the plain way of
// doing the same thing, bit for bit. (The golden render covers them together, inside the voice.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "processor/dsp/Compressor.h"
#include "processor/dsp/Equaliser.h"
#include "processor/dsp/LadderFilter.h"
#include "processor/dsp/Memo.h"
#include "tests/EqProbe.h"
#include "tests/FxProbes.h"
#include "tests/TestSignal.h"

using namespace nolvdsp;

namespace
{
bool sameBits (float a, float b)
{
    return nolvdsp::floatBits (a) == nolvdsp::floatBits (b);
}

bool sameStates (const BiquadFilter& p, const BiquadFilter& q)
{
    return sameBits (p.states().z1, q.states().z1) && sameBits (p.states().z2, q.states().z2);
}

} // namespace

TEST (RenderShortcut, RestingEqBlockMatchesSampleBySample)
{
    // Every mode, one band with a gain far up, and bands switched off in every arrangement the
    // block path treats apart (a band switched off shares its register with the band after it):
    // the block path and the per-sample path must leave the same samples and filter states.
    const uint8_t onMasks[] = {
        0xdb,   // bands 2 and 5 off, each before a band that is on
        0x00,   // all off: four pairs
        0x7f,   // the last band off, with nothing after it
        0xf0,   // four off in a row, then four on
        0x55,   // off and on in turn
        0xfe,   // the first band off
        0xff,   // all on
    };
    for (const auto mask : onMasks)
    {
        SCOPED_TRACE (testing::Message() << "bands on: 0x" << std::hex << (int) mask);
        auto configure = [mask] (Eq8& eq)
        {
            eq.prepare (48000.0);
            for (int b = 0; b < Eq8::kNumBands; ++b)
                eq.updateBand (b, 60.0f * std::pow (2.2f, (float) b), b == 3 ? 15.0f : -4.0f + (float) b,
                               0.5f + 0.4f * (float) b, b % 6, (mask >> b) & 1);
        };
        Eq8 block, single;
        configure (block);
        configure (single);
        ASSERT_TRUE (block.resting());

        const auto x = nolvtest::testSignal (4096, 3);
        std::vector<float> bl (x), br (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            br[i] = -0.7f * x[(x.size() - 1) - i];
        std::vector<float> sl (bl), sr (br);

        for (size_t start = 0; start < x.size(); start += 512)
        {
            block.processBlock (bl.data() + start, br.data() + start, 512);
            for (size_t i = start; i < start + 512; ++i)
                single.process (sl[i], sr[i]);
        }
        for (size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_TRUE (sameBits (bl[i], sl[i])) << "left " << i << ": " << bl[i] << " " << sl[i];
            ASSERT_TRUE (sameBits (br[i], sr[i])) << "right " << i;
        }
        for (size_t b = 0; b < (size_t) Eq8::kNumBands; ++b)
        {
            const auto& p = Eq8Probe { block }.band (b);
            const auto& q = Eq8Probe { single }.band (b);
            EXPECT_TRUE (sameStates (p.left, q.left)) << "band " << b;
            EXPECT_TRUE (sameStates (p.right, q.right)) << "band " << b;
        }
    }

    // A band whose gain moves ramps: that block is not resting and takes the per-sample path.
    Eq8 eq;
    eq.prepare (48000.0);
    eq.updateBand (1, 200.0f, 0.0f, 0.7f, 0, true);
    ASSERT_TRUE (eq.resting());
    eq.updateBand (1, 200.0f, 6.0f, 0.7f, 0, true);
    EXPECT_FALSE (eq.resting());
}

TEST (RenderShortcut, EqPlanKeptAcrossBlocksMatchesOneMadeEveryBlock)
{
    // The block path keeps what it works out before its first sample from one resting block to
    // the next. Run as the engine runs it (the block path while resting, else sample by sample)
    // through settings that ramp, a band brought back to 0 dB (it passes its input unchanged once
    // its states die away in the silence, and is then left out: a NaN sample after that must not
    // stay in it), a band switched off and on and a new preparation: the samples and the filter
    // states must be those of an EQ that works its plan out afresh in every block (band 0 given
    // its same values again before each block, which drops a kept plan).
    const auto x = nolvtest::testSignal (48000, 7);
    std::vector<float> inL (x), inR (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        inR[i] = 0.5f * x[(x.size() - 1) - i];
    for (size_t i = 20000; i < 38000; ++i)
        inL[i] = inR[i] = 0.0f;
    inL[37000] = std::numeric_limits<float>::quiet_NaN();

    Eq8 block, fresh;
    auto settings = [] (Eq8& eq, int at)
    {
        if (at == 0)
        {
            eq.prepare (48000.0);
            for (int b = 0; b < Eq8::kNumBands; ++b)
                eq.updateBand (b, 80.0f * std::pow (2.0f, (float) b), b == 1 ? 6.0f : 0.0f, 0.8f, 0, b != 4);
        }
        if (at == 4000)
            eq.updateBand (1, 160.0f, 0.0f, 0.8f, 0, true);   // ramps to 0 dB, states still ringing
        if (at == 12000)
            eq.updateBand (3, 640.0f, 0.0f, 0.8f, 0, false);
        if (at == 16000)
            eq.updateBand (3, 640.0f, 0.0f, 0.8f, 0, true);
        if (at == 40000)
        {
            eq.prepare (48000.0);
            for (int b = 0; b < Eq8::kNumBands; ++b)
                eq.updateBand (b, 80.0f * std::pow (2.0f, (float) b), b == 2 ? -4.0f : 0.0f, 0.8f, 0, true);
        }
    };
    std::vector<float> bl (inL), br (inR), sl (inL), sr (inR);
    auto run = [] (Eq8& eq, std::vector<float>& l, std::vector<float>& r, int start, int n)
    {
        if (eq.resting())
            eq.processBlock (l.data() + start, r.data() + start, n);
        else
            for (int i = start; i < start + n; ++i)
                eq.process (l[(size_t) i], r[(size_t) i]);
    };
    constexpr int kSizes[] = { 1, 7, 16, 64, 512, 3, 200 };
    size_t k = 0;
    for (int start = 0; start < (int) x.size(); ++k)
    {
        int n = std::min (kSizes[k % std::size (kSizes)], (int) x.size() - start);
        for (const int at : { 0, 4000, 12000, 16000, 40000 })   // blocks split where settings move
            if (at > start && at < start + n)
                n = at - start;
        settings (block, start);
        settings (fresh, start);
        fresh.updateBand (0, 80.0f, 0.0f, 0.8f, 0, true);
        run (block, bl, br, start, n);
        run (fresh, sl, sr, start, n);
        start += n;
    }
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_TRUE (sameBits (bl[i], sl[i])) << "left " << i << ": " << bl[i] << " " << sl[i];
        ASSERT_TRUE (sameBits (br[i], sr[i])) << "right " << i;
    }
    for (size_t b = 0; b < (size_t) Eq8::kNumBands; ++b)
    {
        const auto& p = Eq8Probe { block }.band (b);
        const auto& q = Eq8Probe { fresh }.band (b);
        EXPECT_TRUE (sameStates (p.left, q.left)) << "band " << b;
        EXPECT_TRUE (sameStates (p.right, q.right)) << "band " << b;
    }
    // Kept across resting blocks, not made per block (the ringing 0 dB band is worked out again
    // each block until its states die away).
    EXPECT_GT (block.planCount(), 2u);
    EXPECT_LT (block.planCount(), (uint64_t) k / 4) << k << " blocks";
    EXPECT_GT (fresh.planCount(), (uint64_t) k / 2);
    EXPECT_TRUE (std::isfinite (bl.back()));   // the NaN sample has passed
}

TEST (RenderShortcut, LadderKeepsItsLookUpsOnlyWhileTheirInputsRest)
{
    // One filter set again and again as the settings wander, against a fresh filter each time.
    LadderFilter kept;
    kept.prepare (48000.0);
    const float qs[] = { 4.0f, 4.0f, 16.0f, 0.5f, 16.0f, 18.0f };
    const float cutoffs[] = { 800.0f, 800.0f, 5.0f, 12000.0f, 12000.0f, 800.0f };
    for (int round = 0; round < 4; ++round)
        for (size_t i = 0; i < std::size (qs); ++i)
        {
            kept.setModeAndSlope (round < 2, round % 2 == 0 ? 4 : 2);
            kept.setCoefficients (0.7f, 0.3f, qs[i], cutoffs[i], 20000.0f);

            LadderFilter fresh;
            fresh.prepare (48000.0);
            fresh.setModeAndSlope (kept.isLowPass(), kept.poleCount());
            fresh.setCoefficients (0.7f, 0.3f, qs[i], cutoffs[i], 20000.0f);

            const auto a = kept.coefficients(), b = fresh.coefficients();
            EXPECT_TRUE (sameBits (a.g, b.g)) << round << "/" << i;
            EXPECT_TRUE (sameBits (a.k, b.k)) << round << "/" << i;
            EXPECT_TRUE (sameBits (a.outGain, b.outGain)) << round << "/" << i;
            EXPECT_TRUE (sameBits (a.step.r, b.step.r)) << round << "/" << i;
            EXPECT_TRUE (sameBits (a.step.gamma, b.step.gamma)) << round << "/" << i;
            for (int j = 0; j < 4; ++j)
                EXPECT_TRUE (sameBits (a.step.c[j], b.step.c[j])) << round << "/" << i << " weight " << j;
        }

    // A new rate takes a new tangent.
    kept.prepare (96000.0);
    LadderFilter fresh;
    fresh.prepare (96000.0);
    fresh.setModeAndSlope (kept.isLowPass(), kept.poleCount());
    kept.setCoefficients (0.7f, 0.3f, 18.0f, 800.0f, 20000.0f);
    fresh.setCoefficients (0.7f, 0.3f, 18.0f, 800.0f, 20000.0f);
    EXPECT_TRUE (sameBits (kept.coefficients().g, fresh.coefficients().g));
}

TEST (RenderShortcut, CompressorOffOrDryPassesTheInputAndKeepsItsDetectorMoving)
{
    nolvdsp::CompressorUnit::Settings s;
    s.threshold = -30.0f;
    s.ratio = 8.0f;
    s.makeup = 6.0f;
    s.attack = 0.005f;
    s.release = 0.05f;

    // Unit A is switched off, unit B on with the mix at 0; unit C is on and wet and decides
    // nothing about the others, it only shows the detector's level for the same input.
    nolvdsp::CompressorUnit off, dry, wet;
    auto prepare = [&] (nolvdsp::CompressorUnit& u, float on, float mix)
    {
        auto settings = s;
        settings.on = on;
        settings.mix = mix;
        u.prepare (48000.0, settings);
        u.take (settings);
    };
    prepare (off, 0.0f, 1.0f);
    prepare (dry, 1.0f, 0.0f);
    prepare (wet, 1.0f, 1.0f);

    nolvfx::FxMeterTable meters {};
    const auto x = nolvtest::testSignal (512 * 20, 11);
    for (size_t start = 0; start < x.size(); start += 512)
    {
        juce::AudioBuffer<float> a (2, 512), b (2, 512), c (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const float v = x[start + (size_t) i] * (ch == 0 ? 1.0f : -0.5f);
                a.setSample (ch, i, v);
                b.setSample (ch, i, v);
                c.setSample (ch, i, v);
            }
        off.process (nolvdsp::StereoBlock::of (a, 512), meters[0]);
        dry.process (nolvdsp::StereoBlock::of (b, 512), meters[1]);
        wet.process (nolvdsp::StereoBlock::of (c, 512), meters[2]);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const float v = x[start + (size_t) i] * (ch == 0 ? 1.0f : -0.5f);
                ASSERT_EQ (a.getSample (ch, i), v);
                ASSERT_EQ (b.getSample (ch, i), v);
            }
        EXPECT_TRUE (sameBits (CompressorProbe { off }.envelope(), CompressorProbe { wet }.envelope()));
        EXPECT_TRUE (sameBits (CompressorProbe { dry }.envelope(), CompressorProbe { wet }.envelope()));
    }
    // The loud stretch drives the detector well over the threshold: it really was compressing.
    EXPECT_GT (nolvfx::loadMeter (meters[2], nolvfx::FxMeter::gainReductionDb), 3.0f);
    EXPECT_EQ (meters[0][4].load(), meters[2][4].load()) << "the meter reads the same reduction";
}

TEST (RenderShortcut, KeptResultsTellSignedZerosAndNaNsApart)
{
    nolvdsp::Memo<float> inverse;
    auto inv = [] (float x) { return 1.0f / x; };
    EXPECT_EQ (inverse.get (0.0f, inv), std::numeric_limits<float>::infinity());
    EXPECT_EQ (inverse.get (-0.0f, inv), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (inverse.get (2.0f, inv), 0.5f);
    EXPECT_EQ (inverse.get (2.0f, [] (float) { return -1.0f; }), 0.5f) << "an unchanged argument is not recomputed";
    EXPECT_TRUE (std::isnan (inverse.get (std::nanf (""), inv)));
    inverse.clear();
    EXPECT_EQ (inverse.get (2.0f, [] (float) { return -1.0f; }), -1.0f) << "cleared, it computes again";
}
