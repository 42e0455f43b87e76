// The halo resonator: partial design, ring time, stereo width, what the bank does to a harmonic
// excitation, stability at extreme settings, and the halo inside the processor.
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/dsp/HaloResonator.h"
#include "tests/TestSupport.h"
#include "tests/EngineAccess.h"
#include "tests/StageProbes.h"
#include "tests/VoiceDspProbes.h"

#include <cmath>
#include <random>
#include <vector>

using namespace nolvdsp;

namespace
{

float smooth (float t) { return t * t * (3.0f - 2.0f * t); }

// Level in dB of the component at frequency f (Hann-windowed single-bin DFT, amplitude scaled).
double toneDb (const std::vector<float>& x, size_t from, size_t n, double f, double sr)
{
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * kPi * (double) i / (double) (n - 1));
        const double ph = 2.0 * kPi * f * (double) i / sr;
        re += w * x[from + i] * std::cos (ph);
        im -= w * x[from + i] * std::sin (ph);
        wsum += w;
    }
    return 20.0 * std::log10 (2.0 * std::sqrt (re * re + im * im) / wsum + 1.0e-12);
}

double rmsDb (const std::vector<float>& x, size_t from, size_t n)
{
    double s = 0.0;
    for (size_t i = from; i < from + n; ++i)
        s += (double) x[i] * x[i];
    return 10.0 * std::log10 (s / (double) n + 1.0e-30);
}

// A band-limited sawtooth at f: every harmonic below 0.45 x sr at amplitude 1/h.
struct Saw
{
    double f, sr;
    float operator() (int i) const
    {
        double s = 0.0;
        for (int h = 1; h * f < 0.45 * sr; ++h)
            s += std::sin (2.0 * kPi * h * f * i / sr) / h;
        return (float) (0.3 * s);
    }
};
} // namespace

//==============================================================================
TEST (HaloDesign, PartialGainsAtAFiftyFiveHertzNote)
{
    // Width 0, tone 0.5, ring 0.5: band gain by partial frequency (no drift here).
    const auto shape = HaloResonator::bankShape (0.5f, 0.5f, 0.0f);
    struct Case { int k; float fk; float amp; };
    const float tilt = -0.166096404f * 7.5f * 0.5f;
    const Case cases[] = {
        { 0, 110.0f, 0.0f },                                   // below 200 Hz: silent
        { 1, 165.0f, 0.0f },
        { 2, 220.0f, smooth (1.0f / 6.0f) * 0.44f },           // b ~ 0.074, low 0.44
        { 3, 330.0f, 0.66f },                                  // fully in, still below 500 Hz
        { 4, 440.0f, 0.88f },
        { 5, 660.0f, std::exp2 (tilt * std::log2 (660.0f / 500.0f)) },
        { 7, 4500.0f, 0.0f },                                  // faded out above 4.5 kHz
    };
    for (const auto& c : cases)
    {
        const auto d = HaloResonator::designPartial (c.k, c.fk, shape, 48000.0f);
        EXPECT_NEAR (d.amp, c.amp, 1.0e-5f) << c.fk << " Hz";
        EXPECT_NEAR (d.gainL, d.amp, 1.0e-6f);
        EXPECT_NEAR (d.gainR, d.amp, 1.0e-6f);
        EXPECT_NEAR (d.g, std::tan ((float) kPi * c.fk / 48000.0f), 1.0e-6f);
    }
    EXPECT_NEAR (smooth (1.0f / 6.0f), 0.074f, 0.001f);

    // The live bank at a 55 Hz note: the same picture, give or take the few cents of drift.
    HaloResonator h;
    const HaloResonatorProbe probe { h };
    h.prepare (48000.0);
    float l = 0, r = 0;
    h.process (0.0f, 55.0f, true, 0.5f, 0.5f, 0.0f, l, r);
    EXPECT_FLOAT_EQ (h.fundamental(), 55.0f);
    EXPECT_EQ (probe.gainL (0), 0.0f);
    EXPECT_EQ (probe.gainL (1), 0.0f);
    EXPECT_NEAR (probe.gainL (2), 0.074f * 0.44f, 0.0015f);
    EXPECT_NEAR (probe.gainL (3), 0.66f, 0.002f);
    for (size_t k = 0; k < 8; ++k)
    {
        const float fk = HaloResonator::kHarm[k] * 55.0f;
        const float cents = 1200.0f * std::log2 (std::atan (probe.g (k)) * 48000.0f / ((float) kPi * fk));
        EXPECT_NEAR (cents, HaloResonator::kDetune[k], 2.05f) << "partial " << k;
    }
}

