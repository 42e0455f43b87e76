// Stages left out of blocks of +0 while they rest silent (their signal state +0): the
// effect units, the EQ and the output stage. Each is held to the same stages run in every block,
// bit for bit: units whose tails, lines, detectors or filters have not yet died away, input of
// -0, settings that move while nothing sounds, and every factory preset through the whole
// instrument with silences of several lengths between notes.
#include "tests/TestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "processor/dsp/FxChain.h"
#include "processor/dsp/FxSilence.h"
#include "tests/EngineAccess.h"
#include "tests/FxProbes.h"

using namespace nolvdsp;
using nolvtest::Host;

namespace
{
constexpr double kRate = 48000.0;

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) n) != 0)
            return false;
    return true;
}

// The scope's write position, and with wholeRing every value of its ring, bit for bit.
bool sameScope (nolvprocessor::NolvBassSynthAudioProcessor& a, nolvprocessor::NolvBassSynthAudioProcessor& b, bool wholeRing)
{
    const auto& x = a.shared();
    const auto& y = b.shared();
    if (x.scopeWrite.load() != y.scopeWrite.load())
        return false;
    for (size_t i = 0; wholeRing && i < x.scopeRing.size(); ++i)
    {
        const float u = x.scopeRing[i].load(), v = y.scopeRing[i].load();
        if (std::memcmp (&u, &v, sizeof u) != 0)
            return false;
    }
    return true;
}

// A burst of a bass-like tone with an offset (so that DC blockers have something to carry).
float burst (int i, float level)
{
    return level * (0.1f + std::sin (0.013f * (float) i) + 0.5f * std::sin (0.051f * (float) i));
}

struct ChainCase
{
    const char* name;
    std::function<void (FxChain::Settings&)> setup;
    // The input at sample i of the case (left; the right is 0.7 of it, so +0 stays +0).
    std::function<float (int i)> input;
    int samples;
    int unit;            // the unit the case is about
    bool leftOut;        // whether that unit comes to rest and is left out of blocks
    // Settings moved at a sample, while nothing sounds (-1: none).
    int changeAt = -1;
    std::function<void (FxChain::Settings&)> change = {};
};

// Every unit off, so that a case hears only the unit it switches on.
FxChain::Settings allOff()
{
    FxChain::Settings s;
    s.delay.on = s.chorus.on = s.distortion.on = s.reverb.on = s.compressor.on = 0.0f;
    return s;
}

// Renders a case through two chains, one leaving units out of silent blocks and one running
// them all; true when every block came out the same. skipped: blocks the case's unit was left
// out of; firstDifference: the sample starting the first block that differed.
bool chainsAgree (const ChainCase& c, int blockSize, uint64_t& skipped, int& firstDifference)
{
    // As the processor runs the chain: tails reach +0 only with denormals flushed.
    juce::ScopedNoDenormals noDenormals;
    FxChain on, off;
    auto s = allOff();
    c.setup (s);
    FxMeterTable metersOn {}, metersOff {};
    on.prepare (kRate, s);
    off.prepare (kRate, s);
    FxChainProbe { off }.skipSilence (false);
    on.take (s, metersOn);
    off.take (s, metersOff);
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    bool same = true;
    for (int start = 0; start < c.samples && same; start += blockSize)
    {
        if (c.changeAt >= start && c.changeAt < start + blockSize)
        {
            c.change (s);
            on.take (s, metersOn);
            off.take (s, metersOff);
        }
        const int n = std::min (blockSize, c.samples - start);
        for (int i = 0; i < n; ++i)
        {
            const float x = c.input (start + i);
            for (auto* buffer : { &a, &b })
            {
                buffer->setSample (0, i, x);
                buffer->setSample (1, i, x * 0.7f);
            }
        }
        on.process (a, n, kDefaultFxOrder, metersOn);
        off.process (b, n, kDefaultFxOrder, metersOff);
        same = sameBits (a, b, n);
        firstDifference = same ? -1 : start;
    }
    for (auto count : FxChainProbe { off }.silentSkips())
        EXPECT_EQ (count, 0u);
    skipped = FxChainProbe { on }.silentSkips()[(size_t) c.unit];
    return same;
}

int sec (double s) { return (int) (s * kRate); }

float twoBursts (int i, int second, int length, float level)
{
    return i < length || (i >= second && i < second + length) ? burst (i, level) : 0.0f;
}
} // namespace

