// Output stage: the soft clipper, the bass-mono high-pass on the side signal, the scope ring and
// the tail length reported to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "processor/PluginProcessor.h"
#include "processor/dsp/OutputStage.h"

using namespace nolvdsp;

namespace
{
constexpr double kSr = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

struct OutHost
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;

    void set (const char* id, float plainValue)
    {
        auto* p = proc.apvts().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    void prepare (int blockSize, int channels)
    {
        proc.setPlayConfigDetails (0, channels, kSr, blockSize);
        proc.prepareToPlay (kSr, blockSize);
    }

    void block (juce::AudioBuffer<float>& b, int note = -1)
    {
        juce::MidiBuffer midi;
        if (note >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        proc.processBlock (b, midi);
    }
};

// Gain of the side and mid parts of a stereo sine at f through the output stage, in dB,
// measured by correlation after a settling second.
struct StereoGains { double side, mid; };

StereoGains bassMonoGains (double f, float sideAmp, float midAmp)
{
    OutputStage stage;
    stage.prepare (kSr);
    const int settle = (int) kSr, measure = (int) kSr;
    std::vector<float> l ((size_t) (settle + measure)), r (l.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        const float s = (float) std::sin (kTwoPi * f * (double) i / kSr);
        l[i] = midAmp * s + sideAmp * s;
        r[i] = midAmp * s - sideAmp * s;
    }
    stage.process (l.data(), r.data(), (int) l.size());

    std::complex<double> side {}, mid {};
    for (int i = settle; i < settle + measure; ++i)
    {
        const double ph = kTwoPi * f * i / kSr;
        const std::complex<double> ref (std::cos (ph), -std::sin (ph));
        side += 0.5 * (l[(size_t) i] - r[(size_t) i]) * ref;
        mid += 0.5 * (l[(size_t) i] + r[(size_t) i]) * ref;
    }
    auto db = [&] (std::complex<double> acc, float amp)
    {
        return amp > 0.0f ? 20.0 * std::log10 (2.0 * std::abs (acc) / measure / amp) : 0.0;
    };
    return { db (side, sideAmp), db (mid, midAmp) };
}

// The designed response of the first-order side high-pass at f.
double designedBassMonoDb (double f)
{
    const double p = std::exp (-kTwoPi * 120.0 / kSr);
    const std::complex<double> z1 = std::polar (1.0, -kTwoPi * f / kSr);
    const std::complex<double> h = (1.0 + p) * 0.5 * (1.0 - z1) / (1.0 - p * z1);
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace

//==============================================================================
TEST (OutputStage, SoftClipperMatchesWorkedValues)
{
    struct Case { float in, out, tol; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f },
        { 0.5f, 0.575f, 1e-6f },
        { -0.5f, -0.575f, 1e-6f },
        { 0.75f / 1.15f, 0.75f, 1e-6f },          // the knee
        { 1.0f, 0.9804171f, 1e-6f },              // 0.75 + 0.25 tanh (1.6)
        { -2.0f, -0.999998f, 1e-6f },             // -(0.75 + 0.25 tanh (6.2))
    };
    for (const auto& c : cases)
        EXPECT_NEAR (OutputStage::softClip (c.in), c.out, c.tol) << c.in;
}

TEST (OutputStage, SoftClipperNeverReachesFullScaleAndRisesSmoothly)
{
    // Dense sweep through the knee and far beyond: monotonic, continuous, always inside ±1.
    float previous = OutputStage::softClip (-1000.0f);
    for (float s = -1000.0f; s <= 1000.0f; s += (std::abs (s) < 4.0f ? 0.0001f : 0.5f))
    {
        const float y = OutputStage::softClip (s);
        ASSERT_LT (std::abs (y), 1.0f) << s;
        ASSERT_GE (y, previous) << s;
        if (std::abs (s) < 4.0f)
        {
            ASSERT_LT (y - previous, 0.0002f) << "step at " << s;
        }
        previous = y;
    }
    EXPECT_LT (OutputStage::softClip (std::numeric_limits<float>::max()), 1.0f);
    EXPECT_GT (OutputStage::softClip (-std::numeric_limits<float>::infinity()), -1.0f);
}

TEST (OutputStage, BassMonoRemovesLowSideAndLeavesMid)
{
    // Levels below the clipper's knee: the stage is linear with the clipper's gain of 1.15.
    const double clipGainDb = 20.0 * std::log10 (1.15);

    // A pure side signal at 50 Hz: about 8 dB down, as designed.
    const auto side50 = bassMonoGains (50.0, 0.2f, 0.0f);
    EXPECT_NEAR (side50.side - clipGainDb, designedBassMonoDb (50.0), 0.05);
    EXPECT_LT (side50.side - clipGainDb, -7.0);

    // The corner sits at 120 Hz; a high side signal passes.
    EXPECT_NEAR (bassMonoGains (120.0, 0.2f, 0.0f).side - clipGainDb, -3.0, 0.2);
    EXPECT_NEAR (bassMonoGains (3000.0, 0.2f, 0.0f).side - clipGainDb, 0.0, 0.05);

    // Mid is untouched, also mixed with side.
    const auto both = bassMonoGains (50.0, 0.2f, 0.3f);
    EXPECT_NEAR (both.mid - clipGainDb, 0.0, 0.01);
    EXPECT_NEAR (both.side, side50.side, 0.05);
}

TEST (OutputStage, OneChannelSkipsBassMono)
{
    OutputStage stage;
    stage.prepare (kSr);
    std::vector<float> mono (4800);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.4f * (float) std::sin (kTwoPi * 40.0 * (double) i / kSr);
    auto expected = mono;
    stage.process (mono.data(), nullptr, (int) mono.size());
    for (size_t i = 0; i < mono.size(); ++i)
        ASSERT_EQ (mono[i], OutputStage::softClip (expected[i])) << i;
}

// The clipper keeps the mean it is given. A 55 Hz pulse with no offset of its own (tall and short
// one way, long and shallow the other), driven into the knee: the curve flattens the tall side,
// which before left an offset of a good part of the signal. From the first half second on, every
// window of ten periods has a mean near zero; the output stays under the ceiling; after the wave
// stops the correction dies out to exact silence; and a wave that never reaches the knee is the
// gain alone, bit for bit.
TEST (OutputStage, TheClipperAddsNoOffsetAndStaysUnderItsCeiling)
{
    struct Case
    {
        const char* what;
        float high, low;     // the pulse's two levels, 20 % and 80 % of a period (mean 0)
        double maxMean;
    };
    const Case cases[] = {
        { "far into the knee", 2.4f, -0.6f, 0.002 },
        { "just past the knee", 0.9f, -0.225f, 0.002 },
        { "below the knee", 0.6f, -0.15f, 0.002 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OutputStage stage;
        stage.prepare (kSr);
        const int sound = (int) (2.0 * kSr), silence = (int) kSr;
        const double period = kSr / 55.0;
        std::vector<float> l ((size_t) (sound + silence), 0.0f);
        for (int i = 0; i < sound; ++i)
            l[(size_t) i] = std::fmod ((double) i, period) < 0.2 * period ? c.high : c.low;
        auto r = l;
        const auto input = l;
        for (int start = 0; start < (int) l.size(); start += 256)
            stage.process (l.data() + start, r.data() + start, std::min (256, (int) l.size() - start));

        const auto window = (size_t) std::lround (10.0 * period);
        double worst = 0.0;
        for (size_t start = (size_t) (kSr / 2); start + window <= (size_t) sound; start += window)
        {
            double sum = 0.0;
            for (size_t i = start; i < start + window; ++i)
                sum += 0.5 * ((double) l[i] + (double) r[i]);
            worst = std::max (worst, std::abs (sum / (double) window));
        }
        EXPECT_LT (worst, c.maxMean);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_LE (std::abs (l[i]), OutputStage::kCeiling) << i;
            ASSERT_LE (std::abs (r[i]), OutputStage::kCeiling) << i;
        }
        EXPECT_EQ (l.back(), 0.0f) << "the correction is gone a second after the wave";
        if (c.high * 1.15f <= 0.75f)
        {
            for (size_t i = 0; i < l.size(); ++i)
                ASSERT_EQ (l[i], input[i] * 1.15f) << i;
        }
    }
}

//==============================================================================
TEST (OutputStage, ScopeRingWrapsAndIsClearedByPrepare)
{
    OutHost h;
    h.set ("output", 0.2f);   // quiet: the clipper stays linear
    h.prepare (2047, 2);
    EXPECT_EQ (h.proc.shared().scopeWrite.load(), 0);

    juce::AudioBuffer<float> b (2, 2047);
    h.block (b, 45);
    EXPECT_EQ (h.proc.shared().scopeWrite.load(), 2047);

    // The ring holds the mono sum before the clipper: below the knee the output is 1.15 x that.
    juce::AudioBuffer<float> one (2, 1);
    h.block (one);
    EXPECT_EQ (h.proc.shared().scopeWrite.load(), 0);
    h.block (one);
    EXPECT_EQ (h.proc.shared().scopeWrite.load(), 1);

    juce::AudioBuffer<float> more (2, 300);
    h.block (more);
    ASSERT_EQ (h.proc.shared().scopeWrite.load(), 301);
    double energy = 0.0;
    for (int i = 0; i < 300; ++i)
    {
        const float mid = 0.5f * (more.getSample (0, i) + more.getSample (1, i));
        const float scope = h.proc.shared().scopeRing[(size_t) (1 + i)].load();
        ASSERT_NEAR (mid, 1.15f * scope, 1e-6f) << i;
        energy += (double) scope * scope;
    }
    EXPECT_GT (energy, 1e-4) << "the held note should reach the scope";

    h.prepare (2047, 2);
    EXPECT_EQ (h.proc.shared().scopeWrite.load(), 0);
    for (const auto& v : h.proc.shared().scopeRing)
        ASSERT_EQ (v.load(), 0.0f);
}

TEST (OutputStage, OneChannelBlockFeedsTheScopeWithTheLeftSample)
{
    OutHost h;
    h.set ("output", 0.2f);
    h.prepare (512, 1);
    juce::AudioBuffer<float> b (1, 512);
    h.block (b, 45);
    h.block (b);
    double energy = 0.0;
    for (int i = 0; i < 512; ++i)
    {
        const float scope = h.proc.shared().scopeRing[(size_t) (512 + i)].load();
        ASSERT_NEAR (b.getSample (0, i), 1.15f * scope, 1e-6f) << i;
        energy += (double) scope * scope;
    }
    EXPECT_GT (energy, 1e-4);
}

//==============================================================================
TEST (OutputStage, TailLengthFollowsReleaseAndTheActiveUnits)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
        double expected;
    };
    const std::vector<std::pair<const char*, float>> allOff { { "delayOn", 0 }, { "chorusOn", 0 }, { "reverbOn", 0 } };
    auto with = [] (std::vector<std::pair<const char*, float>> a, std::vector<std::pair<const char*, float>> b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    const auto delayOn = with (allOff, { { "release", 1.0f }, { "delayOn", 1 }, { "delayMix", 0.3f }, { "delayTime", 0.3f }, { "delayFb", 0.35f } });
    const auto reverbToo = with (delayOn, { { "reverbOn", 1 }, { "reverb", 0.2f }, { "reverbSize", 0.75f } });
    const auto chorusToo = with (reverbToo, { { "chorusOn", 1 }, { "chorusMix", 0.5f } });

    const Case cases[] = {
        { "release 0.06, units off: the 0.5 s floor", with (allOff, { { "release", 0.06f } }), 0.5 },
        { "delay", delayOn, 2.974 },
        { "delay and reverb", reverbToo, 5.684 },
        { "delay, reverb and chorus", chorusToo, 5.744 },
        { "defaults", {}, 2.770 },
        { "longest", { { "release", 2.0f }, { "delayOn", 1 }, { "delayMix", 1.0f }, { "delayTime", 2.0f }, { "delayFb", 0.95f },
                       { "reverbOn", 1 }, { "reverb", 1.0f }, { "reverbSize", 1.0f }, { "chorusOn", 1 }, { "chorusMix", 1.0f } }, 284.05 },
        { "synced delay still uses the free time", with (delayOn, { { "delaySync", 1 }, { "delayDiv", 12 } }), 2.974 },
        { "delay without feedback: 60 dB in one pass", with (allOff, { { "release", 0.5f }, { "delayOn", 1 }, { "delayMix", 0.5f }, { "delayTime", 1.0f }, { "delayFb", 0.0f } }), 1.5 },
    };

    for (const auto& c : cases)
    {
        OutHost h;
        for (const auto& [id, v] : c.settings)
            h.set (id, v);
        EXPECT_NEAR (h.proc.getTailLengthSeconds(), c.expected, 0.005) << c.what;
    }
}
