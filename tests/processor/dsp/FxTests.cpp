// The effect chain: order word, on/off crossfade, the five units and their wet filters.
// Units are driven as classes with synthetic buffers; the processor is used where the order word
// and the state matter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "processor/PluginProcessor.h"
#include "tests/EngineAccess.h"
#include "tests/FxProbes.h"
#include "processor/dsp/FxChain.h"

using namespace nolvfx;
using namespace nolvdsp;

namespace
{
constexpr double kRate = 44100.0;
constexpr float kTwoPiF = 6.28318530718f;

juce::AudioBuffer<float> makeBuffer (int channels, int n, const std::function<float (int ch, int i)>& f)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, f (ch, i));
    return b;
}

juce::AudioBuffer<float> sine (float freq, float amp, int n, int channels = 2)
{
    return makeBuffer (channels, n, [=] (int, int i) { return amp * std::sin (kTwoPiF * freq * (float) i / (float) kRate); });
}

float rms (const juce::AudioBuffer<float>& b, int ch, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return (float) std::sqrt (s / std::max (1, to - from));
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

// All five units prepared at 44.1 kHz with audible settings, and a way to run any one of them.
// Settings are changed in `settings` and handed over with take (), as the engine does.
struct ChainFixture
{
    FxChain chain;
    FxChain::Settings settings;
    FxMeterTable meters {};

    ChainFixture()
    {
        auto& d = settings.delay;
        d.time = 0.05f;
        d.feedback = 0.6f;
        d.mix = 0.5f;

        auto& c = settings.chorus;
        c.mix = 0.7f;
        c.depth = 1.0f;
        c.feedback = 0.5f;

        auto& s = settings.distortion;
        s.drive = 1.0f;
        s.mix = 1.0f;
        s.outDb = 6.0f;
        s.tone = 0.3f;

        auto& r = settings.reverb;
        r.amount = 1.0f;
        r.size = 0.9f;
        r.damp = 0.3f;

        auto& k = settings.compressor;
        k.threshold = -30.0f;
        k.ratio = 10.0f;
        k.makeup = 12.0f;
        k.attack = 0.001f;
        k.release = 0.05f;

        chain.prepare (kRate, settings);
        take();
    }

    void take() { chain.take (settings, meters); }

    void setOn (int unit, float on)
    {
        switch (unit)
        {
            case kFxDelay: settings.delay.on = on; break;
            case kFxChorus: settings.chorus.on = on; break;
            case kFxDistortion: settings.distortion.on = on; break;
            case kFxReverb: settings.reverb.on = on; break;
            case kFxCompressor: settings.compressor.on = on; break;
            default: break;
        }
        take();
    }

    void run (int unit, juce::AudioBuffer<float>& b, int blockSize = 256)
    {
        for (int start = 0; start < b.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, b.getNumSamples() - start);
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), b.getNumChannels(), start, n);
            chain.runUnit (unit, view, n, meters);
        }
    }
};

// A class with an effect unit's face whose member number lacking (1..9, in the face's order) is
// not noexcept; 0: every one is.
template <int lacking>
struct ShapedUnit
{
    static constexpr FxUnit kNumber = kFxDelay;
    struct Settings
    {
        float amount;
    };
    void prepare (const ProcessSpec&, const Settings&) {}
    void reset() noexcept (lacking != 1) {}
    void take (const Settings&) noexcept (lacking != 2) {}
    void snapSmoothers() noexcept (lacking != 3) {}
    void process (const StereoBlock&, FxMeterRow&) noexcept (lacking != 4) {}
    FxPassing passesInputThrough() const noexcept (lacking != 5) { return FxPassing::changes; }
    bool restsSilent() const noexcept (lacking != 6) { return false; }
    void skipSilence (const StereoBlock&, FxMeterRow&) noexcept (lacking != 7) {}
    uint64_t valueFills() noexcept (lacking != 8) { return 0; }
    void forgetKeptValues() noexcept (lacking != 9) {}
};

template <int... k>
std::vector<bool> shapedUnitsPass (std::integer_sequence<int, k...>)
{
    return { showsFxUnitFace<ShapedUnit<k>>... };
}

void setParam (nolvprocessor::NolvBassSynthAudioProcessor& proc, const char* id, float plainValue)
{
    auto* param = proc.apvts().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}
} // namespace

