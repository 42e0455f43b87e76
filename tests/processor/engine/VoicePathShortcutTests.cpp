// The voice's segment paths against the plain steps they stand in for, bit for bit: the unison
// copies run side by side over a segment (with the clear-sample shortcut) against copy after copy
// through oscWave and heldIncrement, the copies' smoothers stepped four at a time against the
// framework's smoother called sample by sample, and the control path over a segment against
// renderControl sample by sample. (The factory presets' null test covers them
// inside the voice; these reach the corners the presets do not: odd counts, out-of-range pulse
// widths, increments near the band-limiting's limits, ramps that end inside a segment.)
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/EngineAccess.h"
#include "tests/StageProbes.h"
#include "tests/TestSupport.h"

#include "processor/dsp/CopySmoothers.h"
#include "processor/dsp/UnisonBank.h"
#include "processor/dsp/Memo.h"

using namespace nolvdsp;

namespace
{
bool sameBits (float a, float b) { return floatBits (a) == floatBits (b); }
// Comparing bytes instead of using == makes +0.0 and -0.0 count as different, and lets a NaN match
// a NaN with the same bits, so a changed sign of zero fails the test as well.
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Start values that look random but repeat on every run, so a failure can be reproduced.
struct Lcg
{
    uint32_t seed;
    double next() noexcept   // 0 .. 1
    {
        // The unsigned product and sum wrap modulo 2^32, which is part of the sequence. The
        // largest seed, 4294967295, still divides to a value below 1, so the result can serve
        // directly as a phase.
        seed = seed * 1664525u + 1013904223u;
        return (double) seed / 4294967296.0;
    }
};

// What the copies are asked to play over a stretch of samples.
struct UnisonCase
{
    const char* name;
    int wave1, wave2, count;
    double hz;            // base frequency fb
    double sweep;         // fb moves by this factor over the stretch (1: steady)
    float pulseWidth;     // both oscillators; moved a little per sample when wobble
    bool wobble;          // pulse widths, spreads and drifts move at every sample
    bool resting;         // one gain, spread and drift per copy (stride 0)
};
} // namespace

