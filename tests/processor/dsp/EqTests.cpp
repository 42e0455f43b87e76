// The eight-band EQ: band designs, passthrough, switching and mode crossfades, stability, and the
// coefficients the processor publishes for the editor's graph.
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/dsp/Equaliser.h"
#include "tests/EqProbe.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace nolvdsp;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Magnitude in dB of a biquad (a0 = 1) at frequency f.
double responseDb (const std::array<double, 5>& c, double f, double sr)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * f / sr);
    const std::complex<double> z2 = z1 * z1;
    const auto h = (c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2);
    return 20.0 * std::log10 (std::abs (h));
}

std::array<double, 5> coefs (const BiquadFilter& f)
{
    const BiquadFilter::Coefficients c = f.coefficients();
    return { c.b0, c.b1, c.b2, c.a1, c.a2 };
}

// The cookbook peaking filter computed independently, in double precision.
std::array<double, 5> cookbookBell (double f, double gainDb, double q, double sr)
{
    const double w = 2.0 * kPi * f / sr, cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    const double A = std::pow (10.0, gainDb / 40.0);
    const double a0 = 1.0 + alpha / A;
    return { (1.0 + alpha * A) / a0, -2.0 * cw / a0, (1.0 - alpha * A) / a0, -2.0 * cw / a0, (1.0 - alpha / A) / a0 };
}

// An EQ prepared at sr with every band set once (off unless listed), so later updates ramp.
struct EqFixture
{
    Eq8 eq;
    explicit EqFixture (double sr)
    {
        eq.prepare (sr);
        for (int b = 0; b < Eq8::kNumBands; ++b)
            eq.updateBand (b, 1000.0f, 0.0f, 0.7f, Eq8::bell, false);
    }

    // Renders a sine of frequency f and amplitude 1 for n samples; returns the left output.
    std::vector<float> sine (double f, int n, double sr, int startSample = 0)
    {
        std::vector<float> out ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            float l = (float) std::sin (2.0 * kPi * f * (i + startSample) / sr), r = l;
            eq.process (l, r);
            out[(size_t) i] = l;
        }
        return out;
    }
};

float peakOf (const std::vector<float>& v, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}
} // namespace

TEST (EqDesign, BellAtOneKilohertzMatchesCookbookAndPeaksAtSixDecibels)
{
    constexpr double sr = 48000.0;
    BiquadFilter f;
    Eq8::applyMode (f, Eq8::bell, 1000.0f, 6.0f, 1.0f, (float) sr);

    const auto expected = cookbookBell (1000.0, 6.0, 1.0, sr);
    const auto got = coefs (f);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (got[i], expected[i], 1.0e-5) << "coefficient " << i;

    EXPECT_NEAR (responseDb (got, 1000.0, sr), 6.0, 0.01);
    // The peak is at the centre: both sides lower.
    EXPECT_LT (responseDb (got, 900.0, sr), responseDb (got, 1000.0, sr));
    EXPECT_LT (responseDb (got, 1100.0, sr), responseDb (got, 1000.0, sr));

    // And a rendered 1 kHz tone really comes out 6 dB louder once the band has settled.
    EqFixture fx (sr);
    fx.eq.prepare (sr);
    fx.eq.updateBand (0, 1000.0f, 6.0f, 1.0f, Eq8::bell, true);
    const auto out = fx.sine (1000.0, 9600, sr);
    EXPECT_NEAR (20.0 * std::log10 (peakOf (out, 4800, 9600)), 6.0, 0.05);
}

TEST (EqDesign, DesignFrequencyAndQAreHeldToTheirLimits)
{
    struct Case { double sr; float freq; float expected; };
    const Case cases[] = {
        { 44100.0, 20000.0f, 19845.0f },   // 0.45 x 44100
        { 96000.0, 20000.0f, 20000.0f },
        { 48000.0, 5.0f, 20.0f },
        { 48000.0, 1000.0f, 1000.0f },
    };
    for (const auto& c : cases)
    {
        Eq8 eq;
        eq.prepare (c.sr);
        EXPECT_FLOAT_EQ (eq.designFreq (c.freq), c.expected) << c.sr << " Hz rate, " << c.freq << " Hz";
    }
    EXPECT_FLOAT_EQ (Eq8::designQ (0.01f), 0.1f);
    EXPECT_FLOAT_EQ (Eq8::designQ (40.0f), 18.0f);
    EXPECT_FLOAT_EQ (Eq8::designQ (2.0f), 2.0f);
}