TEST (HaloDesign, RingTimeAndQ)
{
    EXPECT_NEAR (HaloResonator::ringTime (0.0f), 0.05f, 1.0e-4f);
    EXPECT_NEAR (HaloResonator::ringTime (0.5f), 0.3536f, 5.0e-4f);
    EXPECT_NEAR (HaloResonator::ringTime (1.0f), 2.5f, 2.0e-3f);

    const auto bright = HaloResonator::bankShape (0.5f, 1.0f, 0.0f);
    auto d = HaloResonator::designPartial (3, 1000.0f, bright, 48000.0f);
    EXPECT_NEAR (d.q, 161.0f, 0.6f);
    EXPECT_NEAR (d.damp, 1.0f / d.q, 1.0e-6f);

    // Tone below 1 shortens the upper partials; short rings never go below Q 14.
    const auto dark = HaloResonator::bankShape (0.5f, 0.0f, 0.0f);
    d = HaloResonator::designPartial (3, 1000.0f, dark, 48000.0f);
    EXPECT_NEAR (d.q, 161.0f * 0.55f, 0.6f);
    d = HaloResonator::designPartial (0, 250.0f, HaloResonator::bankShape (0.0f, 1.0f, 0.0f), 48000.0f);
    EXPECT_FLOAT_EQ (d.damp, 1.0f / 14.0f);
    // Very long rings are held at Q 2000.
    d = HaloResonator::designPartial (7, 3000.0f, HaloResonator::bankShape (1.0f, 1.0f, 0.0f), 48000.0f);
    EXPECT_FLOAT_EQ (d.damp, 1.0f / 2000.0f);
}

TEST (HaloDesign, WidthSpreadsAlternatePartials)
{
    const auto shape = HaloResonator::bankShape (0.5f, 1.0f, 1.0f);
    EXPECT_NEAR (shape.c, 0.7853f, 2.0e-4f);
    EXPECT_NEAR (shape.sn, 0.6190f, 2.0e-4f);

    const auto even = HaloResonator::designPartial (0, 400.0f, shape, 48000.0f);
    EXPECT_NEAR (even.gainL, 0.166f * even.amp, 0.001f);
    EXPECT_NEAR (even.gainR, 1.404f * even.amp, 0.001f);
    const auto odd = HaloResonator::designPartial (1, 400.0f, shape, 48000.0f);
    EXPECT_NEAR (odd.gainL, 1.404f * odd.amp, 0.001f);
    EXPECT_NEAR (odd.gainR, 0.166f * odd.amp, 0.001f);
}

//==============================================================================
TEST (HaloBank, RingsAtThePredictedPartialsOnly)
{
    // A 55 Hz sawtooth holds every harmonic of the note. The bank must pass harmonics 4, 6, 8, 12
    // and 16 (its partials above 200 Hz), and hold back the 2nd and 3rd harmonics (partials below
    // 200 Hz are silent) and the harmonics that are not partials.
    constexpr double sr = 48000.0;
    HaloResonator h;
    h.prepare (sr);
    const Saw saw { 55.0, sr };
    const int n = 36000;
    std::vector<float> in ((size_t) n), sum ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        float l = 0, r = 0;
        in[(size_t) i] = saw (i);
        h.process (in[(size_t) i], 55.0f, i == 0, 0.6f, 0.5f, 0.6f, l, r);
        sum[(size_t) i] = l + r;
        ASSERT_TRUE (std::isfinite (sum[(size_t) i]));
    }

    // Gain of the bank (left + right) at f, in dB, measured once it has settled.
    const size_t from = 20000, len = 16000;
    auto transfer = [&] (double f) { return toneDb (sum, from, len, f, sr) - toneDb (in, from, len, f, sr); };

    for (double f : { 330.0, 440.0, 660.0, 880.0, 1320.0 })
        EXPECT_GT (transfer (f), -6.0) << f << " Hz is a partial";
    // Partial 2 (220 Hz) is only just fading in: b = 0.074, low = 0.44.
    EXPECT_NEAR (transfer (220.0), transfer (440.0) + 20.0 * std::log10 (0.074 * 0.44 / 0.88), 4.0);
    for (double f : { 110.0, 165.0 })
        EXPECT_LT (transfer (f), -30.0) << f << " Hz must stay out of the halo";
    for (double f : { 275.0, 385.0, 495.0, 550.0, 605.0, 715.0 })
        EXPECT_LT (transfer (f), -15.0) << f << " Hz is not a partial";
}

