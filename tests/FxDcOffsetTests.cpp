// No offset from the distortion. Its waveshaper turns a lopsided bass wave (a saw, a pulse, a wave
// whose peaks differ) into one whose mean is not zero; left in, the offset costs headroom, thumps
// at every note and pushes a speaker off centre. The unit takes it away from its shaped signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestSupport.h"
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
} // namespace

// The distortion at full drive and full mix, its output 12 dB down so that the output's soft
// clipper stays below its knee (driven into it, the clipper shapes the wave once more and leaves
// an offset of its own, which no blocker ahead of it can take away).
void fullDistortion (nolvtest::Host& h)
{
    h.set ("distOn", 1.0f);
    h.set ("distDrive", 1.0f);
    h.set ("distMix", 1.0f);
    h.set ("distOut", -12.0f);
}

TEST (FxDcOffset, DistortionAtFullDriveAndMixLeavesNoOffset)
{
    // A held note: before, the mean sat at 0.02 to 0.035 at 0.19 RMS (15 dB below the signal).
    // From the note's first half second on.
    struct Case
    {
        const char* what;
        int note;
        float tone;
    };
    const Case cases[] = {
        { "A1, tone half way", 33, 0.5f },
        { "E1, tone dark", 28, 0.0f },
        { "A2, tone bright", 45, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        nolvtest::Host h (kRate, 512);
        fullDistortion (h);
        h.set ("distTone", c.tone);
        h.prepare();
        juce::MidiBuffer midi;
        nolvtest::noteOn (midi, 0, c.note, 110);
        h.render (h.samples (3.0), midi);

        // Windows of ten whole periods of the note, so that no part of a cycle counts as offset.
        const double hz = 440.0 * std::pow (2.0, (c.note - 69) / 12.0);
        const auto o = offsetOf (h.left, h.right, (size_t) h.samples (0.5), (size_t) std::lround (10.0 * kRate / hz));
        EXPECT_GT (o.rms, 0.1);   // loud, as it should be
        EXPECT_LT (o.worstMean, 0.004) << "rms " << o.rms;
    }
}

TEST (FxDcOffset, ClipPhraseHasNoOffsetFromBeatToBeat)
{
    // The clip's bassline at 124 BPM under a playing transport, plain and through the distortion:
    // the mean of every beat after the first.
    for (const bool distorted : { false, true })
    {
        SCOPED_TRACE (distorted ? "distortion at full drive and mix" : "INIT");
        nolvtest::Host h (kRate, 512);
        h.playHead.playing = true;
        h.playHead.bpm = 124.0;
        h.set ("clipOn", 1.0f);
        if (distorted)
            fullDistortion (h);
        h.prepare();
        h.render (h.samples (8.0));

        const auto beat = (size_t) std::lround (kRate * 60.0 / 124.0);
        const auto o = offsetOf (h.left, h.right, beat, beat);
        EXPECT_GT (o.rms, 0.05);
        EXPECT_LT (o.worstMean, 0.004) << "rms " << o.rms;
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