//==============================================================================
// The render thread's calls on a unit promise not to throw: a class whose reset, take, process
// or any other of them may throw is not a unit.
TEST (FxUnitFace, EveryRenderThreadCallMustBeNoexcept)
{
    const auto passes = shapedUnitsPass (std::make_integer_sequence<int, 10> {});
    for (int lacking = 0; lacking < 10; ++lacking)
        EXPECT_EQ (passes[(size_t) lacking], lacking == 0) << "member " << lacking << " not noexcept";
}

TEST (FxOrder, SwapFollowsTheReorderRule)
{
    struct Case { int word, from, to, expected; };
    const Case cases[] = {
        { 0x4688, 0, 4, 0x068C },  // compressor, chorus, distortion, reverb, delay
        { 0x4688, 1, 3, 0x4298 },
        { 0x068C, 1, 3, 0x029C },  // reaches 4, 3, 2, 1, 0
        { 0x4688, 4, 0, 0x068C },  // direction does not matter
        { 0x4688, 2, 2, 0x4688 },  // equal positions: unchanged
        { 0x4688, 0, 5, 0x4688 },  // a position beyond the chain: unchanged
        { 0x4688, 7, 1, 0x4688 },
        { 0x4688, -1, 2, 0x4688 }, // negative positions are refused too
        { 0x7FFF4688, 0, 1, 0x4681 }, // stray high bits are dropped on re-encoding
    };
    for (const auto& c : cases)
        EXPECT_EQ (swapFxOrder (c.word, c.from, c.to), c.expected)
            << std::hex << c.word << " " << std::dec << c.from << "<->" << c.to;

    for (int p = 0; p < kNumFxUnits; ++p)
        EXPECT_EQ (unitAtPosition (kDefaultFxOrder, p), p);
}

TEST (FxOrder, FreshInstanceAndStateLoadKeepTheOrder)
{
    nolvprocessor::NolvBassSynthAudioProcessor source;
    juce::MemoryBlock state;
    source.getStateInformation (state);

    nolvprocessor::NolvBassSynthAudioProcessor proc;
    EXPECT_EQ (proc.shared().fxOrder.load(), 0x4688);

    proc.shared().fxOrder.store (swapFxOrder (proc.shared().fxOrder.load(), 0, 4));
    proc.setStateInformation (state.getData(), (int) state.getSize());
    proc.prepareToPlay (kRate, 512);
    EXPECT_EQ (proc.shared().fxOrder.load(), 0x068C);

    nolvprocessor::NolvBassSynthAudioProcessor another;
    EXPECT_EQ (another.shared().fxOrder.load(), 0x4688);
}

//==============================================================================
// Each unit, switched off, fades to its input over 15 ms and then passes it exactly, although
// it keeps running.
TEST (FxChainSwitch, UnitSwitchedOffPassesInputAfterFade)
{
    const int n = 8192;
    const int fade = (int) std::floor (0.015 * kRate);
    for (int unit = 0; unit < kNumFxUnits; ++unit)
    {
        ChainFixture fx;
        auto warm = sine (110.0f, 0.8f, 4096);
        fx.run (unit, warm);

        fx.setOn (unit, 0.0f);
        const auto input = makeBuffer (2, n, [] (int ch, int i) {
            return 0.7f * std::sin (kTwoPiF * 97.0f * (float) i / (float) kRate + (float) ch);
        });
        auto out = input;
        fx.run (unit, out);

        // Still audibly processed at the start of the fade...
        float diffEarly = 0.0f;
        for (int i = 0; i < fade / 4; ++i)
            diffEarly = std::max (diffEarly, std::abs (out.getSample (0, i) - input.getSample (0, i)));
        EXPECT_GT (diffEarly, 0.01f) << "unit " << unit;

        // ...and exactly the input once the amount reached 0.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = fade + 1; i < n; ++i)
                ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i)) << "unit " << unit << " sample " << i;
    }
}