// Two banks start from the same state. One renders whole segments, the other takes one sample, one
// copy and one oscillator at a time with the arithmetic written out here. The outputs are compared
// at every sample, and the phases and held increments once the stretch is over.
TEST (VoicePathShortcut, UnisonSegmentMatchesTheCopiesStepByStep)
{
    const UnisonCase cases[] = {
        { "one saw copy at A1", waveSaw, waveSaw, 1, 55.0, 1.0, 0.5f, false, true },
        { "eight saws, moving drift", waveSaw, waveSaw, 8, 55.0, 1.0, 0.5f, true, false },
        { "seven copies, square and pulse", waveSquare, wavePulse, 7, 110.0, 1.0, 0.3f, true, false },
        { "five copies, triangle and sine", waveTriangle, waveSine, 5, 220.0, 1.0, 0.5f, false, true },
        { "three sines", waveSine, waveSine, 3, 440.0, 1.0, 0.5f, true, false },
        { "pulse width beyond its hold", wavePulse, wavePulse, 4, 80.0, 1.0, 0.02f, true, false },
        { "pulse width at its upper hold", wavePulse, waveSaw, 2, 80.0, 1.0, 0.95f, false, true },
        { "glide up across the two-sample limit", waveSaw, waveSquare, 6, 900.0, 20.0, 0.5f, true, false },
        { "near the Nyquist limit", waveTriangle, wavePulse, 8, 9000.0, 1.5, 0.6f, true, false },
        { "fall to a few hertz", waveSaw, waveTriangle, 3, 400.0, 0.01, 0.5f, false, false },
    };
    const double rate = 48000.0;
    const int total = 3000;
    // The lengths are used in rotation. One round is 184 samples, so 16 rounds make 2944 and the
    // last segment is cut to the 56 samples left of 3000. No length may exceed
    // UnisonBank::kSegmentMax, which sizes the sum and power arrays below.
    const int segmentLengths[] = { 64, 17, 1, 64, 5, 33 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The seed depends on the copy count alone, so cases with equal counts start from the same
        // phases.
        Lcg rng { 2024u + (uint32_t) c.count };

        // The inputs of every sample.
        std::vector<double> fb ((size_t) total), base1 ((size_t) total), base2 ((size_t) total);
        std::vector<float> width ((size_t) total), level1 ((size_t) total), level2 ((size_t) total);
        std::vector<float> pw1 ((size_t) total), pw2 ((size_t) total);
        std::vector<float> gain ((size_t) total * 8), spread ((size_t) total * 8), drift ((size_t) total * 8);
        for (int i = 0; i < total; ++i)
        {
            const double t = (double) i / (double) (total - 1);
            // The sweep is exponential and reaches hz * sweep at the last sample: 900 Hz with a
            // factor of 20 ends at 18000 Hz, 400 Hz with 0.01 ends at 4 Hz. A factor of 1 gives
            // exactly hz throughout, which steadyPitch relies on. The trip through float leaves
            // only values a float can hold.
            fb[(size_t) i] = (double) (float) (c.hz * std::pow (c.sweep, t));
            // The bases turn hertz into phase per sample: 55 Hz gives 55 / 48000, about 0.00115 of
            // a period. The second oscillator runs 0.4 percent higher, about 7 cents.
            base1[(size_t) i] = 1.0 / rate;
            base2[(size_t) i] = 1.0 * 1.004 / rate;
            width[(size_t) i] = 0.024f;
            level1[(size_t) i] = 0.8f;
            level2[(size_t) i] = 0.6f;
            // The two pulse widths move in opposite directions by up to 0.01, so a base width of
            // 0.02 covers 0.01 to 0.03, and an exchange of the two oscillators' widths would show.
            const float move = c.wobble ? 0.01f * (float) std::sin (0.01 * i) : 0.0f;
            pw1[(size_t) i] = c.pulseWidth + move;
            pw2[(size_t) i] = c.pulseWidth - move;
            for (int k = 0; k < 8; ++k)
            {
                // Gains, spreads and drifts lie sample by sample with eight entries each, whatever
                // the copy count; entry i * 8 + k belongs to copy k at sample i. The strides of 8
                // given to the segment depend on this layout.
                const size_t at = (size_t) (i * 8 + k);
                const bool still = c.resting || ! c.wobble;
                gain[at] = k < c.count ? (still ? 1.0f : 1.0f - 0.2f * (float) t) : 0.0f;
                // The spread runs from -1 for copy 0 to +1 for copy 7 and does not depend on the
                // count. With a width of 0.024, copy 0 of a 55 Hz note plays at 55 * (1 - 0.024) =
                // 53.68 Hz before drift.
                spread[at] = (float) k / 3.5f - 1.0f + (still ? 0.0f : 0.001f * (float) std::sin (0.003 * i + k));
                drift[at] = 1.0f + (still ? 0.0f : 0.0003f * (float) std::sin (0.002 * i + 0.7 * k));
            }
        }

        // Both banks start alike: phases anywhere, some right at a corner, held increments set.
        UnisonBank plain, segmented;
        for (int o = 0; o < 2; ++o)
            for (int k = 0; k < 8; ++k)
            {
                // One draw feeds both banks; drawing separately for each would start them at
                // different phases. Copies 2 and 5 take no draw.
                const double p = k == 2 ? 0.5 : (k == 5 ? 0.0 : rng.next());
                plain.phase[o][k] = segmented.phase[o][k] = p;
                // The held increment starts about 30 percent above the one the first sample asks
                // for, or at zero for copy 3, so the rule for replacing a held increment is put to
                // work from the start.
                plain.held[o][k] = segmented.held[o][k] = k == 3 ? 0.0 : c.hz * 1.3 / rate;
            }

        int i = 0, s = 0;
        while (i < total)
        {
            const int n = std::min (segmentLengths[s++ % (int) std::size (segmentLengths)], total - i);
            // With stride 0 the segment reads the same eight entries at every sample, so the
            // pointers must stay at the start of the arrays instead of moving on with i.
            const int stride = c.resting ? 0 : 8;
            const size_t first = c.resting ? 0 : (size_t) i * 8;

            UnisonBank::Segment seg;
            seg.fb = &fb[(size_t) i];
            seg.base[0] = &base1[(size_t) i];
            seg.base[1] = &base2[(size_t) i];
            seg.width = &width[(size_t) i];
            seg.level[0] = &level1[(size_t) i];
            seg.level[1] = &level2[(size_t) i];
            seg.pulseWidth[0] = &pw1[(size_t) i];
            seg.pulseWidth[1] = &pw2[(size_t) i];
            seg.wave[0] = c.wave1;
            seg.wave[1] = c.wave2;
            // Gains that do not move are read from the first eight entries even when spreads and
            // drifts advance by 8 per sample. The "fall to a few hertz" case is the one that mixes
            // the two strides.
            seg.gain = &gain[(c.resting || ! c.wobble) ? (size_t) 0 : first];
            seg.spread = &spread[first];
            seg.drift = &drift[first];
            // Steady gains from one entry per copy while the spreads and drifts move (their own stride).
            seg.gainStride = c.wobble ? stride : 0;
            seg.spreadStride = seg.driftStride = stride;
            // This is a promise to the bank that the pitch inputs do not change within the
            // segment. Adding movement to fb, width or the bases in a case with sweep 1 would
            // break it.
            seg.steadyPitch = c.sweep == 1.0;   // fb, widths and bases the same at every sample
            float sum[UnisonBank::kSegmentMax], power[UnisonBank::kSegmentMax];
            segmented.renderSegment (seg, c.count, n, sum, power);

            // The plain steps: copy after copy through heldIncrement and oscWave.
            for (int j = 0; j < n; ++j)
            {
                // x counts from the start of the stretch and indexes the input arrays; j counts
                // from the start of the segment and indexes its output.
                const int x = i + j;
                float plainSum = 0.0f, plainPower = 0.0f;
                for (int k = 0; k < c.count; ++k)
                {
                    const size_t at = c.resting ? (size_t) k : (size_t) (x * 8 + k);
                    const double fk = fb[(size_t) x] * (1.0 + (double) spread[at] * (double) width[(size_t) x]);
                    float out[2];
                    for (int o = 0; o < 2; ++o)
                    {
                        // The order of the multiplications matters: (fk * base) * drift may round
                        // differently from fk * (base * drift), and one differing bit fails the
                        // comparison.
                        const double inc = fk * (o == 0 ? base1 : base2)[(size_t) x] * (double) drift[at];
                        const float w = (o == 0 ? pw1 : pw2)[(size_t) x];
                        // The held increment is renewed first because oscWave takes it for this
                        // same sample. The phase then advances by inc, not by the held value, so
                        // holding affects the wave's shape and never the pitch.
                        plain.held[o][k] = heldIncrement (plain.held[o][k], inc, plain.phase[o][k], true, (double) w);
                        out[o] = oscWave (plain.phase[o][k], plain.held[o][k], o == 0 ? c.wave1 : c.wave2, w);
                        double p = plain.phase[o][k] + inc;
                        // Subtracting the floor brings the phase back into 0 to 1 even if it
                        // passed several periods; 0.9 + 0.3 becomes 0.2.
                        if (p >= 1.0)
                            p -= std::floor (p);
                        plain.phase[o][k] = p;
                    }
                    const float g = gain[at];
                    // The floats are added from copy 0 upwards, and another order could round
                    // differently. Power is the sum of squared gains, so eight copies at gain 1
                    // give 8.
                    plainSum += g * (out[0] * level1[(size_t) x] + out[1] * level2[(size_t) x]);
                    plainPower += g * g;
                }
                // A mismatch ends the whole test here, since the differing state would otherwise
                // report a failure at sample after sample.
                ASSERT_TRUE (sameBits (sum[j], plainSum)) << "sample " << x << ": " << sum[j] << " against " << plainSum;
                ASSERT_TRUE (sameBits (power[j], plainPower)) << "sample " << x;
            }
            i += n;
        }

        // The state carries on alike; the copies not rendered were not touched.
        for (int o = 0; o < 2; ++o)
            for (int k = 0; k < 8; ++k)
            {
                EXPECT_TRUE (sameBits (segmented.phase[o][k], plain.phase[o][k])) << "oscillator " << o << " copy " << k;
                EXPECT_TRUE (sameBits (segmented.held[o][k], plain.held[o][k])) << "oscillator " << o << " copy " << k;
            }
    }
}