TEST (EqDesign, ShelvesIgnoreQAndFiltersIgnoreGain)
{
    constexpr float sr = 48000.0f;
    struct Case { int mode; float gainA, qA, gainB, qB; };
    const Case cases[] = {
        { Eq8::lowShelf, 9.0f, 0.3f, 9.0f, 12.0f },
        { Eq8::highShelf, -9.0f, 0.3f, -9.0f, 12.0f },
        { Eq8::lowPass, -24.0f, 2.0f, 24.0f, 2.0f },
        { Eq8::highPass, -24.0f, 2.0f, 24.0f, 2.0f },
        { Eq8::notch, -24.0f, 2.0f, 24.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        BiquadFilter a, b;
        Eq8::applyMode (a, c.mode, 800.0f, c.gainA, c.qA, sr);
        Eq8::applyMode (b, c.mode, 800.0f, c.gainB, c.qB, sr);
        const auto ca = coefs (a), cb = coefs (b);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ ((float) ca[i], (float) cb[i]) << "mode " << c.mode << " coefficient " << i;
    }

    // The shelves do what their names say: +9 dB below the corner, flat far above it.
    BiquadFilter ls;
    Eq8::applyMode (ls, Eq8::lowShelf, 800.0f, 9.0f, 1.0f, sr);
    EXPECT_NEAR (responseDb (coefs (ls), 20.0, sr), 9.0, 0.1);
    EXPECT_NEAR (responseDb (coefs (ls), 15000.0, sr), 0.0, 0.1);

    // A mode outside 0..5 leaves the filter alone.
    BiquadFilter untouched;
    Eq8::applyMode (untouched, 6, 800.0f, 9.0f, 1.0f, sr);
    EXPECT_EQ (untouched.coefficients().b0, 1.0f);
    EXPECT_EQ (untouched.coefficients().a1, 0.0f);
}

TEST (EqRender, AllBandsOffIsBitExactPassthrough)
{
    constexpr double sr = 48000.0;
    Eq8 eq;
    eq.prepare (sr);
    const int modes[] = { 4, 0, 1, 2, 3, 5, 0, 3 };
    for (int b = 0; b < Eq8::kNumBands; ++b)
        eq.updateBand (b, 100.0f * (b + 1), 18.0f, 4.0f, modes[b], false);

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int block = 0; block < 4; ++block)
    {
        // Parameters keep moving while off: the filters run, the output must not change.
        for (int b = 0; b < Eq8::kNumBands; ++b)
            eq.updateBand (b, 150.0f * (b + 1) + 100.0f * block, -12.0f, 1.0f, (modes[b] + block) % 6, false);
        for (int i = 0; i < 512; ++i)
        {
            const float inL = dist (rng), inR = dist (rng);
            float l = inL, r = inR;
            eq.process (l, r);
            ASSERT_EQ (l, inL);
            ASSERT_EQ (r, inR);
        }
    }
}

TEST (EqRender, SwitchingABandOnFadesItInLinearlyOver15Milliseconds)
{
    constexpr double sr = 48000.0;
    EqFixture fx (sr);
    // Off but settled at +12 dB: a 1 kHz tone passes at unity.
    fx.eq.updateBand (0, 1000.0f, 12.0f, 1.0f, Eq8::bell, false);
    auto out = fx.sine (1000.0, 4800, sr);
    EXPECT_NEAR (peakOf (out, 2400, 4800), 1.0f, 1.0e-4f);

    fx.eq.updateBand (0, 1000.0f, 12.0f, 1.0f, Eq8::bell, true);
    out = fx.sine (1000.0, 1440, sr, 4800);   // 30 ms

    const float full = (float) std::pow (10.0, 12.0 / 20.0);
    // Around 7.5 ms the band is half in: halfway between the dry and the boosted level.
    EXPECT_NEAR (peakOf (out, 336, 384), 0.5f * (1.0f + full), 0.12f);
    // From 15 ms on, the full boost.
    EXPECT_NEAR (peakOf (out, 720, 1440), full, 0.01f);
    // A ramp, not a jump: each millisecond a little louder than the one before.
    EXPECT_LT (peakOf (out, 0, 48), 1.25f);
    for (size_t w = 0; w + 1 < 15; ++w)
        EXPECT_GE (peakOf (out, 48 * (w + 1), 48 * (w + 2)), peakOf (out, 48 * w, 48 * (w + 1)) - 1.0e-3f) << "ms " << w;
}