// A hard switch between a heavily processed and the dry signal would jump by the whole difference
// between them at one sample; the 15 ms ramp spreads it, so no step around the switch is larger
// than the steps of the steady signal before or after it.
TEST (FxChainSwitch, NoClickWhenSwitchingOnOrOff)
{
    auto maxStep = [] (const juce::AudioBuffer<float>& b, int from, int to)
    {
        float m = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = std::max (1, from); i < to; ++i)
                m = std::max (m, std::abs (b.getSample (ch, i) - b.getSample (ch, i - 1)));
        return m;
    };

    const int n = 24000, at = 20001, fadeEnd = at + 700;
    for (int unit = 0; unit < kNumFxUnits; ++unit)
    {
        for (float target : { 0.0f, 1.0f })
        {
            ChainFixture fx;
            fx.setOn (unit, 1.0f - target);
            fx.settings.reverb.cuts.highCut = 800.0f; // a smooth tail, so a jump in it would stand out
            fx.take();
            fx.chain.snapSmoothers (fx.meters);

            // 70 Hz: the 50 ms echoes fall half a cycle off the dry signal.
            auto b = sine (70.0f, 0.6f, n);
            juce::AudioBuffer<float> first (b.getArrayOfWritePointers(), 2, 0, at);
            fx.chain.runUnit (unit, first, at, fx.meters);
            fx.setOn (unit, target);
            juce::AudioBuffer<float> second (b.getArrayOfWritePointers(), 2, at, n - at);
            fx.chain.runUnit (unit, second, n - at, fx.meters);

            const float steady = std::max (maxStep (b, 1, at), maxStep (b, fadeEnd, n));
            EXPECT_LE (maxStep (b, at, fadeEnd), steady * 1.2f + 0.002f) << "unit " << unit << " to " << target;
        }
    }
}

// A one-channel block: the right input is a copy of the left and only the left is written, so
// the left output is what a stereo block with equal channels gives.
TEST (FxChainSwitch, OneChannelBlockMatchesEqualStereoChannels)
{
    for (int unit = 0; unit < kNumFxUnits; ++unit)
    {
        ChainFixture mono, stereo;
        for (auto* fx : { &mono, &stereo })
        {
            fx->settings.delay.pingPong = 1.0f; // ping-pong folds both inputs into one line
            fx->take();
        }
        auto m = sine (90.0f, 0.7f, 6000, 1);
        auto st = sine (90.0f, 0.7f, 6000, 2);
        mono.run (unit, m);
        stereo.run (unit, st);

        EXPECT_TRUE (allFinite (m));
        if (unit == kFxReverb)
            continue; // the framework reverb has its own mono path
        for (int i = 0; i < 6000; ++i)
            ASSERT_NEAR (m.getSample (0, i), st.getSample (0, i), 1.0e-6f) << "unit " << unit << " sample " << i;
    }
}

//==============================================================================
TEST (FxDelay, SyncedTimeFollowsTempoAndDivision)
{
    struct Case { float time, sync, div; double bpm; float expected; };
    const Case cases[] = {
        { 0.3f, 0.0f, 5.0f, 120.0, 0.3f },   // free time
        { 0.3f, 1.0f, 5.0f, 120.0, 0.25f },  // 1/8 at 120
        { 0.3f, 1.0f, 8.0f, 120.0, 0.5f },   // 1/4
        { 0.3f, 1.0f, 12.0f, 120.0, 2.0f },  // 1/1
        { 0.3f, 1.0f, 12.0f, 40.0, 2.0f },   // 6 s cut to 2 s
        { 0.3f, 1.0f, 0.0f, 10.0, 0.375f },  // below 20 BPM counts as 20
        { 0.3f, 1.0f, 0.0f, 1000.0, 0.01f }, // raised to 0.01 s
        { 0.3f, 1.0f, -3.0f, 120.0, 0.0625f },
        { 0.3f, 1.0f, 99.0f, 120.0, 2.0f },
        { 0.3f, 1.0f, 1.0f, 120.0, 1.0f / 12.0f },   // 1/16T
    };
    for (const auto& c : cases)
        EXPECT_NEAR (delayTimeForBlock (c.time, c.sync, c.div, c.bpm), c.expected, 1.0e-6f)
            << c.div << " at " << c.bpm;
}

