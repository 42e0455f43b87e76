// Ladder filter and saturator: measured responses, the curve tables, the table crossfade rules,
// aliasing with and without the saturator's oversampling, and renders through the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include <juce_dsp/juce_dsp.h>
#include <iostream>
#include <vector>

#include "processor/PluginProcessor.h"
#include "tests/EngineAccess.h"
#include "tests/StageProbes.h"
#include "tests/VoiceDspProbes.h"
#include "processor/dsp/LadderFilter.h"
#include "processor/dsp/Saturator.h"

using namespace nolvdsp;

namespace
{
constexpr double kSr = 48000.0;

// Gain of a sine at f through a per-sample function, by correlation over whole seconds after the
// filter has settled.
template <typename Fn>
double sineGainDb (Fn&& process, double f, double amplitude = 0.01)
{
    const int settle = (int) kSr / 4;
    const int measure = (int) kSr;
    std::complex<double> acc {};
    for (int i = 0; i < settle + measure; ++i)
    {
        const double ph = kTwoPi * f * i / kSr;
        const double y = process ((float) (amplitude * std::sin (ph)));
        if (i >= settle)
            acc += y * std::complex<double> (std::cos (ph), -std::sin (ph));
    }
    const double outAmp = 2.0 * std::abs (acc) / measure;
    return 20.0 * std::log10 (outAmp / amplitude);
}

LadderFilter makeLadder (int poles, bool lowPass)
{
    LadderFilter f;
    f.setModeAndSlope (lowPass, poles);
    f.prepare (kSr);
    return f;
}

float ceilingAt48k() { return (float) std::min (0.42 * kSr, 20000.0); }

//==============================================================================
// Processor harness: a host that prepares at 48 kHz and renders blocks with MIDI.
struct Host
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    juce::AudioBuffer<float> buffer;

    void set (const char* id, float plainValue)
    {
        auto* p = proc.apvts().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    void prepare (int blockSize = 512, int channels = 2)
    {
        proc.setPlayConfigDetails (0, channels, kSr, blockSize);
        proc.prepareToPlay (kSr, blockSize);
        buffer.setSize (channels, blockSize);
    }

    // Renders n samples in blocks of the buffer's size; a note-on at the first sample when
    // note >= 0. Calls perBlock (block samples) after each block.
    template <typename Fn>
    void render (int n, int note, Fn&& perBlock)
    {
        int done = 0;
        bool first = true;
        while (done < n)
        {
            const int len = std::min (buffer.getNumSamples(), n - done);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), len);
            juce::MidiBuffer midi;
            if (first && note >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            first = false;
            proc.processBlock (view, midi);
            perBlock (view);
            done += len;
        }
    }

    void render (int n, int note = -1)
    {
        render (n, note, [] (const juce::AudioBuffer<float>&) {});
    }
};
} // namespace