TEST (HaloBank, DecaysSixtyDecibelsInTheRingTime)
{
    // Tone 1 gives every partial the same ring time: 0.354 s at ring 0.5, so the output must
    // fall by 60 x 0.1 / 0.354 ~ 17 dB over 100 ms once the excitation stops.
    constexpr double sr = 48000.0;
    HaloResonator h;
    h.prepare (sr);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const int excite = 14400, n = 14400 + 12000;
    std::vector<float> out ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        float l = 0, r = 0;
        h.process (i < excite ? noise (rng) : 0.0f, 250.0f, i == 0, 0.5f, 1.0f, 0.0f, l, r);
        out[(size_t) i] = l;
    }
    const double early = rmsDb (out, excite + 2400, 960);
    const double late = rmsDb (out, excite + 7200, 960);
    EXPECT_NEAR (early - late, 60.0 * 0.1 / 0.35355, 1.5);
}

TEST (HaloBank, GlidesOnNewNotesAndJumpsOnRestart)
{
    HaloResonator h;
    h.prepare (48000.0);
    float l, r;
    h.process (0.1f, 100.0f, true, 0.5f, 0.5f, 0.5f, l, r);
    EXPECT_FLOAT_EQ (h.fundamental(), 100.0f);
    // 5 ms glide: after 5 ms 63 % of the way, after 30 ms there.
    for (int i = 0; i < 240; ++i)
        h.process (0.1f, 200.0f, false, 0.5f, 0.5f, 0.5f, l, r);
    EXPECT_NEAR (h.fundamental(), 100.0f + 100.0f * (1.0f - std::exp (-1.0f)), 1.0f);
    for (int i = 0; i < 4800; ++i)
        h.process (0.1f, 200.0f, false, 0.5f, 0.5f, 0.5f, l, r);
    EXPECT_NEAR (h.fundamental(), 200.0f, 0.01f);
    h.process (0.1f, 80.0f, true, 0.5f, 0.5f, 0.5f, l, r);
    EXPECT_FLOAT_EQ (h.fundamental(), 80.0f);

    h.reset();
    EXPECT_LT (h.fundamental(), 0.0f);
    const HaloResonatorProbe probe { h };
    EXPECT_EQ (probe.ic1 (3), 0.0f);
    EXPECT_EQ (probe.fadeIn(), 0.0f);
}

TEST (HaloBank, ExtremeSettingsStayFiniteAndBounded)
{
    constexpr double sr = 44100.0;
    HaloResonator h;
    h.prepare (sr);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float bases[] = { 0.0f, 1.0f, 5.0f, 30.0f, 880.0f, 4410.0f, 20000.0f, 1.0e6f };
    float peak = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        const float base = bases[(size_t) block % 8];
        const float res = block % 3 == 0 ? 1.0f : unit (rng);
        const float tone = block % 2 == 0 ? 0.0f : 1.0f;
        for (int i = 0; i < 256; ++i)
        {
            float l = 0, r = 0;
            // Full-scale square wave times ten: far hotter than the voice ever feeds it.
            const float x = ((i / 32) % 2 == 0 ? 10.0f : -10.0f);
            h.process (x, base, block % 17 == 0 && i == 0, res, tone, 1.0f, l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "block " << block;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }
    }
    // Each partial has unity gain at its centre and a band gain of at most 1.4: whatever the
    // settings do, eight of them cannot turn a +-10 input into hundreds.
    EXPECT_LT (peak, 300.0f);

    // With the input gone the ring dies away (2.5 s ring: 60 dB in 2.5 s).
    float tail = 0.0f;
    const int quiet = (int) (4.0 * sr);
    for (int i = 0; i < quiet; ++i)
    {
        float l, r;
        h.process (0.0f, 440.0f, false, 1.0f, 1.0f, 1.0f, l, r);
        if (i >= quiet - 1000)
            tail = std::max ({ tail, std::abs (l), std::abs (r) });
    }
    EXPECT_LT (tail, 0.01f * std::max (1.0f, peak));
}