TEST (FxDelay, EchoArrivesAtTheSyncedTime)
{
    DelayUnit delay;
    DelayUnit::Settings s;
    s.mix = 1.0f;
    s.feedback = 0.5f;
    delay.prepare (kRate, s);
    s.time = delayTimeForBlock (0.3f, 1.0f, 5.0f, 120.0);
    delay.take (s);

    const int T = 11025; // 0.25 s at 44.1 kHz
    auto b = makeBuffer (2, 3 * T + 10, [] (int, int i) { return i == 0 ? 0.2f : 0.0f; });
    FxMeterRow meters {};
    delay.process (StereoBlock::of (b, b.getNumSamples()), meters);

    EXPECT_NEAR (b.getSample (0, T), std::tanh (0.2f), 1.0e-5f);
    EXPECT_NEAR (b.getSample (1, T), std::tanh (0.2f), 1.0e-5f);
    EXPECT_NEAR (b.getSample (0, T - 1), 0.0f, 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 2 * T), std::tanh (0.5f * std::tanh (0.2f)), 1.0e-5f);
    EXPECT_FLOAT_EQ (meters[4].load(), 0.25f);
    EXPECT_EQ (meters[0].load(), 0.0f);
    EXPECT_EQ (meters[1].load(), 0.0f);
}

TEST (FxDelay, PingPongAlternatesSides)
{
    DelayUnit delay;
    DelayUnit::Settings s;
    s.mix = 1.0f;
    s.feedback = 0.5f;
    s.pingPong = 1.0f;
    delay.prepare (kRate, s);
    const int T = 100;
    s.time = (float) T / (float) kRate;
    delay.take (s);

    auto b = makeBuffer (2, 5 * T + 1, [] (int ch, int i) { return ch == 0 && i == 0 ? 0.1f : 0.0f; });
    FxMeterRow meters {};
    delay.process (StereoBlock::of (b, b.getNumSamples()), meters);

    float expected = std::tanh (0.05f); // half the click, into the left line
    for (int k = 1; k <= 4; ++k)
    {
        const int loud = (k % 2 == 1) ? 0 : 1;
        EXPECT_NEAR (b.getSample (loud, k * T), expected, 1.0e-4f) << "echo " << k;
        EXPECT_NEAR (b.getSample (1 - loud, k * T), 0.0f, 1.0e-6f) << "echo " << k;
        expected = std::tanh (0.5f * expected);
    }
}

//==============================================================================
TEST (FxChorus, DepthZeroIsAFixedTenMillisecondDelay)
{
    ChorusUnit chorus;
    ChorusUnit::Settings s;
    s.depth = 0.0f;
    s.mix = 1.0f;
    chorus.prepare (kRate, s);

    auto b = makeBuffer (2, 4410, [] (int, int i) { return i == 0 ? 0.3f : 0.0f; });
    FxMeterRow meters {};
    chorus.process (StereoBlock::of (b, b.getNumSamples()), meters);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (b.getSample (ch, 441), std::tanh (0.3f), 1.0e-4f);
        EXPECT_NEAR (b.getSample (ch, 440), 0.0f, 1.0e-4f);
        EXPECT_NEAR (b.getSample (ch, 442), 0.0f, 1.0e-4f);
    }
    // The LFO keeps moving: 1.2 Hz for 0.1 s.
    EXPECT_NEAR (meters[4].load(), 0.12f, 1.0e-3f);
}

//==============================================================================
TEST (FxDistortion, ToneCornerAndOutputGain)
{
    EXPECT_EQ (distOutputGain (0.0f), 1.0f);
    EXPECT_EQ (distOutputGain (0.0005f), 1.0f);
    EXPECT_NEAR (distOutputGain (-24.0f), 0.0631f, 1.0e-4f);
    EXPECT_NEAR (distOutputGain (6.0f), 1.9953f, 1.0e-3f);
    EXPECT_EQ (distOutputGain (-100.0f), 0.0f);

    // A quiet sine stays in tanh's linear region, so the level heard is the tone filter's: -3 dB
    // at the corner, flat well below it. Output gain scales the wet signal.
    struct Case { float tone, corner, outDb; };
    const Case cases[] = { { 0.0f, 600.0f, 0.0f }, { 0.5f, 3800.0f, 0.0f }, { 1.0f, 7000.0f, -24.0f } };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (distToneFrequency (c.tone), c.corner);
        for (float f : { c.corner, c.corner / 8.0f })
        {
            DistortionUnit dist;
            DistortionUnit::Settings s;
            s.drive = 0.0f;
            s.mix = 1.0f;
            s.outDb = c.outDb;
            s.tone = c.tone;
            dist.prepare (kRate, s);
            dist.take (s);

            auto b = sine (f, 0.001f, 22050);
            FxMeterRow meters {};
            dist.process (StereoBlock::of (b, b.getNumSamples()), meters);
            const float ratio = rms (b, 0, 11025, 22050) / (0.001f / std::sqrt (2.0f));
            const float expected = (f == c.corner ? 0.70711f : 1.0f) * distOutputGain (c.outDb);
            EXPECT_NEAR (ratio, expected, expected * 0.02f) << "tone " << c.tone << " at " << f << " Hz";
        }
    }
}