//==============================================================================
TEST (LadderFilter, TableLookUpsMatchWorkedValues)
{
    struct Case { const char* what; float value, expected, tol; };
    const Case cases[] = {
        { "k, Q 4, 24 dB", ladderKFromQ (4.0f, 4), 2.686f, 1e-5f },
        { "k, Q 4, 12 dB", ladderKFromQ (4.0f, 2), 4.0f * std::log2 (4.0f / 0.707f) / 4.6701427f, 1e-5f },
        { "k, Q 4, 12 dB (worked)", ladderKFromQ (4.0f, 2), 2.14f, 0.005f },
        { "k, Q 1, 24 dB", ladderKFromQ (1.0f, 4), 0.0f, 0.0f },
        { "k, Q 0.5, 24 dB", ladderKFromQ (0.5f, 4), 0.0f, 0.0f },
        { "k, Q 18, 24 dB", ladderKFromQ (18.0f, 4), 3.94f, 1e-5f },
        { "k, Q 30, 24 dB", ladderKFromQ (30.0f, 4), 3.94f, 0.0f },
        { "k, Q 2.83 (log midpoint of 2 and 4), 24 dB", ladderKFromQ (std::sqrt (8.0f), 4), (1.079f + 2.686f) * 0.5f, 1e-4f },
        { "k, Q 0.5, 12 dB", ladderKFromQ (0.5f, 2), 0.0f, 0.0f },
        { "k, Q 18, 12 dB", ladderKFromQ (18.0f, 2), 4.0f, 1e-4f },
        { "LP mult, Q 4", ladderCutoffMult (4.0f), 1.13f, 1e-6f },
        { "LP mult, Q 0.5", ladderCutoffMult (0.5f), 1.3f, 0.0f },
        { "LP mult, Q 20", ladderCutoffMult (20.0f), 1.23f, 0.0f },
        { "LP mult, Q 12", ladderCutoffMult (12.0f), 1.23f, 1e-6f },
        { "HP mult, Q 1", ladderHpCutoffMult (1.0f), 0.71f, 0.0f },
        { "HP mult, Q 4", ladderHpCutoffMult (4.0f), 0.916f, 1e-6f },
        { "HP mult, Q 20", ladderHpCutoffMult (20.0f), 0.99f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.value, c.expected, c.tol) << c.what;
}

TEST (LadderFilter, CoefficientsFeedbackAndOutputGain)
{
    auto f = makeLadder (4, true);

    // Q 18, full bass compensation: outGain 1 + 3.94.
    f.setCoefficients (1.0f, 0.0f, 18.0f, 1000.0f, ceilingAt48k());
    EXPECT_NEAR (f.coefficients().k, 3.94f, 1e-5f);
    EXPECT_NEAR (f.coefficients().outGain, 4.94f, 1e-5f);

    // Q at or below 1 on four poles: no feedback, no compensation gain.
    f.setCoefficients (1.0f, 0.0f, 0.9f, 1000.0f, ceilingAt48k());
    EXPECT_EQ (f.coefficients().k, 0.0f);
    EXPECT_EQ (f.coefficients().outGain, 1.0f);

    // Prewarped gain for the multiplied cutoff at the doubled rate.
    f.setCoefficients (0.0f, 0.0f, 4.0f, 1000.0f, ceilingAt48k());
    EXPECT_NEAR (f.coefficients().g, std::tan (juce::MathConstants<float>::pi * 1130.0f / 96000.0f), 1e-6f);

    // Very low cutoffs stop at 10 Hz; very high ones at 1.6 x the ceiling (below 0.45 x rate).
    f.setCoefficients (0.0f, 0.0f, 0.707f, 2.0f, ceilingAt48k());
    EXPECT_NEAR (f.coefficients().g, std::tan (juce::MathConstants<float>::pi * 10.0f / 96000.0f), 1e-7f);
    f.setCoefficients (0.0f, 0.0f, 0.707f, 1.0e6f, ceilingAt48k());
    EXPECT_NEAR (f.coefficients().g, std::tan (juce::MathConstants<float>::pi * std::min (1.6f * 20000.0f, 0.45f * 96000.0f) / 96000.0f), 1e-5f);
    EXPECT_TRUE (std::isfinite (f.coefficients().g));
}

TEST (LadderFilter, MeasuredSlopesOfTheFourModes)
{
    // Low-pass: two points well above the corner; high-pass: two points well below it.
    struct Case { int poles; bool lowPass; float cutoff; double f1; double expectedDbPerOctave; };
    const Case cases[] = {
        { 4, true, 200.0f, 2500.0, -24.0 },
        { 2, true, 200.0f, 2500.0, -12.0 },
        { 4, false, 2000.0f, 100.0, 24.0 },
        { 2, false, 2000.0f, 100.0, 12.0 },
    };

    for (const auto& c : cases)
    {
        auto measure = [&] (double f)
        {
            auto ladder = makeLadder (c.poles, c.lowPass);
            ladder.setCoefficients (0.0f, 0.0f, 0.707f, c.cutoff, ceilingAt48k());
            return sineGainDb ([&] (float x) { return ladder.process (x); }, f);
        };
        const double slope = measure (2.0 * c.f1) - measure (c.f1);
        EXPECT_NEAR (slope, c.expectedDbPerOctave, 1.5)
            << c.poles << " poles, " << (c.lowPass ? "low-pass" : "high-pass");

        // And the pass band is near unity far from the corner.
        const double pass = measure (c.lowPass ? 40.0 : 12000.0);
        EXPECT_NEAR (pass, 0.0, 1.0) << c.poles << " poles, " << (c.lowPass ? "low-pass" : "high-pass");
    }
}

TEST (LadderFilter, ResonanceDipsTheBassAndBassCompensationRestoresIt)
{
    auto gainAt = [] (float bassComp, float q, double f)
    {
        auto ladder = makeLadder (4, true);
        ladder.setCoefficients (bassComp, 0.0f, q, 1000.0f, ceilingAt48k());
        return sineGainDb ([&] (float x) { return ladder.process (x); }, f);
    };

    // High Q: the pass band drops by 1 + k (about -14 dB), a peak rises near the corner.
    const double bassNoComp = gainAt (0.0f, 18.0f, 50.0);
    EXPECT_NEAR (bassNoComp, -20.0 * std::log10 (4.94), 1.0);
    const double peak = std::max ({ gainAt (0.0f, 18.0f, 1150.0), gainAt (0.0f, 18.0f, 1230.0), gainAt (0.0f, 18.0f, 1300.0) });
    EXPECT_GT (peak - bassNoComp, 12.0);

    // Full bass compensation brings the bass back to unity.
    EXPECT_NEAR (gainAt (1.0f, 18.0f, 50.0), 0.0, 1.0);
}

TEST (LadderFilter, BodyDampsOnlyAsTheSignalGrows)
{
    auto passGain = [] (float body, double amplitude)
    {
        auto ladder = makeLadder (4, true);
        ladder.setCoefficients (0.0f, body, 0.707f, 1000.0f, ceilingAt48k());
        return sineGainDb ([&] (float x) { return ladder.process (x); }, 100.0, amplitude);
    };

    // Quiet: the body envelope stays near zero, so body makes no difference.
    EXPECT_NEAR (passGain (1.0f, 0.001), passGain (0.0f, 0.001), 0.1);

    // Louder: each stage loses DC gain 1/w with w = 1 + body x level; without body the plain
    // ladder only feels its soft clipping.
    const double plainLoud = passGain (0.0f, 0.1);
    EXPECT_NEAR (plainLoud, passGain (0.0f, 0.001), 1.0);
    EXPECT_LT (passGain (1.0f, 0.1), plainLoud - 1.5);
}

TEST (LadderFilter, SelfOscillationStaysBounded)
{
    // Full resonance and body on a loud square: the soft clipping bounds every stage.
    for (int poles : { 2, 4 })
        for (bool lp : { true, false })
        {
            auto ladder = makeLadder (poles, lp);
            float peak = 0.0f;
            for (int i = 0; i < 48000; ++i)
            {
                ladder.setCoefficients (1.0f, 1.0f, 18.0f, 300.0f + 15000.0f * (float) ((i / 4800) % 2), ceilingAt48k());
                const float y = ladder.process ((i / 100) % 2 == 0 ? 3.0f : -3.0f);
                ASSERT_TRUE (std::isfinite (y));
                peak = std::max (peak, std::abs (y));
            }
            EXPECT_LT (peak, 100.0f) << poles << (lp ? " LP" : " HP");
        }
}

//==============================================================================
TEST (Saturator, TablesMatchWorkedValues)
{
    Saturator sat;
    const SaturatorProbe probe { sat };

    // SOFT at drive 0: the negative side of the scan is the larger, u = 0.2949.
    sat.buildTable (Saturator::soft, 1.0f);
    const float u = std::abs (std::tanh (-0.05f) - std::tanh (0.25f));
    EXPECT_NEAR (u, 0.2949f, 1e-4f);
    for (int j = 0; j < 1024; j += 31)
    {
        const float x = 2.0f * (2.0f * (float) j / 1023.0f - 1.0f);
        EXPECT_NEAR (probe.table ((size_t) j), (std::tanh (x + 0.25f) - std::tanh (0.25f)) * 0.3f / u, 1e-5f) << j;
    }

    // HARD at drive 1: clamp (31x) x 0.375.
    sat.buildTable (Saturator::hard, 60.0f);
    for (int j = 0; j < 1024; j += 7)
    {
        const float x = 2.0f * (2.0f * (float) j / 1023.0f - 1.0f);
        EXPECT_NEAR (probe.table ((size_t) j), std::clamp (31.0f * x, -1.0f, 1.0f) * 0.375f, 1e-6f) << j;
    }

    // FOLD at drive 1: sin (9x·π/2), nine half-waves each side of zero (17 sign changes inside).
    sat.buildTable (Saturator::fold, 60.0f);
    int signChanges = 0;   // the table's two ends are zeros of the curve: left out
    for (size_t j = 2; j < 1023; ++j)
        if ((probe.table (j - 1) < 0.0f) != (probe.table (j) < 0.0f))
            ++signChanges;
    EXPECT_EQ (signChanges, 17);
    EXPECT_EQ (probe.tableMode(), Saturator::fold);
    EXPECT_EQ (probe.tableDrive(), 60.0f);
}

TEST (Saturator, NormaliserHoldsTheLevelOfSmallInputsAtEveryDrive)
{
    // An input of magnitude 0.3 reaches at most 0.3·(1 + 0.25e); the peak over |x| <= 0.3 is that.
    for (int mode = 0; mode < 4; ++mode)
        for (float drive01 : { 0.0f, 0.3f, 0.7f, 1.0f })
        {
            Saturator sat;
            const float d = 1.0f + 59.0f * drive01;
            sat.buildTable (mode, d);
            const float e = (d - 1.0f) / 59.0f;
            float peak = 0.0f;
            for (float x = -0.3f; x <= 0.3f; x += 0.0005f)
                peak = std::max (peak, std::abs (sat.readTable (x)));
            EXPECT_LE (peak, 0.3f * (1.0f + 0.25f * e) * 1.001f) << mode << " " << drive01;
            EXPECT_GE (peak, 0.3f * (1.0f + 0.25f * e) * 0.97f) << mode << " " << drive01;
        }

    // Inputs beyond ±3.06 are limited before the table.
    EXPECT_EQ (Saturator::inputOf (5.0f), 2.0f);
    EXPECT_EQ (Saturator::inputOf (-5.0f), -2.0f);
    EXPECT_NEAR (Saturator::inputOf (1.0f), 0.6546f, 1e-7f);
}

namespace
{
// Runs a saturator through blocks of 64 samples with the given (mode, drive) per block and lists
// every table build as the mode it was built for.
std::vector<int> tableBuilds (Saturator& sat, const std::vector<int>& modes, float drive01, int extraBlocks)
{
    std::vector<int> built;
    const SaturatorProbe probe { sat };
    auto block = [&] (int mode)
    {
        const float fadeBefore = probe.fade();
        const int tableBefore = probe.tableMode();
        sat.blockUpdate (mode, drive01);
        if (probe.fade() == 0.0f && (fadeBefore != 0.0f || probe.tableMode() != tableBefore))
            built.push_back (probe.tableMode());
        float dry = 0.0f;
        for (int i = 0; i < 64; ++i)
            sat.process (0.1f, dry);
    };
    for (int m : modes)
        block (m);
    for (int i = 0; i < extraBlocks; ++i)
        block (modes.back());
    return built;
}

Saturator preparedSaturator()
{
    Saturator sat;
    sat.buildTable (Saturator::soft, 18.7f);
    sat.prepare (kSr);
    return sat;
}
} // namespace

TEST (Saturator, RebuildsOnlyForRealChangesAndQueuesChangesDuringAFade)
{
    {
        auto sat = preparedSaturator();
        const SaturatorProbe probe { sat };
        sat.blockUpdate (0, 0.30f);
        EXPECT_EQ (probe.fade(), 1.0f) << "the drive the table was built for";
        sat.blockUpdate (0, 0.305f);
        EXPECT_EQ (probe.fade(), 1.0f) << "18.995 is within 0.5 of 18.7";
        sat.blockUpdate (0, 0.31f);
        EXPECT_EQ (probe.fade(), 0.0f) << "19.29 rebuilds";
        EXPECT_NEAR (probe.tableDrive(), 19.29f, 1e-4f);
        EXPECT_NEAR (probe.fadeStep(), 1.0f / 720.0f, 1e-9f);   // 15 ms at 48 kHz
    }

    // SOFT -> HARD -> TUBE within 15 ms: HARD fades in fully, then TUBE; nothing after.
    {
        auto sat = preparedSaturator();
        const SaturatorProbe probe { sat };
        const auto built = tableBuilds (sat, { 1, 2 }, 0.3f, 60);
        EXPECT_EQ (built, (std::vector<int> { 1, 2 }));
        EXPECT_EQ (probe.tableMode(), 2);
        EXPECT_EQ (probe.pendingMode(), -1);
    }

    // SOFT -> HARD -> TUBE -> HARD within 15 ms: HARD, then the pending TUBE, then HARD again.
    {
        auto sat = preparedSaturator();
        const SaturatorProbe probe { sat };
        const auto built = tableBuilds (sat, { 1, 2, 1 }, 0.3f, 60);
        EXPECT_EQ (built, (std::vector<int> { 1, 2, 1 }));
        EXPECT_EQ (probe.tableMode(), 1);
    }
}

TEST (Saturator, TableCrossfadeIsLinearAndContinuous)
{
    auto sat = preparedSaturator();
    const SaturatorProbe probe { sat };
    sat.blockUpdate (Saturator::hard, 1.0f);   // from SOFT at 18.7 to HARD at 60
    ASSERT_EQ (probe.fade(), 0.0f);

    const float before = probe.tableBefore (700), after = probe.table (700);
    const float v = 2.0f * (2.0f * 700.0f / 1023.0f - 1.0f);
    float dry = 0.0f;
    for (int i = 0; i < 360; ++i)
        sat.process (0.0f, dry);
    EXPECT_NEAR (probe.fade(), 0.5f, 1e-3f);
    EXPECT_NEAR (sat.readTable (v), 0.5f * (before + after), 1e-4f);
    for (int i = 0; i < 400; ++i)
        sat.process (0.0f, dry);
    EXPECT_EQ (probe.fade(), 1.0f);
    EXPECT_NEAR (sat.readTable (v), after, 1e-5f);
}

//==============================================================================
namespace
{
struct Spectrum
{
    double worstSpurDb = 0.0;       // strongest component off the harmonic bins, re the fundamental
    double offHarmonicEnergyDb = 0.0;   // energy off the harmonic bins, re the total
};

// Spectrum of a band-limited saw at f0 through the saturator at maximum drive, with its 4x
// oversampling or with the same table read at the base rate.
constexpr int kFftOrder = 16;
constexpr int kFftSize = 1 << kFftOrder;
constexpr int kWarmUp = 8192;

// Band-limited saw of peak near 1 (harmonics up to 20 kHz), by rotating phasors.
std::vector<double> bandLimitedSaw (double f0)
{
    const int total = kWarmUp + kFftSize;
    std::vector<double> saw ((size_t) total, 0.0);
    for (int h = 1; h * f0 < 20000.0; ++h)
    {
        const double w = kTwoPi * h * f0 / kSr;
        const std::complex<double> step (std::cos (w), std::sin (w));
        std::complex<double> z (1.0, 0.0);
        const double a = (2.0 / juce::MathConstants<double>::pi) / h * ((h % 2) ? 1.0 : -1.0);
        for (int i = 0; i < total; ++i)
        {
            saw[(size_t) i] += a * z.imag();
            z *= step;
        }
    }
    return saw;
}

Spectrum sawThroughSaturator (const std::vector<double>& saw, double f0, int mode, bool oversampled)
{
    constexpr int n = kFftSize;
    constexpr int warmUp = kWarmUp;
    const int total = warmUp + n;

    Saturator sat;
    sat.buildTable (mode, 60.0f);
    sat.prepare (kSr);

    std::vector<float> fft ((size_t) (2 * n), 0.0f);
    for (int i = 0; i < total; ++i)
    {
        const float y = (float) saw[(size_t) i];
        float out;
        if (oversampled)
        {
            float dry;
            out = sat.process (y, dry);
        }
        else
        {
            const float x = Saturator::inputOf (y);
            out = sat.readTable (x + 0.1f * sat.followLevel (x));
        }
        if (i >= warmUp)
        {
            const int k = i - warmUp;
            // Four-term Blackman-Harris window: sidelobes below -92 dB.
            const double t = kTwoPi * k / n;
            const double win = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
            fft[(size_t) k] = (float) (out * win);
        }
    }

    juce::dsp::FFT transform (kFftOrder);
    transform.performFrequencyOnlyForwardTransform (fft.data(), true);

    const double binHz = kSr / n;
    const int guard = 8;   // bins each side of a harmonic that belong to it
    double fundamental = 0.0, worst = 0.0, total2 = 0.0, off2 = 0.0;
    for (int k = 1; k < n / 2; ++k)
    {
        const double m = fft[(size_t) k];
        const double hz = k * binHz;
        const double nearestHarmonic = std::round (hz / f0) * f0;
        const bool harmonic = std::abs (hz - nearestHarmonic) <= guard * binHz;
        total2 += m * m;
        if (std::abs (hz - f0) <= guard * binHz)
            fundamental = std::max (fundamental, m);
        if (! harmonic)
        {
            off2 += m * m;
            worst = std::max (worst, m);
        }
    }
    return { 20.0 * std::log10 (std::max (worst, 1e-30) / fundamental),
             10.0 * std::log10 (std::max (off2, 1e-60) / total2) };
}
} // namespace

// One case per saw pitch: the strongest non-harmonic component and the energy off the harmonic
// bins, with the 4x oversampling and with the same curve read at the base rate.
class SaturatorAliasing : public ::testing::TestWithParam<double> {};

TEST_P (SaturatorAliasing, OversamplingKeepsAliasesFarBelowTheDirectCurve)
{
    const double f0 = GetParam();
    const char* modeNames[] = { "SOFT", "HARD", "TUBE", "FOLD" };
    const auto saw = bandLimitedSaw (f0);
    for (int mode = 0; mode < 4; ++mode)
    {
        const auto over = sawThroughSaturator (saw, f0, mode, true);
        const auto direct = sawThroughSaturator (saw, f0, mode, false);
        std::cout << "[ aliasing ] " << f0 << " Hz " << modeNames[mode]
                  << ": strongest non-harmonic re fundamental " << over.worstSpurDb << " dB (4x)  vs "
                  << direct.worstSpurDb << " dB (direct); off-harmonic energy " << over.offHarmonicEnergyDb
                  << " dB vs " << direct.offHarmonicEnergyDb << " dB\n";

        // Folding grows with pitch; at every pitch the oversampled path is clearly cleaner.
        EXPECT_LT (over.offHarmonicEnergyDb, direct.offHarmonicEnergyDb - 10.0) << modeNames[mode];
        EXPECT_LT (over.worstSpurDb, direct.worstSpurDb - 6.0) << modeNames[mode];
    }
}

INSTANTIATE_TEST_SUITE_P (Saws, SaturatorAliasing, ::testing::Values (55.0, 440.0, 1760.0));

//==============================================================================
TEST (FilterInProcessor, CutoffGlidesInEqualRatios)
{
    Host h;
    h.set ("cutoff", 1000.0f);
    h.prepare (480);
    h.render (480);
    EXPECT_FLOAT_EQ (FilterProbe { nolvtest::filterOf (h.proc) }.smoothedCutoff(), 1000.0f) << "unchanged cutoff keeps the smoother still";
    h.render (480);
    EXPECT_FLOAT_EQ (FilterProbe { nolvtest::filterOf (h.proc) }.smoothedCutoff(), 1000.0f);

    h.set ("cutoff", 4000.0f);
    h.render (480);   // half of the 20 ms ramp
    EXPECT_NEAR (FilterProbe { nolvtest::filterOf (h.proc) }.smoothedCutoff(), 2000.0f, 2000.0f * 0.002f);
    h.render (480);
    EXPECT_NEAR (FilterProbe { nolvtest::filterOf (h.proc) }.smoothedCutoff(), 4000.0f, 4000.0f * 0.002f);
}

TEST (FilterInProcessor, EnvelopeSweepsFiveOctavesUpOrDownAndTheSumStopsAt20Hz)
{
    struct Case { bool lowPass; float cutoff; float expectedExtreme; };
    const Case cases[] = {
        { true, 400.0f, 400.0f * 32.0f },
        { true, 2000.0f, 20000.0f },       // ceiling min (0.42 x 48 kHz, 20 kHz)
        { false, 8000.0f, 250.0f },
        { false, 200.0f, 20.0f },          // 6.25 Hz raised to 20 Hz
    };
    for (const auto& c : cases)
    {
        Host h;
        h.set ("cutoff", c.cutoff);
        h.set ("filterLP", c.lowPass ? 1.0f : 0.0f);
        h.set ("filterEnvAmt", 1.0f);
        h.set ("velAmt", 0.0f);
        h.set ("lfoDepth", 0.0f);
        h.prepare (1);

        float lo = 1.0e9f, hi = 0.0f;
        h.render (4800, 40, [&] (const juce::AudioBuffer<float>&)
        {
            lo = std::min (lo, nolvtest::filterOf (h.proc).view().finalCutoff);
            hi = std::max (hi, nolvtest::filterOf (h.proc).view().finalCutoff);
        });
        if (c.lowPass)
            EXPECT_NEAR (hi, c.expectedExtreme, c.expectedExtreme * 0.002f) << c.cutoff;
        else
            EXPECT_NEAR (lo, c.expectedExtreme, c.expectedExtreme * 0.002f) << c.cutoff;
    }
}

TEST (FilterInProcessor, ModeToggleWithin20msFinishesThenFadesStraightBack)
{
    Host h;
    h.prepare (64);
    h.render (64, 40);
    ASSERT_TRUE (nolvtest::filterOf (h.proc).view().lowPassA);
    ASSERT_EQ (nolvtest::filterOf (h.proc).view().ladderFade, 1.0f);

    h.set ("filterLP", 0.0f);
    h.render (64);
    EXPECT_FALSE (nolvtest::filterOf (h.proc).view().lowPassA);
    EXPECT_TRUE (nolvtest::filterOf (h.proc).view().lowPassB);
    EXPECT_NEAR (nolvtest::filterOf (h.proc).view().ladderFade, 64.0f / 960.0f, 1e-4f);

    h.set ("filterLP", 1.0f);
    h.render (64);
    EXPECT_FALSE (nolvtest::filterOf (h.proc).view().lowPassA) << "the first fade runs to its end";
    EXPECT_EQ (FilterProbe { nolvtest::filterOf (h.proc) }.pendingLowPass(), 1);
    EXPECT_EQ (FilterProbe { nolvtest::filterOf (h.proc) }.pendingPoles(), 4);

    // 960 samples after the first change the pending fade starts at once, mid-block.
    h.render (960 - 128 + 32);
    EXPECT_TRUE (nolvtest::filterOf (h.proc).view().lowPassA);
    EXPECT_FALSE (nolvtest::filterOf (h.proc).view().lowPassB);
    EXPECT_NEAR (nolvtest::filterOf (h.proc).view().ladderFade, 32.0f / 960.0f, 1.5f / 960.0f);
    EXPECT_EQ (FilterProbe { nolvtest::filterOf (h.proc) }.pendingPoles(), -1);

    h.render (960);
    EXPECT_EQ (nolvtest::filterOf (h.proc).view().ladderFade, 1.0f);

    // A slope change crossfades too.
    h.set ("filterSlope", 0.0f);
    h.render (64);
    EXPECT_FALSE (nolvtest::filterOf (h.proc).view().fourPoleA) << "two poles";
    EXPECT_TRUE (nolvtest::filterOf (h.proc).view().fourPoleB);
    EXPECT_LT (nolvtest::filterOf (h.proc).view().ladderFade, 1.0f);
}

// Cutoff 18 kHz, maximum resonance and drive, 24 dB, the master at its top, a held low note:
// ten seconds in each saturator mode.
class ExtremeFilterRender : public ::testing::TestWithParam<int> {};

TEST_P (ExtremeFilterRender, StaysFiniteAndBelowFullScale)
{
    const int mode = GetParam();
    Host h;
    h.set ("cutoff", 18000.0f);
    h.set ("resonance", 18.0f);
    h.set ("drive", 1.0f);
    h.set ("satMode", (float) mode);
    h.set ("output", 1.5f);
    h.prepare (512);

    float peak = 0.0f;
    double sumSquares = 0.0;
    bool finite = true;
    h.render ((int) kSr * 10, 33, [&] (const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const float s = b.getSample (ch, i);
                finite = finite && std::isfinite (s);
                peak = std::max (peak, std::abs (s));
                sumSquares += (double) s * s;
            }
    });
    EXPECT_TRUE (finite);
    EXPECT_LT (peak, 1.0f);
    EXPECT_GT (sumSquares, 1.0) << "the held note should sound";
}