TEST (VoicePathShortcut, CopySmoothersStepLikeTheFrameworkSmoother)
{
    // Ramps of a few samples to longer than a block, targets moved again mid-ramp, a smoother
    // with no ramp at all, and counts that leave copies unstepped.
    const double rate = 48000.0;
    // At 48 kHz these come to 720, 2400, 4.8, 0 and 96 samples, so some ramps end within a segment
    // and others run on across several.
    const double seconds[8] = { 0.015, 0.050, 0.0001, 0.0, 0.015, 0.050, 0.002, 0.015 };
    // With stepping in groups of four, 8 is two full groups, 5 is one group and a single copy, and
    // 1 has no full group.
    for (int count : { 8, 5, 1 })
    {
        SCOPED_TRACE (count);
        std::array<juce::SmoothedValue<float>, 8> framework;
        std::array<LinearSmoother, 8> ours;
        for (int k = 0; k < 8; ++k)
        {
            framework[(size_t) k].reset (rate, seconds[k]);
            ours[(size_t) k].reset (rate, seconds[k]);
            // Setting current and target together starts each smoother at rest, at 0.0 for copy 0
            // up to 0.7 for copy 7.
            framework[(size_t) k].setCurrentAndTargetValue (0.1f * (float) k);
            ours[(size_t) k].setCurrentAndTargetValue (0.1f * (float) k);
        }
        Lcg rng { 99u };
        const int lengths[] = { 64, 64, 3, 64, 1, 40, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64 };
        int segment = 0;
        for (int n : lengths)
        {
            // New targets arrive before segments 0, 5, 10 and 15. The first five segments step 196
            // samples, plus five single ones, so 720-sample ramps are redirected midway while the
            // 96-sample ramp has already finished.
            if (segment++ % 5 == 0)
                for (int k = 0; k < 8; ++k)
                {
                    const float target = (float) (2.0 * rng.next() - 1.0);
                    framework[(size_t) k].setTargetValue (target);
                    ours[(size_t) k].setTargetValue (target);
                }
            // The output has eight places per sample even when count is smaller, hence the index i
            // * 8 + k.
            float out[64 * 8];
            nextValuesSideBySide (ours.data(), count, out, n);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < count; ++k)
                    ASSERT_TRUE (sameBits (out[i * 8 + k], framework[(size_t) k].getNextValue())) << "copy " << k << " sample " << i;
            // All eight are checked, not just the first count: the others must have taken the new
            // target without moving their current value.
            for (int k = 0; k < 8; ++k)
            {
                const auto& f = framework[(size_t) k];
                const auto& s = ours[(size_t) k];
                EXPECT_EQ (s.isSmoothing(), f.isSmoothing());
                EXPECT_TRUE (sameBits (s.getCurrentValue(), f.getCurrentValue()));
                EXPECT_TRUE (sameBits (s.getTargetValue(), f.getTargetValue()));
            }
            // One sample through getNextValue keeps the two in step too.
            for (int k = 0; k < count; ++k)
                ASSERT_TRUE (sameBits (ours[(size_t) k].getNextValue(), framework[(size_t) k].getNextValue()));
        }
    }
}