//==============================================================================
TEST (FxCompressor, SteadyGainReduction)
{
    struct Case { float threshold, ratio, reductionDb; };
    const Case cases[] = { { -20.0f, 4.0f, 15.0f }, { -20.0f, 1.0f, 0.0f }, { -6.0f, 2.0f, 3.0f }, { 0.0f, 20.0f, 0.0f } };
    for (const auto& c : cases)
    {
        CompressorUnit comp;
        CompressorUnit::Settings s;
        s.threshold = c.threshold;
        s.ratio = c.ratio;
        comp.prepare (kRate, s);
        comp.take (s);

        // Full-scale square: peak 1, 0 dB.
        auto b = makeBuffer (2, 22050, [] (int, int i) { return (i / 50) % 2 == 0 ? 1.0f : -1.0f; });
        FxMeterRow meters {};
        comp.process (StereoBlock::of (b, b.getNumSamples()), meters);

        const float gain = std::pow (10.0f, -c.reductionDb / 20.0f);
        EXPECT_NEAR (meters[4].load(), c.reductionDb, 0.01f) << c.threshold << " dB, " << c.ratio << ":1";
        EXPECT_NEAR (std::abs (b.getSample (0, 22049)), gain, 0.002f);
        EXPECT_NEAR (std::abs (b.getSample (1, 22049)), gain, 0.002f);
        EXPECT_FLOAT_EQ (meters[0].load(), 1.0f);
        EXPECT_NEAR (meters[1].load(), 1.0f, 1.0e-6f); // the attack passes the first peaks
    }
}

//==============================================================================
// Distortion then compressor is not compressor then distortion: the compressor's makeup drives
// the shaper harder in one order and levels the shaped signal in the other.
TEST (FxChainOrder, ReorderingChangesTheSound)
{
    auto render = [] (int order)
    {
        ChainFixture fx;
        for (int u : { (int) kFxDelay, (int) kFxChorus, (int) kFxReverb })
            fx.setOn (u, 0.0f);
        fx.chain.snapSmoothers (fx.meters);

        auto b = makeBuffer (2, 8192, [] (int, int i) {
            const float env = std::exp (-(float) i / 3000.0f);
            return 0.8f * env * std::sin (kTwoPiF * 55.0f * (float) i / (float) kRate);
        });
        for (int start = 0; start < b.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, 512);
            fx.chain.process (view, 512, order, fx.meters);
        }
        return b;
    };

    const int distFirst = 2 | 4 << 3 | 0 << 6 | 1 << 9 | 3 << 12;
    const int compFirst = swapFxOrder (distFirst, 0, 1);
    ASSERT_EQ (unitAtPosition (compFirst, 0), (int) kFxCompressor);

    const auto a = render (distFirst);
    const auto b = render (compFirst);
    const auto again = render (distFirst);

    double diff = 0.0, repeat = 0.0;
    for (int i = 0; i < a.getNumSamples(); ++i)
    {
        diff += std::abs (a.getSample (0, i) - b.getSample (0, i));
        repeat += std::abs (a.getSample (0, i) - again.getSample (0, i));
    }
    EXPECT_GT (diff / a.getNumSamples(), 0.02);
    EXPECT_EQ (repeat, 0.0);
}

