// Clip playback through the whole processor, driven like a host with a fake play head at 120 BPM
// and 48 kHz: one tick is 250 samples, a sixteenth 6000, a quarter note 24000.
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "tests/EngineAccess.h"
#include "tests/ClipDocumentProbe.h"
#include "tests/StageProbes.h"

#include <cmath>
#include <optional>

using nolvclip::Clip;
using nolvclip::Note;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSamplesPerTick = 250;
constexpr double kSamplesPerQuarter = 24000.0;
constexpr double kSamplesPer16th = 6000.0;

struct FakePlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

Note note (int start, int length, int pitch, int flags = 0)
{
    Note n;
    n.start = (int16_t) start;
    n.length = (int16_t) length;
    n.pitch = (uint8_t) pitch;
    n.flags = (uint8_t) flags;
    return n;
}

// A clip note's gate in samples: 95 % of its length, less 0.13 of a sixteenth.
double gateLength (int lengthTicks)
{
    return (lengthTicks / 24.0 * 0.95 - 0.13) * kSamplesPer16th;
}

// Samples from a clip note's start to the sample at which its gate releases the voice.
long long gateSamples (int lengthTicks)
{
    return (long long) std::ceil (gateLength (lengthTicks)) - 1;
}

class ClipPlayback : public ::testing::Test
{
protected:
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    FakePlayHead head;
    juce::AudioBuffer<float> buffer { 2, 8192 };
    long long samplePos = 0;     // samples rendered so far
    double ppqAtZero = 0.0;      // host position at samplePos 0, while the host plays
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0;
    int numerator = 4, denominator = 4;

    void SetUp() override
    {
        proc.setPlayHead (&head);
        proc.prepareToPlay (kRate, 8192);
        setParam ("clipOn", 1.0f);
    }

    void setParam (const char* id, float plain)
    {
        auto* p = proc.apvts().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void load (std::initializer_list<Note> notes, int bars = 1)
    {
        Clip c;
        c.bars = bars;
        for (const auto& n : notes)
            c.notes[(size_t) c.count++] = n;
        proc.clipDocument().setClip (c);
    }

    double ppqNow() const { return ppqAtZero + (double) samplePos / kSamplesPerQuarter; }

    // Renders one block; the host reports where this block starts.
    void render (int n, const juce::MidiBuffer& midi = {})
    {
        head.info = {};
        head.info.setBpm (120.0);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        head.info.setIsPlaying (playing);
        if (playing)
        {
            const double ppq = ppqNow(), bar = numerator * 4.0 / denominator;
            head.info.setPpqPosition (ppq);
            head.info.setPpqPositionOfLastBarStart (std::floor (ppq / bar + 1.0e-9) * bar);
        }
        if (looping)
        {
            head.info.setIsLooping (true);
            head.info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
        }
        buffer.setSize (2, n, false, false, true);
        juce::MidiBuffer copy (midi);
        proc.processBlock (buffer, copy);
        samplePos += n;
    }

    void renderTo (long long sample)
    {
        while (samplePos < sample)
            render ((int) std::min<long long> (8192, sample - samplePos));
    }

    // Moves the host to a new position from the next block on.
    void locate (double ppq) { ppqAtZero = ppq - (double) samplePos / kSamplesPerQuarter; }

    static juce::MidiBuffer keys (std::initializer_list<std::tuple<int, int, bool>> events)
    {
        juce::MidiBuffer m;
        for (const auto& [offset, key, on] : events)
            m.addEvent (on ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, key),
                        offset);
        return m;
    }
};

TEST_F (ClipPlayback, EveryNoteStartsOnItsTickAndEndsOnItsGate)
{
    const std::initializer_list<Note> notes = { note (0, 24, 40), note (30, 12, 45), note (96, 48, 50),
                                                note (200, 6, 52), note (383, 1, 55) };

    for (const bool host : { true, false })
    {
        SCOPED_TRACE (host ? "following the host" : "preview");
        SetUp();
        samplePos = 0;
        ppqAtZero = 0.0;
        load (notes);
        playing = host;
        if (! host)
        {
            proc.shared().clipPreview = true;
            proc.shared().clipPreviewRestart = true;
        }

        for (const auto& n : notes)
        {
            const long long start = (long long) n.start * kSamplesPerTick;
            renderTo (start);
            EXPECT_NE (nolvtest::voiceProbeOf (proc).voiceNote(), n.pitch) << "note at tick " << n.start << " came early";
            EXPECT_FALSE (nolvtest::voiceOf (proc).gateOpen()) << "previous note still held at tick " << n.start;

            render (1);
            EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), n.pitch) << "tick " << n.start;
            EXPECT_TRUE (nolvtest::voiceOf (proc).gateOpen()) << "tick " << n.start;
            EXPECT_EQ (proc.shared().clipTick.load(), n.start);

            // Released exactly where the gate runs out, also for a note too short for any gate.
            const long long release = start + std::max (1LL, gateSamples (n.length));
            renderTo (release);
            EXPECT_TRUE (nolvtest::voiceOf (proc).gateOpen()) << "released early at tick " << n.start;
            render (1);
            EXPECT_FALSE (nolvtest::voiceOf (proc).gateOpen()) << "not released at tick " << n.start;
        }
        EXPECT_EQ (proc.shared().clipPlayState.load(), host ? 2 : 1);
    }
}

