// The signal state every stage after the voice names once (SignalState.h): reset clears it and
// the silence check looks at it, so a piece of state left out of the list shows twice: a reset
// stage that still carries something of what it heard, and one that never rests silent.
#include "tests/TestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "processor/dsp/Chorus.h"
#include "processor/dsp/Compressor.h"
#include "processor/dsp/Delay.h"
#include "processor/dsp/Distortion.h"
#include "processor/dsp/Equaliser.h"
#include "processor/dsp/OutputStage.h"
#include "processor/dsp/ReverbUnit.h"

using namespace nolvdsp;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// A bass-like burst with an offset, loud enough to drive every stage past its knees.
float burst (int i)
{
    return 0.6f * (0.1f + std::sin (0.013f * (float) i) + 0.5f * std::sin (0.051f * (float) i));
}

// A stage driven block by block through a stereo buffer: left is the signal, right 0.7 of it.
struct Driven
{
    std::function<void (float*, float*, int)> run;
    std::function<void()> reset;
    std::function<bool()> plusZero;   // signalIsPlusZero on the stage
};

// The samples a stage gives for `samples` of input, starting at input sample `from`; +0 in
// place of the burst when silent.
std::vector<float> render (const Driven& d, int from, int samples, bool silent = false)
{
    std::vector<float> out;
    juce::AudioBuffer<float> b (2, kBlock);
    for (int start = 0; start < samples; start += kBlock)
    {
        const int n = std::min (kBlock, samples - start);
        for (int i = 0; i < n; ++i)
        {
            const float x = silent ? 0.0f : burst (from + start + i);
            b.setSample (0, i, x);
            b.setSample (1, i, 0.7f * x);
        }
        d.run (b.getWritePointer (0), b.getWritePointer (1), n);
        out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + n);
        out.insert (out.end(), b.getReadPointer (1), b.getReadPointer (1) + n);
    }
    return out;
}

// An effect unit with its settings, behind the face every unit shows.
template <typename Unit>
Driven unitDriven (Unit& u, const typename Unit::Settings& s)
{
    u.prepare (ProcessSpec (kRate, kBlock), s);
    u.take (s);
    u.snapSmoothers();
    auto meters = std::make_shared<FxMeterRow>();
    return { [&u, meters] (float* l, float* r, int n) { u.process ({ l, r, n }, *meters); },
             [&u] { u.reset(); },
             [&u] { return signalIsPlusZero (u); } };
}

struct Case
{
    const char* name;
    // Makes a stage, prepared and given its settings, in the storage it is handed.
    std::function<Driven (std::shared_ptr<void>&)> make;
};

template <typename Unit>
Case unitCase (const char* name, std::function<void (typename Unit::Settings&)> set)
{
    return { name, [set] (std::shared_ptr<void>& keep)
    {
        auto u = std::make_shared<Unit>();
        keep = u;
        typename Unit::Settings s;
        set (s);
        return unitDriven (*u, s);
    } };
}

// Every stage in a setting that puts each piece of its state to work: lines, feedback, every
// wet filter in circuit, detectors, a mode crossfade, the clipper's kept mean.
std::vector<Case> cases()
{
    return {
        unitCase<DelayUnit> ("delay with its cuts and bass mono", [] (auto& s)
        {
            s.time = 0.05f; s.feedback = 0.5f; s.mix = 0.6f; s.pingPong = 1.0f;
            s.cuts.lowCut = 180.0f; s.cuts.highCut = 2500.0f; s.cuts.bassMono = 150.0f;
        }),
        unitCase<ChorusUnit> ("chorus with its bass mono", [] (auto& s)
        {
            s.rate = 2.1f; s.depth = 0.8f; s.feedback = 0.4f; s.mix = 0.6f; s.bassMono = 200.0f;
        }),
        unitCase<DistortionUnit> ("distortion's tone filters and DC blocker", [] (auto& s)
        {
            s.drive = 0.9f; s.tone = 0.2f; s.mix = 1.0f;
        }),
        unitCase<ReverbUnit> ("reverb with its pre-delay, cuts and bass mono", [] (auto& s)
        {
            s.amount = 0.8f; s.size = 0.6f; s.preDelay = 0.02f;
            s.cuts.lowCut = 180.0f; s.cuts.highCut = 2500.0f; s.cuts.bassMono = 150.0f;
        }),
        unitCase<CompressorUnit> ("compressor's detector", [] (auto& s)
        {
            s.threshold = -30.0f; s.ratio = 8.0f; s.release = 0.3f; s.makeup = 6.0f;
        }),
        { "EQ bands, one of them crossfading its mode", [] (std::shared_ptr<void>& keep)
          {
              auto eq = std::make_shared<Eq8>();
              keep = eq;
              eq->prepare (ProcessSpec (kRate, kBlock));
              for (int b = 0; b < Eq8::kNumBands; ++b)
                  eq->updateBand (b, 80.0f * (float) (b + 1), 9.0f, 3.0f, Eq8::bell, true);
              auto blocks = std::make_shared<int> (0);
              return Driven { [eq, blocks] (float* l, float* r, int n)
                              {
                                  // A mode change a few blocks in: the old pair runs on a while.
                                  if (++*blocks == 4)
                                      eq->updateBand (2, 240.0f, 9.0f, 3.0f, Eq8::lowShelf, true);
                                  for (int i = 0; i < n; ++i)
                                      eq->process (l[i], r[i]);
                              },
                              [eq] { eq->reset(); }, [eq] { return signalIsPlusZero (*eq); } };
          } },
        { "output stage's side filter and kept mean", [] (std::shared_ptr<void>& keep)
          {
              auto out = std::make_shared<OutputStage>();
              keep = out;
              out->prepare (ProcessSpec (kRate, kBlock));
              return Driven { [out] (float* l, float* r, int n)
                              {
                                  for (int i = 0; i < n; ++i)
                                      l[i] *= 2.5f;   // past the knee: the clipper keeps a mean
                                  out->process (l, r, n);
                              },
                              [out] { out->reset(); }, [out] { return signalIsPlusZero (*out); } };
          } },
    };
}
} // namespace

// Two stages with the same history but for what they heard (a sound, or +0 all along) sound the
// same once reset, bit for bit, and the state of both reads +0 at once; the sound did reach the
// state. Fails for any piece of state the stage's list leaves out that the sound can reach.
TEST (SignalState, AResetStageSoundsAsOneThatHeardNothing)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        std::shared_ptr<void> keepHeard, keepQuiet;
        const auto heard = c.make (keepHeard);
        const auto quiet = c.make (keepQuiet);

        EXPECT_TRUE (heard.plusZero()) << "a prepared stage holds nothing";
        render (heard, 0, (int) (0.5 * kRate));
        render (quiet, 0, (int) (0.5 * kRate), true);
        EXPECT_FALSE (heard.plusZero()) << "the sound never reached the state: the case shows nothing";
        EXPECT_TRUE (quiet.plusZero()) << "+0 in keeps the state at +0";

        heard.reset();
        quiet.reset();
        EXPECT_TRUE (heard.plusZero());
        const auto afterReset = render (heard, 100000, (int) (0.3 * kRate));
        const auto fromFresh = render (quiet, 100000, (int) (0.3 * kRate));
        ASSERT_EQ (afterReset.size(), fromFresh.size());
        EXPECT_EQ (std::memcmp (afterReset.data(), fromFresh.data(), afterReset.size() * sizeof (float)), 0);
    }
}