//==============================================================================
// Maximum feedback with a loud, dense input: the lines are saturated by tanh at every pass and
// the outputs stay bounded, also with the loop filters in circuit and in ping-pong.
TEST (FxFeedback, BoundedAtMaximumFeedbackWithLoudInput)
{
    juce::Random rng (7);
    const int n = (int) (3 * kRate);
    auto loud = makeBuffer (2, n, [&] (int, int) { return 4.0f * (rng.nextFloat() * 2.0f - 1.0f); });

    for (float pingPong : { 0.0f, 1.0f })
    {
        DelayUnit delay;
        DelayUnit::Settings s;
        s.feedback = 0.95f;
        s.mix = 1.0f;
        s.pingPong = pingPong;
        s.cuts.lowCut = 300.0f;
        s.cuts.highCut = 2000.0f;
        delay.prepare (kRate, s);
        s.time = 0.01f;
        delay.take (s);
        auto b = loud;
        FxMeterRow meters {};
        for (int start = 0; start < n; start += 512)
        {
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, std::min (512, n - start));
            delay.process (StereoBlock::of (view, view.getNumSamples()), meters);
        }
        for (float v : DelayProbe { delay }.lineLeft())
            ASSERT_LE (std::abs (v), 1.0f);
        for (float v : DelayProbe { delay }.lineRight())
            ASSERT_LE (std::abs (v), 1.0f);
        EXPECT_TRUE (allFinite (b));
        EXPECT_LT (b.getMagnitude (0, n), 3.0f) << "ping-pong " << pingPong;
    }

    {
        ChorusUnit chorus;
        ChorusUnit::Settings s;
        s.feedback = 0.7f;
        s.depth = 1.0f;
        s.mix = 1.0f;
        s.rate = 8.0f;
        chorus.prepare (kRate, s);
        auto b = loud;
        FxMeterRow meters {};
        chorus.process (StereoBlock::of (b, n), meters);
        for (float v : ChorusProbe { chorus }.lineLeft())
            ASSERT_LE (std::abs (v), 1.0f);
        for (float v : ChorusProbe { chorus }.lineRight())
            ASSERT_LE (std::abs (v), 1.0f);
        EXPECT_LE (b.getMagnitude (0, n), 1.0f);
    }

    {
        ReverbUnit reverb;
        ReverbUnit::Settings s;
        s.amount = 1.0f;
        s.size = 1.0f;
        s.damp = 0.0f;
        reverb.prepare (kRate, s);
        reverb.take (s);
        auto b = loud;
        FxMeterRow meters {};
        for (int start = 0; start < n; start += 512)
        {
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, std::min (512, n - start));
            reverb.process (StereoBlock::of (view, view.getNumSamples()), meters);
        }
        EXPECT_TRUE (allFinite (b));
        EXPECT_LT (b.getMagnitude (0, n), 40.0f);
    }
}

//==============================================================================
TEST (FxReverb, AmountZeroPassesInputAndALongBlockSoundsAsShortOnes)
{
    {
        ReverbUnit reverb;
        ReverbUnit::Settings s;
        s.amount = 0.0f;
        s.size = 0.9f;
        s.damp = 0.2f;
        reverb.prepare (kRate, s);
        reverb.take (s);
        const auto input = sine (220.0f, 0.5f, 4096);
        auto b = input;
        FxMeterRow meters {};
        reverb.process (StereoBlock::of (b, 4096), meters);
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (b.getSample (0, i), input.getSample (0, i));
    }

    // One block of fifty chunks and more, against the same signal in ordinary blocks: the same
    // sound.
    const int n = 3 * 1024 + 77;
    juce::Random rng (3);
    const auto input = makeBuffer (2, n, [&] (int, int) { return rng.nextFloat() - 0.5f; });
    ReverbUnit::Settings s;
    s.preDelay = 0.01f;
    s.cuts.lowCut = 120.0f;
    s.cuts.bassMono = 150.0f;
    s.amount = 0.8f;
    s.size = 0.7f;
    s.damp = 0.4f;

    ReverbUnit longRun, shortRun;
    for (auto* unit : { &longRun, &shortRun })
    {
        unit->prepare (kRate, s);
        unit->take (s);
    }

    auto a = input;
    FxMeterRow meters {};
    longRun.process (StereoBlock::of (a, n), meters);

    auto b = input;
    for (int start = 0; start < n; start += 256)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, std::min (256, n - start));
        shortRun.process (StereoBlock::of (view, view.getNumSamples()), meters);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 1.0e-6f) << ch << " " << i;
    auto wet = a;
    for (int ch = 0; ch < 2; ++ch)
        wet.addFrom (ch, 0, input, ch, 0, n, -1.0f);
    EXPECT_GT (rms (wet, 0, n - 1024, n), 0.01f); // the reverb is heard
}