//==============================================================================
namespace
{
// A host with the effects off and the halo set up to sound.
void haloVoice (nolvtest::Host& host, bool haloOn, float amount = 1.0f)
{
    host.quiet();
    host.set ("haloOn", haloOn ? 1.0f : 0.0f);
    host.set ("haloAmount", amount);
}

// Renders in blocks of `block` samples, recording the published halo level after each block.
std::vector<float> levelsPerBlock (nolvtest::Host& host, int blocks, int block, const juce::MidiBuffer& midi)
{
    std::vector<float> levels;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer m;
        for (const auto meta : midi)
            if (meta.samplePosition >= b * block && meta.samplePosition < (b + 1) * block)
                m.addEvent (meta.data, meta.numBytes, meta.samplePosition - b * block);
        host.p().processBlock (buffer, m);
        levels.push_back (host.p().shared().haloLevelShown.load());
    }
    return levels;
}
} // namespace

TEST (HaloProcessor, HaloOnMinusOffHasThePartialsAndNotTheSecondOrThirdHarmonic)
{
    // Two identical renders of a 55 Hz note, the halo on in one and off in the other: their
    // difference is what the halo adds. Level kept low so the output clipper stays linear.
    nolvtest::Host on (48000.0, 512), off (48000.0, 512);
    for (auto* h : { &on, &off })
    {
        haloVoice (*h, h == &on);
        h->set ("output", 0.25f);
        h->set ("haloRes", 0.7f);
        h->set ("haloBloom", 0.15f);
        h->prepare();
    }
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 33);
    on.render (48000, midi);
    off.render (48000, midi);
    ASSERT_TRUE (nolvtest::allFinite (on.left) && nolvtest::allFinite (on.right));
    ASSERT_LT (nolvtest::peak (on.left, 0, on.size()), 0.64);   // below the clipper's knee

    std::vector<float> diff (on.size()), dry (on.size());
    for (size_t i = 0; i < diff.size(); ++i)
    {
        dry[i] = off.left[i] + off.right[i];
        diff[i] = on.left[i] + on.right[i] - dry[i];
    }

    const size_t from = 24000, len = 24000;
    auto level = [&] (const std::vector<float>& x, double f) { return toneDb (x, from, len, f, 48000.0); };
    const double partial = std::min ({ level (diff, 330.0), level (diff, 440.0), level (diff, 660.0) });
    EXPECT_GT (partial, -60.0) << "the halo must be audible";

    for (double f : { 110.0, 165.0 })
    {
        EXPECT_LT (level (diff, f), partial - 30.0) << f << " Hz";
        EXPECT_GT (level (dry, f), level (diff, f) + 30.0) << "the voice itself has " << f << " Hz";
    }
    // Peaks sit on the partials, not on the harmonics between them.
    EXPECT_GT (level (diff, 330.0), level (diff, 275.0) + 10.0);
    EXPECT_GT (level (diff, 440.0), level (diff, 385.0) + 10.0);
    EXPECT_GT (level (diff, 440.0), level (diff, 495.0) + 10.0);
    EXPECT_GT (level (diff, 660.0), level (diff, 605.0) + 10.0);
    EXPECT_GT (level (diff, 660.0), level (diff, 715.0) + 10.0);
}

TEST (HaloProcessor, BloomRisesHoldsForOneBeatAndFades)
{
    // Amount 0.5, bloom 0.4 s, 120 BPM: 35 % after 8 ms, full after 0.4 s; released at 1 s it
    // holds to 1.5 s and is gone by 1.9 s. Levels are read after each 1 ms block.
    nolvtest::Host host (48000.0, 48);
    haloVoice (host, true, 0.5f);
    host.set ("haloBloom", 0.4f);
    host.prepare();
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 45);
    nolvtest::noteOff (midi, 48000, 45);
    const auto lv = levelsPerBlock (host, 2000, 48, midi);

    auto at = [&lv] (int ms) { return lv[(size_t) ms - 1]; };   // level after `ms` milliseconds
    EXPECT_NEAR (at (4), 0.5f * 0.5f * 0.35f, 0.005f);
    EXPECT_NEAR (at (8), 0.5f * 0.35f, 0.003f);
    EXPECT_NEAR (at (200), 0.5f * (0.35f + 0.65f * 0.5f), 0.01f);
    EXPECT_NEAR (at (400), 0.5f, 1.0e-3f);
    EXPECT_NEAR (at (1000), 0.5f, 1.0e-3f);
    EXPECT_NEAR (at (1499), 0.5f, 1.0e-3f);    // holding for one beat
    EXPECT_NEAR (at (1700), 0.5f * 0.5f * (0.35f + 0.65f * 0.5f), 0.01f);
    EXPECT_EQ (at (1905), 0.0f);
    for (int ms = 2; ms < 400; ++ms)
        EXPECT_GE (at (ms), at (ms - 1)) << ms;
}