namespace
{
// The voice's state for one control case; every field is one renderControl reads.
struct ControlCase
{
    const char* name;
    float modWheel;
    int wheelDest;          // 0 LFO depth, 1 cutoff, 2 vibrato, 3 sub
    float lfoDepth;
    int lfoDest;            // 0 filter, 1 pitch, 2 amp, 3 pan
    int lfoShape, lfoShapeBefore;
    float lfoShapeFade;     // 1: no shape crossfade
    bool lfoSines;          // the LFO's sines worked out ahead
    float pw1, pw2;         // slewed pulse widths (-1: not set yet)
    int subWave, subWaveBefore;
    float bend;
    float accentTarget;
};

void expectSameSample (const nolvengine::VoiceSample& a, const nolvengine::VoiceSample& b, int i)
{
    // Both lists must keep the same order, because the fields are paired by position and a failure
    // names only the index; field 8, for example, is voiceBaseFreq.
    const float fa[] = { a.lfoDepthNow, a.lfoSmoothed, a.lfoFilterMult, a.modWheelCutoffScale, a.filterEnvLevel,
                         a.filterEnvAmtNow, a.filterEnvVelScale, a.accentAmount, a.voiceBaseFreq, a.lfoAmpMult, a.lfoPanOffset };
    const float fb[] = { b.lfoDepthNow, b.lfoSmoothed, b.lfoFilterMult, b.modWheelCutoffScale, b.filterEnvLevel,
                         b.filterEnvAmtNow, b.filterEnvVelScale, b.accentAmount, b.voiceBaseFreq, b.lfoAmpMult, b.lfoPanOffset };
    for (size_t f = 0; f < std::size (fa); ++f)
        EXPECT_TRUE (sameBits (fa[f], fb[f])) << "sample " << i << " field " << f << ": " << fa[f] << " against " << fb[f];
}
} // namespace

