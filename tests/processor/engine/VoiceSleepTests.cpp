// The voice path asleep while it is silent and settled (VoiceSleep.h). The rule it is held to:
// what the voice path gives after it wakes is, bit for bit, what it gives with sleeping off when
// the blocks it slept through are taken out of the host's stream (the same blocks, with the same
// transport, notes and changes, less the slept ones). Each case renders a host with sleeping on
// and a twin with sleeping off that is fed only the blocks the first one ran, and compares their
// voice paths block by block: every factory preset around idle spans of several lengths, and
// what may arrive during a span (a parameter, a program, a state, a learned controller, the clip,
// the transport, the tempo).
#include "tests/TestSupport.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/EngineAccess.h"

using nolvtest::Host;

namespace
{
constexpr double kRate = 48000.0;

int samplesOf (double seconds) { return (int) std::lround (seconds * kRate); }

// What happens before a block, in both hosts (it is never a block the first host slept: every
// such thing wakes the voice, or changes nothing it reads).
struct Step
{
    std::function<void (Host&)> act;   // on the message thread, between blocks
    std::function<void (nolvtest::FakePlayHead&)> transport;
};

struct Scenario
{
    int preset = 0;
    int blockSize = 512;
    std::function<void (Host&)> setup;           // after the preset, before the first block
    std::vector<std::pair<int, int>> notes;      // (start sample, note), each 0.15 s long
    std::vector<std::pair<int, int>> controllers;   // (sample, controller number), value 20
    std::map<int, Step> steps;                   // by the sample before which they happen
    int samples = 0;
};

struct TwinOutcome
{
    uint64_t slept = 0;          // blocks the first host slept through
    std::vector<bool> sleptAt;   // by block
    int blocksRun = 0;
    int firstDifference = -1;    // the first run block (counted in the first host) that differs
};

// Renders the scenario in a host that sleeps and one that does not, the second fed only the
// blocks the first one ran.
TwinOutcome renderTwins (const Scenario& sc)
{
    Host sleeper (kRate, sc.blockSize), awake (kRate, sc.blockSize);
    for (Host* h : { &sleeper, &awake })
    {
        h->p().setCurrentProgram (sc.preset);
        if (sc.setup)
            sc.setup (*h);
        h->prepare();
    }
    auto& engineOn = nolvtest::engine (sleeper.p());
    auto& engineOff = nolvtest::engine (awake.p());
    NolvEngineAccess::sleepWhenSilent (engineOff, false);
    juce::AudioBuffer<float> voiceOn (2, sc.blockSize), voiceOff (2, sc.blockSize);
    NolvEngineAccess::copyVoiceOutputInto (engineOn, &voiceOn);
    NolvEngineAccess::copyVoiceOutputInto (engineOff, &voiceOff);

    // The host's transport over every block of the first host's stream.
    nolvtest::FakePlayHead timeline;
    juce::MidiBuffer midi;
    for (const auto& [at, note] : sc.notes)
    {
        nolvtest::noteOn (midi, at, note, 110);
        nolvtest::noteOff (midi, at + samplesOf (0.15), note);
    }
    for (const auto& [at, cc] : sc.controllers)
        nolvtest::controller (midi, at, cc, 20);

    TwinOutcome out;
    juce::AudioBuffer<float> a (2, sc.blockSize), b (2, sc.blockSize);
    juce::MidiBuffer blockMidi;
    auto step = sc.steps.begin();
    for (int start = 0, k = 0; start < sc.samples; start += sc.blockSize, ++k)
    {
        const int n = std::min (sc.blockSize, sc.samples - start);
        std::vector<const Step*> due;
        for (; step != sc.steps.end() && step->first < start + n; ++step)
            due.push_back (&step->second);
        for (const auto* s : due)
            if (s->transport)
                s->transport (timeline);

        blockMidi.clear();
        for (const auto meta : midi)
            if (meta.samplePosition >= start && meta.samplePosition < start + n)
                blockMidi.addEvent (meta.data, meta.numBytes, meta.samplePosition - start);

        for (const auto* s : due)
            if (s->act)
                s->act (sleeper);
        sleeper.playHead = timeline;
        a.setSize (2, n, false, false, true);
        voiceOn.setSize (2, n, false, false, true);
        auto midiOn = blockMidi;
        const uint64_t sleptBefore = NolvEngineAccess::sleptBlocks (engineOn);
        sleeper.p().processBlock (a, midiOn);
        const bool slept = NolvEngineAccess::sleptBlocks (engineOn) != sleptBefore;
        out.sleptAt.push_back (slept);

        if (slept)
        {
            EXPECT_TRUE (due.empty() || std::all_of (due.begin(), due.end(), [] (auto* s) { return ! s->act; }))
                << "a block with a change slept (block " << k << ")";
        }
        else
        {
            for (const auto* s : due)
                if (s->act)
                    s->act (awake);
            awake.playHead = timeline;
            b.setSize (2, n, false, false, true);
            voiceOff.setSize (2, n, false, false, true);
            auto midiOff = blockMidi;
            awake.p().processBlock (b, midiOff);
            ++out.blocksRun;
            const bool same = std::memcmp (voiceOn.getReadPointer (0), voiceOff.getReadPointer (0), sizeof (float) * (size_t) n) == 0
                           && std::memcmp (voiceOn.getReadPointer (1), voiceOff.getReadPointer (1), sizeof (float) * (size_t) n) == 0;
            if (! same && out.firstDifference < 0)
                out.firstDifference = k;
        }
        timeline.advance (n, kRate);
    }
    out.slept = NolvEngineAccess::sleptBlocks (engineOn);
    EXPECT_EQ (NolvEngineAccess::sleptBlocks (engineOff), 0u);
    return out;
}

// Short notes around idle spans of the given lengths (seconds), then a last note and a second.
Scenario aroundSpans (int preset, int blockSize, const std::vector<double>& spans)
{
    Scenario sc;
    sc.preset = preset;
    sc.blockSize = blockSize;
    const int notes[] = { 33, 45, 28, 40, 36, 31 };
    int at = 0;
    for (size_t k = 0; k <= spans.size(); ++k)
    {
        sc.notes.push_back ({ at, notes[k % 6] });
        at += samplesOf (0.15 + (k < spans.size() ? spans[k] : 1.0));
    }
    sc.samples = at;
    return sc;
}

// A slice of the factory presets at one block size, with the spans it plays.
struct PresetSlice
{
    int blockSize, first, end, step;
    std::vector<double> spans;
};

std::string sliceName (const ::testing::TestParamInfo<PresetSlice>& info)
{
    const auto& s = info.param;
    return "blocks" + std::to_string (s.blockSize) + "_presetsFrom" + std::to_string (s.first) + "Every"
         + std::to_string (s.step) + (s.spans.back() >= 60.0 ? "_withAMinute" : "");
}

void PrintTo (const PresetSlice& s, std::ostream* os)
{
    *os << "blocks of " << s.blockSize << ", presets " << s.first << " to " << s.end - 1 << " every " << s.step;
}

class SleepingPresets : public ::testing::TestWithParam<PresetSlice>
{
};

TEST_P (SleepingPresets, WakeAsIfTheSleptBlocksNeverCame)
{
    const auto slice = GetParam();
    uint64_t slept = 0;
    for (int preset = slice.first; preset < slice.end; preset += slice.step)
    {
        SCOPED_TRACE ("preset " + std::to_string (preset));
        const auto out = renderTwins (aroundSpans (preset, slice.blockSize, slice.spans));
        EXPECT_EQ (out.firstDifference, -1) << "first differs at block " << out.firstDifference;
        slept += out.slept;
    }
    EXPECT_GT (slept, 0u) << "nothing slept: the slice shows nothing";
}

std::vector<PresetSlice> slices()
{
    std::vector<PresetSlice> v;
    // Blocks of 64 and 512: every preset, spans up to a minute, in slices that run side by side.
    for (int blockSize : { 64, 512 })
        for (int first = 0; first < 4; ++first)
            v.push_back ({ blockSize, first, 106, 4, { 0.1, 1.0, 10.0, 60.0 } });
    // Blocks of one sample cost a call each: every preset without the minute, every tenth with it.
    for (int first = 0; first < 8; ++first)
        v.push_back ({ 1, first, 106, 8, { 0.1, 1.0, 10.0 } });
    v.push_back ({ 1, 5, 106, 10, { 0.1, 1.0, 10.0, 60.0 } });
    return v;
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, SleepingPresets, ::testing::ValuesIn (slices()), sliceName);
} // namespace