TEST (HaloProcessor, PublishedFrequencyFollowsNoteAndPitchOffset)
{
    nolvtest::Host host (48000.0, 256);
    EXPECT_FLOAT_EQ (host.p().shared().haloFreqShown.load(), 55.0f);
    haloVoice (host, true, 0.8f);
    host.prepare();
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 45);   // 110 Hz
    host.render (4800, midi);
    EXPECT_NEAR (host.p().shared().haloFreqShown.load(), 110.0f, 0.05f);

    // +12 semitones: the halo glides an octave up (60 ms pitch smoothing, 5 ms glide).
    host.set ("haloPitch", 12.0f);
    host.render (4800);
    EXPECT_NEAR (host.p().shared().haloFreqShown.load(), 220.0f, 0.1f);

    // With the halo off the display still shows the note it would follow.
    host.set ("haloOn", 0.0f);
    host.render (4800);
    EXPECT_NEAR (host.p().shared().haloFreqShown.load(), 220.0f, 0.1f);
    EXPECT_EQ (host.p().shared().haloLevelShown.load(), 0.0f);
}

TEST (HaloProcessor, SwitchingOffFadesWithTheSwitchThenResets)
{
    nolvtest::Host host (48000.0, 48);
    haloVoice (host, true, 1.0f);
    host.set ("haloBloom", 0.15f);
    host.prepare();
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 45);
    levelsPerBlock (host, 300, 48, midi);
    EXPECT_NEAR (host.p().shared().haloLevelShown.load(), 1.0f, 1.0e-3f);
    EXPECT_TRUE (HaloProbe { nolvtest::haloOf (host.p()) }.active());

    host.set ("haloOn", 0.0f);
    const auto lv = levelsPerBlock (host, 30, 48, {});
    EXPECT_NEAR (lv[9], 0.5f, 0.03f);     // halfway through the 20 ms switch ramp
    EXPECT_EQ (lv[24], 0.0f);
    EXPECT_FALSE (HaloProbe { nolvtest::haloOf (host.p()) }.active());
    EXPECT_LT (HaloProbe { nolvtest::haloOf (host.p()) }.resonatorFreq(), 0.0f);
    EXPECT_EQ (nolvtest::haloOf (host.p()).outLeft(), 0.0f);
}

TEST (HaloProcessor, AllSoundOffSilencesTheHaloAtOnce)
{
    nolvtest::Host host (48000.0, 240);
    haloVoice (host, true, 1.0f);
    host.set ("haloRes", 1.0f);   // the longest ring
    host.prepare();
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 45);
    host.render (24000, midi);
    ASSERT_GT (host.p().shared().haloLevelShown.load(), 0.9f);

    juce::MidiBuffer cc;
    nolvtest::controller (cc, 0, 120, 0);
    host.clearOutput();
    host.render (4800, cc);
    EXPECT_EQ (host.p().shared().haloLevelShown.load(), 0.0f);
    EXPECT_EQ (HaloProbe { nolvtest::haloOf (host.p()) }.bloomLevel(), 0.0f);
    // Nothing left ringing after the first 5 ms.
    EXPECT_LT (nolvtest::peak (host.left, 240, host.size()), 1.0e-3);
    EXPECT_LT (nolvtest::peak (host.right, 240, host.size()), 1.0e-3);
}