TEST (FxReverb, PreDelayHopsToItsSettingAndDelaysTheWetSignal)
{
    PreDelay pd;
    pd.prepare (kRate);
    const int settle = (int) (0.02 * kRate) + 2;
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < settle; ++i)
    {
        l = r = 0.0f;
        pd.process (0.1f, l, r);
    }
    EXPECT_NEAR (PreDelayProbe { pd }.delay(), 4410.0f, 0.01f);
    EXPECT_GE (PreDelayProbe { pd }.fade(), 1.0f);

    int arrived = -1;
    for (int i = 0; i < 5000; ++i)
    {
        l = r = (i == 0 ? 1.0f : 0.0f);
        pd.process (0.1f, l, r);
        if (l > 0.5f && arrived < 0)
            arrived = i;
    }
    EXPECT_EQ (arrived, 4410);
}

//==============================================================================
TEST (FxCutFilters, EngageFadeAndBassMono)
{
    // At their "off" ends every filter passes the signal bit for bit.
    {
        CutFilter low, high;
        BassMonoFilter mono;
        low.prepare (kRate, true);
        high.prepare (kRate, false);
        mono.prepare (kRate);
        for (int i = 0; i < 1000; ++i)
        {
            const float inL = std::sin ((float) i * 0.1f), inR = std::cos ((float) i * 0.07f);
            float l = inL, r = inR;
            low.process (20.0f, l, r);
            high.process (20000.0f, l, r);
            high.process (19950.0f, l, r);
            mono.process (20.0f, l, r);
            ASSERT_EQ (l, inL);
            ASSERT_EQ (r, inR);
        }
        EXPECT_FALSE (low.active() || high.active() || mono.active());
    }

    // Just inside the range they come in over 10 ms; a high cut at 19949 Hz is in circuit.
    {
        CutFilter low, high;
        low.prepare (kRate, true);
        high.prepare (kRate, false);
        float l = 0.5f, r = 0.5f;
        low.process (20.6f, l, r);
        high.process (19949.0f, l, r);
        EXPECT_TRUE (low.active());
        EXPECT_TRUE (high.active());
        const int steps = (int) std::ceil (0.01 * kRate);
        for (int i = 1; i < steps - 2; ++i)
            low.process (20.6f, l, r);
        EXPECT_LT (low.fade(), 1.0f);
        for (int i = 0; i < 3; ++i)
            low.process (20.6f, l, r);
        EXPECT_EQ (low.fade(), 1.0f);

        // Back to the off end: fades out over 10 ms and drops out.
        for (int i = 0; i < steps + 1; ++i)
            low.process (20.0f, l, r);
        EXPECT_FALSE (low.active());
    }

    // Bass mono at 300 Hz: the side of a 100 Hz tone loses about 19 dB, the mid is untouched.
    {
        BassMonoFilter mono;
        mono.prepare (kRate);
        const int n = 22050;
        double sideIn = 0.0, sideOut = 0.0, midErr = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const float m = 0.3f * std::sin (kTwoPiF * 100.0f * (float) i / (float) kRate);
            const float s = 0.3f * std::sin (kTwoPiF * 100.0f * (float) i / (float) kRate + 1.0f);
            float l = m + s, r = m - s;
            mono.process (300.0f, l, r);
            if (i >= n / 2)
            {
                sideIn += (double) s * s;
                sideOut += 0.25 * (double) (l - r) * (l - r);
                midErr = std::max (midErr, (double) std::abs (0.5f * (l + r) - m));
            }
        }
        const double dropDb = 10.0 * std::log10 (sideIn / sideOut);
        EXPECT_NEAR (dropDb, 19.1, 0.6);
        EXPECT_LT (midErr, 1.0e-6);
    }
}