// What may reach the voice during an idle span, each at 1, 64 and 512 samples through presets
// that keep time in several ways (INIT, unison drift, glide, a sample-and-hold LFO, the halo):
// the voice either wakes for it, or sleeps on where it reads nothing of it, and either way plays
// the next note as the twin that never slept.
class SleepingVoice : public ::testing::TestWithParam<int>
{
};

TEST_P (SleepingVoice, WakesForWhatReachesItAndPlaysOnAsIfTheSpanWereShort)
{
    const int blockSize = GetParam();
    struct Case
    {
        const char* name;
        std::function<void (Host&)> setup;
        Step during;
        int controller;     // a controller sent during the span instead; -1 none
        bool wakes;         // the voice wakes at the block it arrives in
    };
    const auto set = [] (const char* id, float v) { return [id, v] (Host& h) { h.set (id, v); }; };
    const Case cases[] = {
        { "a parameter the voice reads", {}, { set ("cutoff", 300.0f), {} }, -1, true },
        { "an effect's parameter (the block record)", {}, { set ("delayMix", 0.4f), {} }, -1, true },
        { "a program change", {}, { [] (Host& h) { h.p().setCurrentProgram (12); }, {} }, -1, true },
        { "a state restore", {}, { [] (Host& h)
          {
              Host other;
              other.p().setCurrentProgram (h.p().getCurrentProgram() == 64 ? 65 : 64);
              juce::MemoryBlock state;
              other.p().getStateInformation (state);
              h.p().setStateInformation (state.getData(), (int) state.getSize());
          }, {} }, -1, true },
        { "a learned controller", [] (Host& h) { h.p().midiLearn().deserialiseMidiLearn ("cutoff:74"); }, {}, 74, true },
        { "an unlearned controller", {}, {}, 75, true },
        { "the clip, started by the transport", set ("clipOn", 1.0f),
          { {}, [] (nolvtest::FakePlayHead& t) { t.playing = true; } }, -1, true },
        { "the transport started, clip off and LFO free", {},
          { {}, [] (nolvtest::FakePlayHead& t) { t.playing = true; } }, -1, false },
        { "the transport started, LFO in beat mode", set ("lfoSync", 1.0f),
          { {}, [] (nolvtest::FakePlayHead& t) { t.playing = true; } }, -1, true },
        { "a tempo change", {}, { {}, [] (nolvtest::FakePlayHead& t) { t.bpm = 93.0; } }, -1, true },
    };
    const int presets[] = { 0, 12, 25, 64, 73, 101 };
    for (const auto& c : cases)
        for (int preset : presets)
        {
            SCOPED_TRACE (std::string (c.name) + ", preset " + std::to_string (preset));
            // These presets fall asleep within 2.5 s of a note (Ritual Ash, the slowest of the
            // bank, within 15 s).
            auto sc = aroundSpans (preset, blockSize, { 4.0 });
            sc.setup = c.setup;
            const int during = samplesOf (0.15 + 3.5);
            if (c.controller >= 0)
                sc.controllers.push_back ({ during, c.controller });
            else
                sc.steps[during] = c.during;
            const auto out = renderTwins (sc);
            EXPECT_EQ (out.firstDifference, -1) << "first differs at block " << out.firstDifference;
            const size_t duringBlock = (size_t) (during / blockSize);
            ASSERT_LT (duringBlock, out.sleptAt.size());
            EXPECT_TRUE (out.sleptAt[duringBlock - 1]) << "asleep before it arrives: else the case shows nothing";
            EXPECT_EQ (out.sleptAt[duringBlock], ! c.wakes);
        }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, SleepingVoice, ::testing::Values (1, 64, 512));

// An LFO in beat mode follows a playing host's position: the voice does not sleep while it does,
// and sounds in step with the host throughout (the same as never sleeping, block for block).
TEST (SleepingVoiceLfo, StaysAwakeWhileItFollowsAPlayingHost)
{
    for (int blockSize : { 64, 512 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        auto sc = aroundSpans (0, blockSize, { 3.0 });
        sc.setup = [] (Host& h)
        {
            h.set ("lfoSync", 1.0f);
            h.set ("lfoDepth", 0.8f);
            h.set ("lfoDest", 2.0f);
        };
        sc.steps[0] = { {}, [] (nolvtest::FakePlayHead& t) { t.playing = true; } };
        const auto out = renderTwins (sc);
        EXPECT_EQ (out.firstDifference, -1);
        EXPECT_EQ (out.slept, 0u);
    }
}