// Each case sounds, falls silent, and mostly sounds again: a unit left out too soon (its tail,
// line, detector or filter not yet at +0, or its input a -0), or one that does not move on what
// runs regardless (write positions, LFO phase), differs from the same unit run in every block.
TEST (SilenceSkip, UnitsLeftOutOfSilenceGiveWhatRunningThemGive)
{
    const std::vector<ChainCase> cases {
        { "reverb that never heard a sound, its lines moved on",
          [] (auto& s) { s.reverb.on = 1.0f; s.reverb.size = 0.6f; s.reverb.amount = 0.8f; s.reverb.preDelay = 0.05f; },
          [] (int i) { return i >= sec (1.0) && i < sec (1.0) + 3000 ? burst (i, 0.5f) : 0.0f; },
          sec (2.0), kFxReverb, true },
        // The room's guard against denormals rounds to steps of about 7.5e-9, on which the
        // combs' feedback would keep a few steps going for good: the tail is ended instead.
        { "reverb tail stalled on the guard's steps",
          [] (auto& s) { s.reverb.on = 1.0f; s.reverb.size = 0.3f; s.reverb.amount = 0.8f; },
          [] (int i) { return i < 2000 ? burst (i, 0.5f) : 0.0f; },
          sec (8.0), kFxReverb, true },
        { "delay line holding one sample 2.4 s back",
          [] (auto& s) { s.delay.on = 1.0f; s.delay.time = 2.4f; s.delay.feedback = 0.0f; s.delay.mix = 1.0f; },
          [] (int i) { return i == 100 || i == sec (5.5) ? 0.5f : 0.0f; },
          sec (8.5), kFxDelay, true },
        { "delay echoes fed back, ping-pong",
          [] (auto& s) { s.delay.on = 1.0f; s.delay.time = 0.05f; s.delay.feedback = 0.3f; s.delay.mix = 0.5f; s.delay.pingPong = 1.0f; },
          [] (int i) { return twoBursts (i, sec (8.0), 3000, 0.5f); },
          sec (8.3), kFxDelay, true },
        // The cut filters' states, once they heard a sound, settle on a cycle of a few values
        // near 1e-37 (the flushing of denormals leaves them there): the tail is ended.
        { "delay echoes fed back through its cuts",
          [] (auto& s)
          {
              s.delay.on = 1.0f; s.delay.time = 0.05f; s.delay.feedback = 0.3f; s.delay.mix = 0.5f;
              s.delay.pingPong = 1.0f; s.delay.cuts.lowCut = 200.0f; s.delay.cuts.highCut = 3000.0f;
              s.delay.cuts.bassMono = 150.0f;
          },
          [] (int i) { return twoBursts (i, sec (8.0), 3000, 0.5f); },
          sec (8.3), kFxDelay, true },
        // Heard through the mix: the cycle in the cuts comes out while the line is +0.
        { "delay cuts cycling near 1e-37 with the line at +0",
          [] (auto& s)
          {
              s.delay.on = 1.0f; s.delay.time = 0.1f; s.delay.feedback = 0.0f; s.delay.mix = 0.5f;
              s.delay.cuts.lowCut = 200.0f; s.delay.cuts.highCut = 3000.0f;
          },
          [] (int i) { return i < 3000 ? burst (i, 0.5f) : 0.0f; },
          sec (4.0), kFxDelay, true },
        { "delay time moved while nothing sounds: the read position follows",
          [] (auto& s) { s.delay.on = 1.0f; s.delay.time = 0.1f; s.delay.feedback = 0.0f; s.delay.mix = 0.5f; },
          [] (int i) { return twoBursts (i, sec (3.02), 3000, 0.5f); },
          sec (3.4), kFxDelay, true, sec (3.0), [] (auto& s) { s.delay.time = 0.3f; } },
        { "delay switched off holding its input in small blocks, switched on later",
          [] (auto& s) { s.delay.on = 0.0f; s.delay.time = 0.5f; s.delay.feedback = 0.0f; s.delay.mix = 1.0f; },
          [] (int i) { return i >= sec (3.0) && i < sec (3.0) + 50 ? burst (i, 0.5f) : 0.0f; },
          sec (4.0), kFxDelay, true, sec (3.1), [] (auto& s) { s.delay.on = 1.0f; } },
        { "compressor detector releasing",
          [] (auto& s)
          {
              s.compressor.on = 1.0f; s.compressor.threshold = -30.0f; s.compressor.ratio = 8.0f;
              s.compressor.release = 0.05f; s.compressor.makeup = 6.0f;
          },
          [] (int i) { return twoBursts (i, sec (6.0), 3000, 0.8f); },
          sec (6.2), kFxCompressor, true },
        { "chorus LFO moved on through the silence",
          [] (auto& s) { s.chorus.on = 1.0f; s.chorus.mix = 0.5f; s.chorus.rate = 3.3f; s.chorus.depth = 0.9f; },
          [] (int i) { return twoBursts (i, sec (2.5), 3000, 0.5f); },
          sec (2.7), kFxChorus, true },
        { "distortion's DC blocker and tone filters settling",
          [] (auto& s) { s.distortion.on = 1.0f; s.distortion.mix = 1.0f; s.distortion.drive = 0.9f; s.distortion.tone = 0.2f; },
          [] (int i) { return twoBursts (i, sec (6.0), 3000, 0.7f); },
          sec (6.2), kFxDistortion, true },
        { "-0 at rest: a unit mixed in gives +0 for it",
          [] (auto& s) { s.chorus.on = 1.0f; s.chorus.mix = 0.3f; },
          [] (int i) { return i < 1000 ? burst (i, 0.5f) : (i > sec (0.5) && i % 3 == 0 ? -0.0f : 0.0f); },
          sec (1.0), kFxChorus, true },
        { "mix moving while nothing sounds",
          [] (auto& s) { s.chorus.on = 1.0f; s.chorus.mix = 0.2f; },
          [] (int i) { return twoBursts (i, sec (1.0), 4000, 0.5f); },
          sec (1.2), kFxChorus, true, sec (0.999), [] (auto& s) { s.chorus.mix = 0.9f; } },
        { "delay switched on in the silence plays the tail it kept",
          [] (auto& s) { s.delay.on = 0.0f; s.delay.mix = 1.0f; s.delay.time = 2.0f; s.delay.feedback = 0.0f; },
          [] (int i) { return i < 2000 ? burst (i, 0.5f) : 0.0f; },
          sec (4.0), kFxDelay, true, sec (1.0), [] (auto& s) { s.delay.on = 1.0f; } },
    };
    for (const auto& c : cases)
        for (int blockSize : { 1, 64, 512 })
        {
            SCOPED_TRACE (std::string (c.name) + ", blocks of " + std::to_string (blockSize));
            uint64_t skipped = 0;
            int at = -1;
            EXPECT_TRUE (chainsAgree (c, blockSize, skipped, at)) << "first differs in the block at sample " << at;
            if (c.leftOut)
                EXPECT_GT (skipped, 0u) << "the unit never came to rest: the case shows nothing";
            else
                EXPECT_EQ (skipped, 0u);
        }
}