TEST (EqRender, ModeChangeCrossfadesWithOnePendingMode)
{
    constexpr double sr = 48000.0;
    const int fade = (int) (0.05 * sr);   // 2400 samples
    EqFixture fx (sr);
    const auto& band = Eq8Probe { fx.eq }.band (0);
    fx.eq.updateBand (0, 1000.0f, 0.0f, 1.0f, Eq8::bell, true);
    fx.sine (1000.0, 100, sr);

    // bell -> notch starts a crossfade at once.
    fx.eq.updateBand (0, 1000.0f, 0.0f, 1.0f, Eq8::notch, true);
    EXPECT_EQ (band.mode, Eq8::notch);
    EXPECT_FLOAT_EQ (band.xfade, 0.0f);

    // A further change to high-pass waits behind it...
    fx.sine (1000.0, fade / 2, sr);
    fx.eq.updateBand (0, 1000.0f, 0.0f, 1.0f, Eq8::highPass, true);
    EXPECT_EQ (band.mode, Eq8::notch);
    EXPECT_EQ (band.pendingMode, Eq8::highPass);

    // ...and starts as soon as the first fade ends, without waiting for the next update.
    fx.sine (1000.0, fade - fade / 2, sr);
    EXPECT_EQ (band.mode, Eq8::highPass);
    EXPECT_EQ (band.pendingMode, -1);
    EXPECT_LT (band.xfade, 0.01f);
    fx.sine (1000.0, fade + 10, sr);
    EXPECT_FLOAT_EQ (band.xfade, 1.0f);

    // Going back to the current mode during a fade cancels the wait.
    fx.eq.updateBand (0, 1000.0f, 0.0f, 1.0f, Eq8::notch, true);
    fx.sine (1000.0, 100, sr);
    fx.eq.updateBand (0, 1000.0f, 0.0f, 1.0f, Eq8::lowPass, true);
    EXPECT_EQ (band.pendingMode, Eq8::lowPass);
    fx.eq.updateBand (0, 1000.0f, 0.0f, 1.0f, Eq8::notch, true);
    EXPECT_EQ (band.pendingMode, -1);
    fx.sine (1000.0, fade + 10, sr);
    EXPECT_EQ (band.mode, Eq8::notch);
    EXPECT_FLOAT_EQ (band.xfade, 1.0f);
}

TEST (EqRender, ModeCrossfadeIsSmoothAndEqualPower)
{
    // A 1 kHz tone through a flat bell switched to a notch at 1 kHz: the tone fades out over
    // 50 ms along the cosine of the crossfade, with no step on the way.
    constexpr double sr = 48000.0;
    EqFixture fx (sr);
    fx.eq.updateBand (0, 1000.0f, 0.0f, 0.5f, Eq8::bell, true);
    auto before = fx.sine (1000.0, 4800, sr);
    fx.eq.updateBand (0, 1000.0f, 0.0f, 0.5f, Eq8::notch, true);
    auto during = fx.sine (1000.0, 4800, sr, 4800);

    const int fade = 2400;
    // A quarter of the way in: the old path at cos(pi/8), the notch adds almost nothing.
    EXPECT_NEAR (peakOf (during, 552, 648), std::cos (kPi / 8.0), 0.05);
    EXPECT_NEAR (peakOf (during, 1176, 1224), std::cos (kPi / 4.0), 0.05);
    EXPECT_LT (peakOf (during, (size_t) fade + 2400, 4800), 0.02f);

    // Largest sample-to-sample change stays that of the steady tone (2 pi 1000/48000 ~ 0.131).
    float maxStep = std::abs (during[0] - before.back());
    for (size_t i = 1; i < during.size(); ++i)
        maxStep = std::max (maxStep, std::abs (during[i] - during[i - 1]));
    EXPECT_LT (maxStep, 0.14f);
}