//==============================================================================
// Through the processor: the delay meter shows the synchronised time, and the first block after
// prepareToPlay starts the effect smoothers at their new targets.
TEST (FxProcessor, DelayMeterAndFirstBlockSnap)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    proc.prepareToPlay (kRate, 256);
    setParam (proc, "delaySync", 1.0f);
    setParam (proc, "delayDiv", 8.0f); // 1/4 at the default 120 BPM
    setParam (proc, "delayMix", 0.6f);
    setParam (proc, "compOn", 0.0f);

    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer midi;
    proc.processBlock (b, midi);

    EXPECT_FLOAT_EQ (proc.shared().fxMeters[0][4].load(), 0.5f);
    EXPECT_EQ (proc.shared().fxMeters[0][0].load(), 0.0f);
    EXPECT_EQ (proc.shared().fxMeters[0][1].load(), 0.0f);
    FxChainProbe chain { NolvEngineAccess::fx (nolvtest::engine (proc)) };
    const DelayProbe delay { chain.unit<DelayUnit>() };
    EXPECT_FALSE (delay.mix().isSmoothing());
    EXPECT_FLOAT_EQ (delay.mix().getCurrentValue(), 0.6f);
    EXPECT_FLOAT_EQ (CompressorProbe { chain.unit<CompressorUnit>() }.onAmount().getCurrentValue(), 0.0f);

    // Later changes ramp: the delay's on amount takes 15 ms.
    setParam (proc, "delayOn", 0.0f);
    proc.processBlock (b, midi);
    EXPECT_TRUE (delay.onAmount().isSmoothing());
    EXPECT_NEAR (delay.onAmount().getCurrentValue(), 1.0f - 256.0f / 661.0f, 1.0e-4f);
}

//==============================================================================
// A minute of a dense, changing signal through every unit, with settings, switches and the order
// moving every block: everything stays finite and bounded.
TEST (FxChainOrder, DenseMinuteThroughAllUnitsStaysFinite)
{
    ChainFixture fx;
    juce::Random rng (11);
    const int block = 1024;
    const int blocks = (int) (60.0 * kRate) / block;
    juce::AudioBuffer<float> b (2, block);
    int order = kDefaultFxOrder;
    float phase = 0.0f, peak = 0.0f;
    bool finite = true;

    for (int k = 0; k < blocks; ++k)
    {
        const float freq = 30.0f + 200.0f * rng.nextFloat();
        for (int i = 0; i < block; ++i)
        {
            phase += freq / (float) kRate;
            phase -= std::floor (phase);
            const float saw = 2.0f * phase - 1.0f;
            const float noise = rng.nextFloat() - 0.5f;
            b.setSample (0, i, 1.5f * saw + noise);
            b.setSample (1, i, 1.5f * saw - noise);
        }

        if (k % 7 == 0)
        {
            order = swapFxOrder (order, rng.nextInt (kNumFxUnits), rng.nextInt (kNumFxUnits));
            fx.setOn (rng.nextInt (kNumFxUnits), rng.nextBool() ? 1.0f : 0.0f);

            auto& d = fx.settings.delay;
            d.feedback = 0.95f * rng.nextFloat();
            d.mix = rng.nextFloat();
            d.cuts.lowCut = rng.nextBool() ? 20.0f : 20.0f + 980.0f * rng.nextFloat();
            d.cuts.highCut = rng.nextBool() ? 20000.0f : 1000.0f + 19000.0f * rng.nextFloat();
            d.cuts.bassMono = 20.0f + 280.0f * rng.nextFloat();
            d.time = 0.01f + 1.99f * rng.nextFloat();
            d.pingPong = rng.nextBool() ? 1.0f : 0.0f;

            auto& c = fx.settings.chorus;
            c.feedback = 0.7f * rng.nextFloat();
            c.depth = rng.nextFloat();
            c.rate = 0.1f + 7.9f * rng.nextFloat();
            c.mix = rng.nextFloat();

            auto& r = fx.settings.reverb;
            r.preDelay = 0.25f * rng.nextFloat();
            r.cuts.highCut = 1000.0f + 19000.0f * rng.nextFloat();
            r.amount = rng.nextFloat();
            r.size = rng.nextFloat();
            r.damp = rng.nextFloat();

            fx.settings.distortion.tone = rng.nextFloat();
            fx.settings.distortion.outDb = -24.0f + 48.0f * rng.nextFloat();
            fx.take();
        }

        fx.chain.process (b, block, order, fx.meters);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const float v = b.getSample (ch, i);
                finite = finite && std::isfinite (v);
                peak = std::max (peak, std::abs (v));
            }
    }

    EXPECT_TRUE (finite);
    EXPECT_LT (peak, 200.0f);
    for (const auto& row : fx.meters)
        for (const auto& v : row)
            EXPECT_TRUE (std::isfinite (v.load()));
}