TEST_F (ClipPlayback, AHostLoopWrapsInsideTheBlockAsAJump)
{
    // Start on a long note at ppq 1.5625; the loop 1..2 ends 10500 samples later.
    playing = true;
    looping = true;
    loopStart = 1.0;
    loopEnd = 2.0;
    ppqAtZero = 1.5625;

    // With a note at the loop start, the wrap releases the long note and plays that one.
    load ({ note (96, 24, 45), note (150, 100, 50) });
    render (8192);
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 50);
    render (3000);   // the wrap falls at sample 2308 of this block
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 45);
    EXPECT_TRUE (nolvtest::voiceOf (proc).gateOpen());
    EXPECT_NEAR (ClipPlayerProbe { nolvtest::clipPlayerOf (proc) }.gateCountdown(), gateLength (24) - (3000 - 2308), 1.0e-6);

    // Without one, the wrap only releases the note that gated across it.
    SetUp();
    samplePos = 0;
    load ({ note (150, 100, 50) });
    render (8192);
    EXPECT_TRUE (nolvtest::voiceOf (proc).gateOpen());
    render (3000);
    EXPECT_FALSE (nolvtest::voiceOf (proc).gateOpen());
    EXPECT_EQ (ClipPlayerProbe { nolvtest::clipPlayerOf (proc) }.gateCountdown(), 0.0);
    EXPECT_EQ (proc.shared().clipTick.load(), 98);   // the loop start, moved on by 691 samples
}

TEST_F (ClipPlayback, APositionJumpCatchesUpOnlyAFreshNote)
{
    load ({ note (0, 24, 40), note (200, 60, 45), note (288, 24, 50) });
    playing = true;
    render (512);
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 40);

    // Relocating onto a note start plays it at once.
    locate (3.0);
    render (512);
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 50);
    EXPECT_TRUE (nolvtest::voiceOf (proc).gateOpen());

    // Relocating into a note that started long ago releases and stays silent.
    locate (2.2);
    render (512);
    EXPECT_FALSE (nolvtest::voiceOf (proc).gateOpen());
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 50);
    EXPECT_EQ (proc.shared().clipTick.load(), 211 + 2);   // the playhead moves on with the block

    // A one-bar clip under 3/4 starts again after three quarter notes.
    numerator = 3;
    locate (2.99);
    render (480);   // to ppq 3.01: the new bar
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 40);
}

TEST_F (ClipPlayback, AHostBarShorterThanTheClipsEndsItWhateverTheRounding)
{
    // A bar of 3/4 ends where the clip's sixteenth 12 would start, 7/8 where 14 would, 15/16 (an
    // LV2 host's 7.5 eighths) where 15 would: those sixteenths are not in the host's bar, and the
    // next bar starts with the clip's first. A host whose position runs a rounding error behind
    // (1e-12 quarters here) puts the sample at the bar's end a hair short of it; that sample must
    // not start the cut sixteenth, which would then sound for its whole gate.
    struct Metre { int numerator, denominator, cutStep; };
    for (const auto& m : { Metre { 3, 4, 12 }, Metre { 7, 8, 14 }, Metre { 15, 16, 15 } })
    {
        for (const double hostError : { -1.0e-12, 0.0, 1.0e-12 })
        {
            SCOPED_TRACE (std::to_string (m.numerator) + "/" + std::to_string (m.denominator) + ", host "
                          + std::to_string (hostError * 1.0e12) + "e-12 quarters off");
            SetUp();
            samplePos = 0;
            numerator = m.numerator;
            denominator = m.denominator;
            load ({ note (m.cutStep * 24, 24, 50) });
            playing = true;
            ppqAtZero = hostError;
            const auto barEnd = (long long) std::llround (m.numerator * 4.0 / m.denominator * kSamplesPerQuarter);
            renderTo (barEnd);
            render (200);
            EXPECT_NE (nolvtest::voiceProbeOf (proc).voiceNote(), 50) << "the cut sixteenth played";
            EXPECT_FALSE (nolvtest::voiceOf (proc).gateOpen());
            EXPECT_EQ (proc.shared().clipTick.load(), 0) << "the next bar's first tick";
        }
    }
}