// The EQ and the output stage left out of silent blocks only once their filters and the
// clipper's kept mean are +0: a ringing EQ band and a clipped note's mean, heard through the
// whole instrument, bit for bit as with nothing left out.
TEST (SilenceSkip, EqAndOutputStageLeftOutOnlyOnceSettled)
{
    struct Case
    {
        const char* name;
        std::function<void (Host&)> setup;
    };
    const Case cases[] = {
        { "EQ band ringing at 200 Hz", [] (Host& h)
          {
              h.quiet();
              h.set ("eqOn0", 1.0f);
              h.set ("eqMode0", 0.0f);
              h.set ("eqFreq0", 200.0f);
              h.set ("eqGain0", 18.0f);
              h.set ("eqQ0", 4.0f);
          } },
        { "bass mono of the output on a hard-panned note", [] (Host& h)
          {
              h.quiet();
              h.set ("pan", 1.0f);
          } },
        { "clipper keeping the mean of a loud note", [] (Host& h)
          {
              h.quiet();
              h.set ("level1", 1.0f);
              h.set ("level2", 1.0f);
              h.set ("satMix", 1.0f);
              h.set ("output", 1.5f);
              h.set ("drive", 1.0f);
          } },
    };
    for (const auto& c : cases)
        for (int blockSize : { 1, 64, 512 })
        {
            SCOPED_TRACE (std::string (c.name) + ", blocks of " + std::to_string (blockSize));
            Host on (kRate, blockSize), off (kRate, blockSize);
            c.setup (on);
            c.setup (off);
            NolvEngineAccess::skipSilence (nolvtest::engine (off.p()), false);
            juce::MidiBuffer midi;
            for (double at : { 0.0, 3.0 })
            {
                nolvtest::noteOn (midi, sec (at), 33, 127);
                nolvtest::noteOff (midi, sec (at + 0.3), 33);
            }
            on.render (sec (4.0), midi);
            off.render (sec (4.0), midi);
            ASSERT_EQ (on.size(), off.size());
            EXPECT_EQ (std::memcmp (on.left.data(), off.left.data(), on.size() * sizeof (float)), 0);
            EXPECT_EQ (std::memcmp (on.right.data(), off.right.data(), on.size() * sizeof (float)), 0);
            EXPECT_GT (NolvEngineAccess::silentOutputBlocks (nolvtest::engine (on.p())), 0u);
            EXPECT_EQ (NolvEngineAccess::silentOutputBlocks (nolvtest::engine (off.p())), 0u);
        }
}