TEST (VoicePathShortcut, ControlSegmentMatchesRenderControlSampleBySample)
{
    const ControlCase cases[] = {
        { "INIT-like", 0.0f, 0, 0.0f, 0, 0, 0, 1.0f, true, 0.5f, 0.5f, 0, 0, 1.0f, 0.0f },
        { "vibrato from the wheel", 0.8f, 2, 0.0f, 0, 0, 0, 1.0f, true, 0.5f, 0.5f, 0, 0, 1.0f, 0.0f },
        { "LFO to pitch, triangle", 0.0f, 0, 0.7f, 1, 1, 1, 1.0f, false, 0.5f, 0.5f, 1, 1, 1.02f, 0.0f },
        { "LFO to filter through the wheel", 0.6f, 0, 0.3f, 0, 0, 0, 1.0f, true, 0.5f, 0.5f, 2, 2, 1.0f, 0.0f },
        { "sample-and-hold to amp, fading from saw", 0.0f, 0, 1.0f, 2, 4, 2, 0.3f, false, 0.5f, 0.5f, 0, 0, 1.0f, 0.5f },
        { "square to pan, sine fading out", 0.2f, 3, 0.5f, 3, 3, 0, 0.6f, true, 0.5f, 0.5f, 0, 0, 0.97f, 0.0f },
        { "pulse widths slewing, sub fading", 0.0f, 1, 0.4f, 1, 2, 2, 1.0f, false, 0.2f, 0.9f, 1, 2, 1.0f, 1.0f },
        { "pulse widths not set yet", 0.0f, 0, 0.0f, 0, 0, 0, 1.0f, false, -1.0f, -1.0f, 0, 0, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        nolvtest::Host h;
        h.set ("pulseWidth", 0.7f);
        h.set ("pulseWidth2", 0.3f);
        h.set ("noise", 0.4f);
        juce::MidiBuffer m;
        nolvtest::noteOn (m, 0, 40, 100);
        h.render (h.blockSize * 4, m);

        // Two copies of the voice, set up alike.
        auto a = std::make_unique<nolvengine::Voice> (nolvtest::voiceOf (h.p()));
        VoiceProbe pa { *a };
        VoiceProbe::SetUp set { *a };
        a->setModWheel (c.modWheel);
        for (int d = 0; d < 4; ++d)
        {
            // Exactly one destination gets weight 1 and the other three get 0, so destination 2
            // gives 0, 0, 1, 0.
            set.now().wheelDest[d] = d == c.wheelDest ? 1.0f : 0.0f;
            set.now().lfoDest[d] = d == c.lfoDest ? 1.0f : 0.0f;
        }
        set.now().modwheelAmt = 0.9f;
        set.now().lfoDepth = c.lfoDepth;
        set.now().lfoRate = 7.5f;
        set.lfo().shapeNow() = c.lfoShape;
        set.lfo().shapeBefore() = c.lfoShapeBefore;
        set.lfo().shapeFade() = c.lfoShapeFade;
        set.lfo().shapeFadeStep() = 0.01f;
        set.lfo().phase() = 0.93;   // wraps within the first segment
        set.lfo().synced() = false;
        set.nowResting() = set.filterEnvRun() = set.copiesResting() = true;
        set.pwNow()[0] = c.pw1;
        set.pwNow()[1] = c.pw2;
        // The fade is first held on the earlier wave and started only if the wave changes, as in
        // the case that goes from 2 to 1.
        set.subFade().hold (c.subWaveBefore);
        if (c.subWave != c.subWaveBefore)
            set.subFade().start (c.subWave, h.sampleRate);
        set.bendRatio() = c.bend;
        set.accentTarget() = c.accentTarget;
        for (int i = 0; i < nolvengine::RenderSegmentMax; ++i)
        {
            // The values differ at every index, from 0.5 to 0.5 + 0.005 * i, so reading a
            // neighbouring sample's entry would show.
            set.filterEnvLevels()[i] = 0.5f + 0.005f * (float) i;
            set.lfo().sines()[i] = std::sin (0.1f * (float) i);
        }
        set.lfo().sinesReady() = c.lfoSines;
        // The copy is taken after all the settings above; anything set on one voice later must be
        // set on the other too.
        auto b = std::make_unique<nolvengine::Voice> (*a);
        VoiceProbe pb { *b };
        // Without this check a case could compare a segment path that does not apply to the state
        // it sets up.
        ASSERT_TRUE (b->controlSegmentApplies());

        const nolvprocessor::BlockTransport transport;
        for (int n : { 64, 17, 64, 1, 64 })
        {
            nolvengine::VoiceSample va[nolvengine::RenderSegmentMax], vb[nolvengine::RenderSegmentMax];
            for (int i = 0; i < n; ++i)
                a->renderControl (transport, va[i], i);
            b->renderControlSegment (vb, n);
            for (int i = 0; i < n; ++i)
            {
                expectSameSample (va[i], vb[i], i);
                // These arrays are indexed from the start of the segment and refilled by the next
                // one, so they are compared before moving on.
                const auto& oa = pa.oscillatorInputs();
                const auto& ob = pb.oscillatorInputs();
                EXPECT_TRUE (sameBits (oa.fb[i], ob.fb[i]) && sameBits (oa.base1[i], ob.base1[i]) && sameBits (oa.base2[i], ob.base2[i]));
                EXPECT_TRUE (sameBits (oa.width[i], ob.width[i]) && sameBits (oa.level1[i], ob.level1[i]) && sameBits (oa.level2[i], ob.level2[i]));
                EXPECT_TRUE (sameBits (oa.pulseWidth1[i], ob.pulseWidth1[i]) && sameBits (oa.pulseWidth2[i], ob.pulseWidth2[i])) << "sample " << i;
                EXPECT_TRUE (sameBits (oa.noiseTerm[i], ob.noiseTerm[i])) << "sample " << i;
                // This has to stop the test on a mismatch, as the branch below reads a's flag to
                // decide which sub fields to compare for both voices.
                ASSERT_EQ (oa.subSine[i], ob.subSine[i]);
                if (oa.subSine[i])
                    EXPECT_TRUE (sameBits (oa.subPhase[i], ob.subPhase[i]) && sameBits (oa.subLevel[i], ob.subLevel[i]) && sameBits (oa.subGain[i], ob.subGain[i]));
                else
                    EXPECT_TRUE (sameBits (oa.subTerm[i], ob.subTerm[i])) << "sample " << i;
            }
            EXPECT_TRUE (sameBits (pa.lfo().phase(), pb.lfo().phase()) && sameBits (pa.lfo().smoothed(), pb.lfo().smoothed()) && sameBits (pa.lfo().heldValue(), pb.lfo().heldValue()));
            // The seeds part if one path draws random numbers more often than the other, even
            // where the outputs happen to agree.
            EXPECT_EQ (pa.randomSeed(), pb.randomSeed());
            EXPECT_TRUE (sameBits (pa.vibratoPhase(), pb.vibratoPhase()) && sameBits (pa.subPhase(), pb.subPhase()) && sameBits (pa.subHeldInc(), pb.subHeldInc()));
            EXPECT_TRUE (sameBits (pa.pwNow()[0], pb.pwNow()[0]) && sameBits (pa.pwNow()[1], pb.pwNow()[1]));
            EXPECT_TRUE (sameBits (pa.lfo().shapeFade(), pb.lfo().shapeFade()) && sameBits (pa.subLevelNow(), pb.subLevelNow()));
            EXPECT_TRUE (sameBits (pa.lfoAmpMult(), pb.lfoAmpMult()) && sameBits (pa.lfoPanOffset(), pb.lfoPanOffset()));
            EXPECT_EQ (pa.voiceSampleIndex(), pb.voiceSampleIndex());
            // The later segments take the sines one by one.
            VoiceProbe::SetUp { *a }.lfo().sinesReady() = VoiceProbe::SetUp { *b }.lfo().sinesReady() = false;
        }
    }
}

// A silent halo over a resting segment steps its bloom and tone follow in prepareSegment and
// leaves each sample only its frequency: against process () sample by sample, through the bloom's
// rise, its hold running out inside a segment and its fall, with the tone follow and the pitch
// offset in use or not, and from a resonator still ringing.
TEST (VoicePathShortcut, SilentHaloSegmentMatchesTheHaloSampleBySample)
{
    struct HaloCase
    {
        const char* name;
        bool gate;
        float onset, swell, hold;
        float modFilter, pitch;
        bool active;
    };
    // Each case runs 64 + 17 + 64 = 145 samples, so a hold of 30 ends in the first segment while
    // 23414.6 lasts beyond them all.
    const HaloCase cases[] = {
        { "note held, blooming", true, 0.1f, 0.2f, 0.0f, 0.0f, 0.0f, false },
        { "released, hold runs out mid-segment", false, 1.0f, 0.8f, 30.0f, 0.0f, 0.0f, false },
        { "released, falling, follow and pitch", false, 0.6f, 0.5f, 0.0f, 0.7f, 5.0f, true },
        { "held at full, follow from scratch", true, 1.0f, 1.0f, 0.0f, 0.3f, -12.0f, true },
        { "released, hold outlasting the segments", false, 0.9f, 0.9f, 23414.6f, 0.0f, 0.0f, false },
        { "released and gone", false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        nolvtest::Host h;
        h.set ("haloOn", 0.0f);
        h.set ("haloAmount", 0.0f);
        juce::MidiBuffer m;
        nolvtest::noteOn (m, 0, 40, 100);
        h.render (h.blockSize * 2, m);

        auto a = std::make_unique<nolvengine::HaloStage> (nolvtest::haloOf (h.p()));
        HaloProbe pa { *a };
        HaloProbe::SetUp set { *a };
        // The shortcut is for a resting stage, so the case stops here if switching the halo off
        // and rendering two blocks did not bring it to rest.
        ASSERT_TRUE (pa.nowResting());
        set.gate() = c.gate;
        set.onset() = c.onset;
        set.swell() = c.swell;
        set.hold() = c.hold;
        set.bloomRate() = 0.01f;
        set.onsetStep() = 0.02f;
        set.now().modFilter = c.modFilter;
        set.now().pitch = c.pitch;
        set.followCoef() = 0.05f;
        set.followReady() = false;
        set.active() = c.active;
        auto b = std::make_unique<nolvengine::HaloStage> (*a);
        HaloProbe pb { *b };

        for (int n : { 64, 17, 64 })
        {
            nolvengine::VoiceSample v[nolvengine::RenderSegmentMax];
            nolvengine::FilterView views[nolvengine::RenderSegmentMax];
            for (int i = 0; i < n; ++i)
            {
                // Frequency and cutoff change at every sample, so a value taken once for the whole
                // segment, or from the wrong index, would show.
                v[i].voiceBaseFreq = 55.0f + (float) i;
                views[i] = nolvtest::filterOf (h.p()).view();
                views[i].finalCutoff = 300.0f + 40.0f * (float) i;
            }
            // The calls go in a fixed order: prepareSegment over all the views, processAt for each
            // index, then segmentDone.
            b->prepareSegment (views, n);
            ASSERT_TRUE (pb.idleSegment());
            for (int i = 0; i < n; ++i)
            {
                a->process (v[i], views[i]);
                b->processAt (v[i], views[i], i);
                // Only the frequency is compared inside the loop. The bloom and follow of b were
                // stepped for the whole segment in prepareSegment, while a is still partway, so
                // they are compared after segmentDone.
                EXPECT_TRUE (sameBits (pa.freqNow(), pb.freqNow())) << "sample " << i;
                EXPECT_EQ (b->outLeft(), 0.0f);
                EXPECT_EQ (b->outRight(), 0.0f);
            }
            b->segmentDone();
            EXPECT_TRUE (sameBits (pa.onset(), pb.onset()) && sameBits (pa.swell(), pb.swell()) && sameBits (pa.hold(), pb.hold()));
            EXPECT_TRUE (sameBits (pa.bloomLevel(), pb.bloomLevel()) && sameBits (pa.follow(), pb.follow()));
            EXPECT_EQ (pa.followReady(), pb.followReady());
            EXPECT_EQ (pa.active(), pb.active());
            EXPECT_TRUE (sameBits (pa.levelNow(), pb.levelNow()) && sameBits (pa.pitchRatio(), pb.pitchRatio()));
        }
    }
}