TEST_F (ClipPlayback, AHeldKeyStartsAndTransposesARun)
{
    proc.shared().clipTrigger = 1;
    load ({ note (0, 24, 40), note (30, 12, 45), note (96, 24, 50) });

    // Key 45 is a twelve-semitone transposition; the run starts at the key's sample.
    render (512, keys ({ { 100, 45, true } }));
    EXPECT_TRUE (ClipPlayerProbe { nolvtest::clipPlayerOf (proc) }.runActive());
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 52);
    EXPECT_TRUE (nolvtest::voiceOf (proc).gateOpen());
    EXPECT_NEAR (ClipPlayerProbe { nolvtest::clipPlayerOf (proc) }.gateCountdown(), gateLength (24) - (512 - 100), 1.0e-6);

    render (512);
    EXPECT_EQ (proc.shared().clipPlayState.load(), 3);
    EXPECT_EQ (proc.shared().clipTranspose.load(), 12);

    // A second key changes the transposition of the notes that follow, without a restart.
    render (512, keys ({ { 0, 47, true } }));
    const long long secondNote = 100 + 30 * kSamplesPerTick;
    renderTo (secondNote);
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 52);
    render (1);
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 45 + 14);
    EXPECT_EQ (proc.shared().clipTick.load(), 30);

    // Letting go of every key ends the run inside the block.
    render (512, keys ({ { 10, 45, false }, { 20, 47, false } }));
    EXPECT_FALSE (ClipPlayerProbe { nolvtest::clipPlayerOf (proc) }.runActive());
    EXPECT_FALSE (nolvtest::voiceOf (proc).gateOpen());
    EXPECT_EQ (proc.shared().clipTick.load(), -1);
    render (512);
    EXPECT_EQ (proc.shared().clipPlayState.load(), 0);

    // The next key starts from the first step again, with its own transposition.
    render (512, keys ({ { 0, 33, true } }));
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 40);
    EXPECT_EQ (proc.shared().clipTick.load(), 2);   // 511 samples into the first sixteenth
}

TEST_F (ClipPlayback, AccentRaisesTheNoteAndASlideGlidesWithoutARestart)
{
    load ({ note (0, 24, 40, nolvclip::kFlagAccent | nolvclip::kFlagSlide), note (24, 24, 45), note (48, 24, 47) });
    proc.shared().clipPreview = true;
    proc.shared().clipPreviewRestart = true;

    render (1);
    const float plainGain = (1.0f + proc.apvts().getRawParameterValue ("velAmt")->load() * (0.9f - 1.0f)) * 0.85f;
    EXPECT_NEAR (nolvtest::voiceProbeOf (proc).velocityGain(), plainGain * 1.4125f, 1.0e-5f);
    EXPECT_TRUE (nolvtest::voiceProbeOf (proc).accentActive());

    // The slide note is held until the next one, which glides in and keeps the accent state.
    renderTo (24 * kSamplesPerTick);
    EXPECT_TRUE (nolvtest::voiceOf (proc).gateOpen());
    render (1);
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 45);
    EXPECT_TRUE (nolvtest::voiceProbeOf (proc).accentActive());
    EXPECT_NEAR (nolvtest::voiceProbeOf (proc).glideLength(), 0.06 * kRate, 1.0e-6);
    EXPECT_NEAR (nolvtest::voiceProbeOf (proc).glideTarget(), 440.0f * std::pow (2.0f, (45 - 69) / 12.0f), 1.0e-3f);

    // The note after it is struck normally.
    renderTo (48 * kSamplesPerTick + 1);
    EXPECT_EQ (nolvtest::voiceProbeOf (proc).voiceNote(), 47);
    EXPECT_FALSE (nolvtest::voiceProbeOf (proc).accentActive());
}

TEST_F (ClipPlayback, StoppingThePreviewReleasesTheVoice)
{
    load ({ note (0, 200, 40) });
    proc.shared().clipPreview = true;
    proc.shared().clipPreviewRestart = true;
    render (512);
    EXPECT_TRUE (nolvtest::voiceOf (proc).gateOpen());
    EXPECT_EQ (proc.shared().clipPlayState.load(), 1);

    proc.shared().clipPreview = false;
    render (512);
    EXPECT_FALSE (nolvtest::voiceOf (proc).gateOpen());
    EXPECT_EQ (proc.shared().clipPlayState.load(), 0);
    EXPECT_EQ (proc.shared().clipTick.load(), -1);
}
} // namespace