TEST (HaloProcessor, PostFilterFollowsTheLadderModeAtTwiceTheCutoff)
{
    nolvtest::Host host (48000.0, 256);
    auto& p = host.p();
    nolvengine::FilterView filter;   // what the voice filter shows the halo at a sample
    filter.finalCutoff = 500.0f;   // post filter at 1 kHz

    // Steady-state gain of the post filter for a sine at f (left channel).
    auto gainAt = [&p, &filter] (double f)
    {
        HaloProbe::SetUp { nolvtest::haloOf (p) }.startPostFilterOver();
        float peak = 0.0f;
        for (int i = 0; i < 9600; ++i)
        {
            float l = (float) std::sin (2.0 * kPi * f * i / 48000.0), r = l;
            HaloProbe::SetUp { nolvtest::haloOf (p) }.postFilter (l, r, filter);
            if (i >= 4800)
                peak = std::max (peak, std::abs (l));
        }
        return 20.0 * std::log10 (peak);
    };

    // Q 0.5 sections: a two-pole low-pass is 1/(1 + x^2) and a high-pass x^2/(1 + x^2) at the
    // prewarped frequency ratio x; four poles square it.
    auto x = [] (double f) { return std::tan (kPi * f / 48000.0) / std::tan (kPi * 1000.0 / 48000.0); };
    auto lp = [&x] (double f) { return 20.0 * std::log10 (1.0 / (1.0 + x (f) * x (f))); };
    auto hp = [&x] (double f) { return 20.0 * std::log10 (x (f) * x (f) / (1.0 + x (f) * x (f))); };

    struct Case { bool lowPass; int poles; double f; double expectedDb; };
    const Case cases[] = {
        { false, 2, 4000.0, hp (4000.0) },
        { false, 2, 250.0, hp (250.0) },
        { false, 4, 250.0, 2.0 * hp (250.0) },
        { true, 4, 250.0, 2.0 * lp (250.0) },
        { true, 4, 4000.0, 2.0 * lp (4000.0) },
        { true, 2, 4000.0, lp (4000.0) },
    };
    filter.ladderFade = 1.0f;
    for (const auto& c : cases)
    {
        filter.lowPassA = c.lowPass;
        filter.fourPoleA = c.poles == 4;
        EXPECT_NEAR (gainAt (c.f), c.expectedDb, 0.3) << (c.lowPass ? "LP" : "HP") << c.poles << " at " << c.f;
    }

    // During a ladder crossfade the two selections mix equal-power.
    filter.lowPassA = false;
    filter.fourPoleA = false;
    filter.lowPassB = true;
    filter.fourPoleB = true;
    filter.ladderFade = 0.5f;
    EXPECT_NEAR (gainAt (4000.0), hp (4000.0) + 20.0 * std::log10 (std::sin (kPi / 4.0)), 0.3);
}

TEST (HaloProcessor, ExtremeSettingsStayFinite)
{
    nolvtest::Host host (44100.0, 512);
    haloVoice (host, true, 1.0f);
    for (auto [id, v] : std::initializer_list<std::pair<const char*, float>> {
             { "haloRes", 1.0f }, { "haloTone", 1.0f }, { "haloWidth", 1.0f }, { "haloBloom", 0.15f },
             { "haloModLfo", 1.0f }, { "haloModFilter", 1.0f }, { "haloModEnv", 1.0f }, { "haloPitch", 24.0f },
             { "resonance", 18.0f }, { "cutoff", 18000.0f }, { "filterEnvAmt", 1.0f }, { "lfoDepth", 1.0f },
             { "lfoRate", 20.0f }, { "output", 1.5f }, { "noise", 1.0f }, { "drive", 1.0f } })
        host.set (id, v);
    host.prepare();

    juce::MidiBuffer midi;
    int t = 0;
    for (int note : { 127, 0, 96, 12, 127 })
    {
        nolvtest::noteOn (midi, t, note, 127);
        t += 8820;
    }
    host.render (t, midi, [&host] (int start)
    {
        // Halfway, the pitch offset swings to the other end and the ladder to high-pass.
        if (start >= 22050)
        {
            host.set ("haloPitch", -24.0f);
            host.set ("filterLP", 0.0f);
        }
    });
    EXPECT_TRUE (nolvtest::allFinite (host.left) && nolvtest::allFinite (host.right));
    EXPECT_LE (nolvtest::peak (host.left, 0, host.size()), 1.0);
    EXPECT_TRUE (std::isfinite (nolvtest::haloOf (host.p()).outLeft()) && std::isfinite (nolvtest::haloOf (host.p()).outRight()));
    EXPECT_LT (std::abs (nolvtest::haloOf (host.p()).outLeft()) + std::abs (nolvtest::haloOf (host.p()).outRight()), 100.0f);
    EXPECT_GT (host.p().shared().haloLevelShown.load(), 0.0f);
}