std::string satModeName (const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = { "SOFT", "HARD", "TUBE", "FOLD" };
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P (SaturatorModes, ExtremeFilterRender, ::testing::Values (0, 1, 2, 3), satModeName);

TEST (FilterInProcessor, SlopeAndModeChangesDoNotClick)
{
    // A smooth, steady low-passed note: the largest sample-to-sample step in the 20 ms after a
    // change stays within the steps of the steady sound before and after it.
    // Low-pass and high-pass share the band around the corner, so their equal-power crossfade
    // may swell by up to √2 there.
    struct Case { const char* what; const char* id; float from, to, allowance; };
    const Case cases[] = {
        { "24 dB to 12 dB", "filterSlope", 1.0f, 0.0f, 1.1f },
        { "12 dB to 24 dB", "filterSlope", 0.0f, 1.0f, 1.1f },
        { "low-pass to high-pass", "filterLP", 1.0f, 0.0f, 1.42f },
    };
    for (const auto& c : cases)
    {
        Host h;
        h.set ("cutoff", 250.0f);
        h.set ("resonance", 1.0f);
        h.set ("filterEnvAmt", 0.0f);
        h.set ("sub", 0.0f);
        h.set ("level2", 0.0f);   // one saw: no beating, so the steady steps are steady
        h.set ("reverbOn", 0.0f);
        h.set (c.id, c.from);
        h.prepare (64);

        float prev = 0.0f;
        float step = 0.0f;
        auto maxStep = [&] (const juce::AudioBuffer<float>& b)
        {
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const float s = b.getSample (0, i);
                step = std::max (step, std::abs (s - prev));
                prev = s;
            }
        };
        h.render (9600, 36, maxStep);   // attack and decay settle
        step = 0.0f;
        h.render (4800, -1, maxStep);
        const float before = step;

        h.set (c.id, c.to);
        step = 0.0f;
        h.render (960, -1, maxStep);
        const float during = step;

        h.render (9600);
        step = 0.0f;
        h.render (4800, -1, maxStep);
        const float after = step;

        ASSERT_GT (before, 1.0e-4f) << c.what << ": the note should sound";
        EXPECT_LE (during, c.allowance * std::max (before, after)) << c.what;
    }
}