namespace
{
// A slice of the factory presets at one block size: presets first, first + step, ... below end.
// The long silence only where asked (its tails take tens of seconds to die away, so it is played
// through a subset).
struct PresetSlice
{
    int blockSize, first, end, step;
    bool longSilence;
};

std::string sliceName (const ::testing::TestParamInfo<PresetSlice>& info)
{
    const auto& s = info.param;
    const auto range = s.step == 1 ? std::to_string (s.first) + "to" + std::to_string (s.end - 1)
                                   : "From" + std::to_string (s.first) + "Every" + std::to_string (s.step);
    return "blocks" + std::to_string (s.blockSize) + "_presets" + range + (s.longSilence ? "_long" : "");
}

void PrintTo (const PresetSlice& s, std::ostream* os)
{
    *os << "blocks of " << s.blockSize << ", presets " << s.first << " to " << s.end - 1;
    if (s.step != 1)
        *os << ", every " << s.step << "th";
    *os << (s.longSilence ? ", with the long silence" : "");
}

class PresetSilences : public ::testing::TestWithParam<PresetSlice>
{
};

// Short notes with silences of 0.1, 1 and 10 s after them (and one of 30 s), every preset as it
// loads, rendered with stages left out of silent blocks and with none left out: the same bits in
// every block.
TEST_P (PresetSilences, RenderAsWithNothingLeftOut)
{
    const auto slice = GetParam();
    std::vector<double> silences { 0.1, 1.0, 10.0 };
    if (slice.longSilence)
        silences.push_back (30.0);
    const int notes[] = { 33, 45, 28, 40, 36 };

    uint64_t unitsLeftOut = 0;
    for (int preset = slice.first; preset < slice.end; preset += slice.step)
    {
        Host on (kRate, slice.blockSize), off (kRate, slice.blockSize);
        for (Host* h : { &on, &off })
        {
            h->p().setCurrentProgram (preset);
            h->prepare();
        }
        auto& engineOn = nolvtest::engine (on.p());
        NolvEngineAccess::skipSilence (nolvtest::engine (off.p()), false);

        juce::MidiBuffer midi;
        int at = 0;
        for (size_t k = 0; k <= silences.size(); ++k)
        {
            nolvtest::noteOn (midi, at, notes[k], 110);
            at += sec (0.15);
            nolvtest::noteOff (midi, at, notes[k]);
            at += k < silences.size() ? sec (silences[k]) : sec (0.5);
        }

        juce::AudioBuffer<float> a (2, slice.blockSize), b (2, slice.blockSize);
        juce::MidiBuffer blockMidi;
        bool same = true;
        for (int start = 0; start < at && same; start += slice.blockSize)
        {
            const int n = std::min (slice.blockSize, at - start);
            a.setSize (2, n, false, false, true);
            b.setSize (2, n, false, false, true);
            blockMidi.clear();
            for (const auto meta : midi)
                if (meta.samplePosition >= start && meta.samplePosition < start + n)
                    blockMidi.addEvent (meta.data, meta.numBytes, meta.samplePosition - start);
            auto midiB = blockMidi;
            on.processOne (a, blockMidi);
            off.processOne (b, midiB);
            on.playHead.advance (n, kRate);
            off.playHead.advance (n, kRate);
            same = sameBits (a, b, n);
            EXPECT_TRUE (same) << "preset " << preset << " (" << on.p().getProgramName (preset)
                               << "): first differs in the block at " << (double) start / kRate << " s";
            // The scope too: a silent block only moves the write position of a ring of +0. (The
            // whole ring is looked at every 8192 samples and at the end.)
            const bool wholeRing = (start + n) % 8192 < n || start + n >= at;
            EXPECT_TRUE (sameScope (on.p(), off.p(), wholeRing))
                << "preset " << preset << ": the scope differs after the block at " << (double) start / kRate << " s";
        }
        for (auto count : nolvdsp::FxChainProbe { NolvEngineAccess::fx (engineOn) }.silentSkips())
            unitsLeftOut += count;
        for (auto count : nolvdsp::FxChainProbe { NolvEngineAccess::fx (nolvtest::engine (off.p())) }.silentSkips())
            EXPECT_EQ (count, 0u);
    }
    // The silences were long enough for units to be left out: the renders show the skips.
    EXPECT_GT (unitsLeftOut, 0u);
}

// One-sample blocks cost the most per second of sound (under AddressSanitizer a run of 18 presets
// took over ten minutes on a busy machine): they go in ten slices of every tenth preset. Presets
// next to each other are often of one kind (ten in a row leave no unit out: their reverbs and
// cut filters never get back to +0), so a slice of neighbours could show nothing; every tenth
// one gives each slice a preset whose units come to rest.
std::vector<PresetSlice> slices()
{
    std::vector<PresetSlice> all;
    for (int first = 0; first < 10; ++first)
        all.push_back ({ 1, first, 106, 10, false });
    for (int blockSize : { 64, 512 })
        for (int first = 0; first < 106; first += 18)
            all.push_back ({ blockSize, first, std::min (106, first + 18), 1, blockSize == 512 });
    return all;
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, PresetSilences, ::testing::ValuesIn (slices()), sliceName);
} // namespace
