// No offset from the distortion. Its waveshaper turns a lopsided bass wave (a saw, a pulse, a wave
// whose peaks differ) into one whose mean is not zero; left in, the offset costs headroom, thumps
// at every note and pushes a speaker off centre. The unit takes it away from its shaped signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/TestSupport.h"
#include "processor/dsp/Distortion.h"

namespace
{
constexpr double kRate = 48000.0;

struct Offset
{
    double worstMean = 0.0;   // the largest |mean| of a window
    double rms = 0.0;         // of the whole measured stretch
};

// The mean of the two channels in windows of `window` samples, from `from` to the end.
Offset offsetOf (const std::vector<float>& l, const std::vector<float>& r, size_t from, size_t window)
{
    Offset o;
    double sq = 0.0;
    size_t count = 0;
    for (size_t start = from; start + window <= l.size(); start += window)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
        {
            const double m = 0.5 * ((double) l[i] + (double) r[i]);
            sum += m;
            sq += m * m;
        }
        count += window;
        o.worstMean = std::max (o.worstMean, std::abs (sum / (double) window));
    }
    o.rms = std::sqrt (sq / (double) std::max<size_t> (1, count));
    return o;
}

// The most a window's mean may be: 40 dB under the signal, or 0.004 for a quieter one. A
// first-order blocker of a few hertz lets a little of an offset through while the offset drifts
// (as a held note's sound changes under its envelopes): about 43 dB under the signal here at full
// level, where before there were 25.
double allowedOffset (const Offset& o)
{
    return std::max (0.004, 0.01 * o.rms);
}
} // namespace

// The distortion at full drive and full mix. With its output 12 dB down the output's soft clipper
// stays below its knee; at 0 dB the clipper shapes the wave once more, which left an offset of its
// own before it came to keep the mean it is given.
void fullDistortion (nolvtest::Host& h, float outDb = -12.0f)
{
    h.set ("distOn", 1.0f);
    h.set ("distDrive", 1.0f);
    h.set ("distMix", 1.0f);
    h.set ("distOut", outDb);
}

TEST (FxDcOffset, DistortionAtFullDriveAndMixLeavesNoOffset)
{
    // A held note: before, the mean sat at 0.02 to 0.035 at 0.19 RMS (15 dB below the signal),
    // and with the unit's output at 0 dB, into the clipper, at 0.03 to 0.04 at 0.7 RMS. From the
    // note's first half second on.
    struct Case
    {
        const char* what;
        int note;
        float tone, outDb;
    };
    const Case cases[] = {
        { "A1, tone half way", 33, 0.5f, -12.0f },
        { "E1, tone dark", 28, 0.0f, -12.0f },
        { "A2, tone bright", 45, 1.0f, -12.0f },
        { "A1, into the clipper", 33, 0.5f, 0.0f },
        { "E1, tone dark, into the clipper", 28, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        nolvtest::Host h (kRate, 512);
        fullDistortion (h, c.outDb);
        h.set ("distTone", c.tone);
        h.prepare();
        juce::MidiBuffer midi;
        nolvtest::noteOn (midi, 0, c.note, 110);
        h.render (h.samples (3.0), midi);

        // Windows of ten whole periods of the note, so that no part of a cycle counts as offset.
        const double hz = 440.0 * std::pow (2.0, (c.note - 69) / 12.0);
        const auto o = offsetOf (h.left, h.right, (size_t) h.samples (0.5), (size_t) std::lround (10.0 * kRate / hz));
        EXPECT_GT (o.rms, 0.1);   // loud, as it should be
        EXPECT_LT (o.worstMean, allowedOffset (o)) << "rms " << o.rms;
    }
}

TEST (FxDcOffset, ClipPhraseHasNoOffsetFromBeatToBeat)
{
    // The clip's bassline at 124 BPM under a playing transport, plain and through the distortion
    // (below the clipper's knee and into it): the mean of every beat after the first.
    struct Case
    {
        const char* what;
        bool distorted;
        float outDb;
    };
    const Case cases[] = {
        { "the layout's defaults", false, 0.0f },
        { "distortion at full drive and mix", true, -12.0f },
        { "distortion at full drive and mix, into the clipper", true, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        nolvtest::Host h (kRate, 512);
        h.playHead.playing = true;
        h.playHead.bpm = 124.0;
        h.set ("clipOn", 1.0f);
        if (c.distorted)
            fullDistortion (h, c.outDb);
        h.prepare();
        h.render (h.samples (8.0));

        const auto beat = (size_t) std::lround (kRate * 60.0 / 124.0);
        const auto o = offsetOf (h.left, h.right, beat, beat);
        EXPECT_GT (o.rms, 0.05);
        EXPECT_LT (o.worstMean, allowedOffset (o)) << "rms " << o.rms;
    }
}

TEST (FxDcOffset, DistortionUnitShapesALopsidedWaveWithoutAnOffset)
{
    // The unit alone on a 55 Hz pulse with no offset of its own (tall and short one way, long
    // and shallow the other): the shaper flattens the tall side, which leaves an offset the size
    // of a good part of the signal. From the unit's first half second on there is none, at every
    // drive and tone, and the wet signal still carries the wave.
    struct Case
    {
        float drive, tone;
    };
    const Case cases[] = { { 0.2f, 0.5f }, { 1.0f, 0.5f }, { 1.0f, 0.0f }, { 0.6f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "drive " << c.drive << ", tone " << c.tone);
        nolvdsp::DistortionUnit unit;
        nolvdsp::DistortionUnit::Settings s;
        s.on = 1.0f;
        s.drive = c.drive;
        s.tone = c.tone;
        s.mix = 1.0f;
        unit.prepare (kRate, s);
        unit.take (s);

        const int n = (int) (2.0 * kRate);
        const double period = kRate / 55.0;
        std::vector<float> l ((size_t) n), r ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const double phase = std::fmod ((double) i, period) / period;
            l[(size_t) i] = r[(size_t) i] = phase < 0.2 ? 0.4f : -0.1f;   // mean 0
        }
        nolvdsp::FxMeterRow meters {};
        for (int start = 0; start < n; start += 256)
        {
            const int m = std::min (256, n - start);
            unit.process (nolvdsp::StereoBlock { l.data() + start, r.data() + start, m }, meters);
        }

        const auto o = offsetOf (l, r, (size_t) (kRate / 2), (size_t) (period * 10));
        EXPECT_GT (o.rms, 0.2);
        EXPECT_LT (o.worstMean, 0.002) << "rms " << o.rms;
    }
}