TEST (EqRender, FirstUpdateAfterPrepareTakesSettingsAtOnce)
{
    constexpr double sr = 48000.0;
    EqFixture fx (sr);
    fx.eq.updateBand (2, 200.0f, -6.0f, 2.0f, Eq8::bell, true);
    fx.sine (200.0, 100, sr);

    fx.eq.prepare (sr);
    fx.eq.updateBand (2, 3000.0f, 9.0f, 1.0f, Eq8::highShelf, true);
    const auto& band = Eq8Probe { fx.eq }.band (2);
    EXPECT_EQ (band.mode, Eq8::highShelf);
    EXPECT_FLOAT_EQ (band.xfade, 1.0f);
    EXPECT_FALSE (band.freq.isSmoothing());
    EXPECT_FLOAT_EQ (band.onAmount.getCurrentValue(), 1.0f);

    BiquadFilter expected;
    Eq8::applyMode (expected, Eq8::highShelf, 3000.0f, 9.0f, 1.0f, (float) sr);
    EXPECT_EQ (band.left.coefficients().b0, expected.coefficients().b0);
    EXPECT_EQ (band.left.coefficients().a2, expected.coefficients().a2);
}

TEST (EqRender, ExtremeAndJumpingSettingsStayFiniteAndDecay)
{
    constexpr double sr = 44100.0;
    Eq8 eq;
    eq.prepare (sr);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_real_distribution<float> sig (-1.0f, 1.0f);

    float peak = 0.0f;
    for (int block = 0; block < 120; ++block)
    {
        for (int b = 0; b < Eq8::kNumBands; ++b)
        {
            // Frequencies jump across the whole range, Q to its ends, gain to +-24 dB.
            const float f = unit (rng) < 0.5f ? 20.0f + 40.0f * unit (rng) : 15000.0f + 5000.0f * unit (rng);
            const float q = unit (rng) < 0.5f ? 0.1f : 18.0f;
            const float g = unit (rng) < 0.5f ? -24.0f : 24.0f;
            eq.updateBand (b, f, g, q, (int) (unit (rng) * 5.99f), unit (rng) < 0.8f);
        }
        for (int i = 0; i < 256; ++i)
        {
            float l = sig (rng), r = sig (rng);
            eq.process (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "block " << block;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }
    }
    EXPECT_TRUE (std::isfinite (peak));

    // Stable: with the input gone and the settings resting, the output dies away.
    for (int b = 0; b < Eq8::kNumBands; ++b)
        eq.updateBand (b, 1000.0f, 24.0f, 18.0f, Eq8::bell, true);
    float tail = 0.0f;
    for (int i = 0; i < (int) sr; ++i)
    {
        float l = 0.0f, r = 0.0f;
        eq.process (l, r);
        if (i > (int) sr - 1000)
            tail = std::max ({ tail, std::abs (l), std::abs (r) });
    }
    EXPECT_LT (tail, 1.0e-3f);
}

TEST (EqProcessor, PublishesEachBandsCoefficientsOncePerBlock)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    // Before any block the graph sees flat bands.
    for (const auto& b : proc.shared().eqBands)
    {
        const auto c = b.load();
        EXPECT_EQ (c[0], 1.0f);
        EXPECT_EQ (c[1], 0.0f);
        EXPECT_EQ (c[4], 0.0f);
    }

    auto set = [&proc] (const char* id, float plain)
    {
        auto* p = proc.apvts().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set ("eqFreq3", 1000.0f);
    set ("eqGain3", 6.0f);
    set ("eqQ3", 1.0f);
    set ("eqMode3", 0.0f);
    set ("eqOn3", 1.0f);

    constexpr double sr = 48000.0;
    proc.prepareToPlay (sr, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    proc.processBlock (buffer, midi);

    const auto c = proc.shared().eqBands[3].load();
    const auto expected = cookbookBell (1000.0, 6.0, 1.0, sr);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (c[i], expected[i], 1.0e-4) << "coefficient " << i;
    EXPECT_NEAR (responseDb ({ c[0], c[1], c[2], c[3], c[4] }, 1000.0, sr), 6.0, 0.01);

    // Band 0 defaults to an 80 Hz high-pass: the published record says so.
    const auto hp = proc.shared().eqBands[0].load();
    EXPECT_LT (responseDb ({ hp[0], hp[1], hp[2], hp[3], hp[4] }, 20.0, sr), -18.0);
    EXPECT_NEAR (responseDb ({ hp[0], hp[1], hp[2], hp[3], hp[4] }, 5000.0, sr), 0.0, 0.1);

    // A second prepare keeps the published coefficients.
    proc.prepareToPlay (sr, 256);
    EXPECT_EQ (proc.shared().eqBands[3].load()[0], c[0]);
}
