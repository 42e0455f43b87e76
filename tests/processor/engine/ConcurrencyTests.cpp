// Two threads at once, as in a running host: the render thread plays blocks while the editor's
// thread reads what the render thread publishes, queues keyboard notes and arms MIDI learn. The
// checks here are coarse; the point is to run these paths together under ThreadSanitizer
// (./test.sh --tsan), which reports any access that is not properly shared.
#include "tests/TestSupport.h"
#include "tests/EngineAccess.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using nolvtest::Host;

int learnableIndex (nolvprocessor::NolvBassSynthAudioProcessor& p, const juce::String& id) { return p.midiLearn().learnIndexOf (id); }

bool blockIsFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

// Everything the editor's displays read from the render thread, read once; false on a value no
// display could show.
bool readEverythingShown (nolvprocessor::NolvBassSynthAudioProcessor& p)
{
    bool ok = true;
    auto finite = [&] (float v) { ok = ok && std::isfinite (v); };

    finite (p.shared().ampEnvLevelShown.load (std::memory_order_relaxed));
    finite (p.shared().filterEnvLevelShown.load (std::memory_order_relaxed));
    finite (p.shared().haloLevelShown.load (std::memory_order_relaxed));
    finite (p.shared().haloFreqShown.load (std::memory_order_relaxed));
    finite (p.shared().modWheelShown.load (std::memory_order_relaxed));
    const int ampStage = p.shared().ampEnvStageShown.load (std::memory_order_relaxed);
    const int filterStage = p.shared().filterEnvStageShown.load (std::memory_order_relaxed);
    ok = ok && ampStage >= 0 && ampStage <= 4 && filterStage >= 0 && filterStage <= 4;

    for (const auto& unit : p.shared().fxMeters)
        for (const auto& v : unit)
            finite (v.load (std::memory_order_relaxed));
    for (const auto& band : p.shared().eqBands)
        for (float c : band.load())
            finite (c);

    const int write = p.shared().scopeWrite.load (std::memory_order_relaxed);
    ok = ok && write >= 0 && write < (int) p.shared().scopeRing.size();
    for (const auto& s : p.shared().scopeRing)
        finite (s.load (std::memory_order_relaxed));

    uint64_t keys = 0;
    for (const auto& word : p.shared().midiKeyBits)
        keys |= word.load (std::memory_order_relaxed);
    (void) keys;

    for (int cc = 0; cc < 128; ++cc)
    {
        const int index = p.midiLearn().boundTo (cc);
        ok = ok && index >= -1 && index < p.midiLearn().numLearnable();
    }
    return ok;
}
} // namespace

//==============================================================================
// The render thread plays notes, learned controllers and a pitch wheel; the editor reads every
// published value, rewrites the learn table, then arms learning for "drive", which the next
// unbound controller on the render thread takes.
TEST (Concurrency, EditorReadsMetersAndLearnsWhileTheRenderThreadPlays)
{
    Host h (48000.0, 256);
    auto& p = h.p();
    h.set ("haloAmount", 60.0f);
    h.set ("delayMix", 30.0f);
    h.set ("chorusMix", 30.0f);
    h.set ("eqOn0", 1.0f);
    p.midiLearn().deserialiseMidiLearn ("cutoff:74,resonance:71");
    const int driveIndex = learnableIndex (p, "drive");
    ASSERT_GE (driveIndex, 0);

    std::atomic<bool> stop { false };
    std::atomic<bool> onlyController20 { false };   // while learning: the armed slot takes the first controller
    std::atomic<int> blocks { 0 };
    std::atomic<bool> renderFinite { true };
    std::thread render ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; ! stop.load() && b < 20000; ++b)
        {
            midi.clear();
            if (b % 8 == 0)
                nolvtest::noteOn (midi, 3, 36 + (b / 8) % 12, 100);
            if (b % 8 == 6)
                nolvtest::noteOff (midi, 100, 36 + (b / 8) % 12);
            if (! onlyController20.load())
            {
                nolvtest::controller (midi, 10, 74, (b * 5) % 128);
                nolvtest::controller (midi, 20, 71, (b * 3) % 128);
            }
            nolvtest::controller (midi, 30, 20, 64 + (b % 64));
            nolvtest::pitchWheel (midi, 40, (b * 97) % 16384);
            buffer.clear();
            p.processBlock (buffer, midi);
            if (! blockIsFinite (buffer))
                renderFinite = false;
            ++blocks;
        }
    });

    bool shownOk = true;
    // Phase 1: reading while the learn table is rewritten from this thread.
    while (blocks.load() < 150)
    {
        shownOk = shownOk && readEverythingShown (p);
        p.midiLearn().deserialiseMidiLearn (p.midiLearn().serialiseMidiLearn());
        std::this_thread::yield();
    }
    // Phase 2: arm learning once the render thread sends only controller 20; the next such
    // message binds it to "drive" and is not applied itself.
    p.midiLearn().deserialiseMidiLearn ("cutoff:74,resonance:71");
    onlyController20 = true;
    const int quietFrom = blocks.load();
    while (blocks.load() < quietFrom + 2)
        shownOk = shownOk && readEverythingShown (p);
    p.midiLearn().arm (driveIndex);
    const auto armedAt = juce::Time::getMillisecondCounter();
    while (p.midiLearn().boundTo (20) != driveIndex && juce::Time::getMillisecondCounter() - armedAt < 20000)
    {
        shownOk = shownOk && readEverythingShown (p);
        (void) p.midiLearn().serialiseMidiLearn();
        std::this_thread::yield();
    }
    const int boundAt = blocks.load();
    while (blocks.load() < boundAt + 20)
        shownOk = shownOk && readEverythingShown (p);

    stop = true;
    render.join();

    EXPECT_TRUE (shownOk);
    EXPECT_TRUE (renderFinite.load());
    EXPECT_EQ (p.midiLearn().boundTo (20), driveIndex);
    EXPECT_EQ (p.midiLearn().armedIndex(), -1);
    EXPECT_EQ (p.midiLearn().serialiseMidiLearn(), "drive:20,resonance:71,cutoff:74");
    // The bound controller moves "drive" on later blocks (it sends 64..127).
    EXPECT_GE (p.apvts().getParameter ("drive")->getValue(), 64.0f / 127.0f - 1.0e-4f);
}

//==============================================================================
// Keyboard notes queued from this thread while the render thread drains them: the queue refuses
// when full and never loses an event it took, so after the last note-off nothing is held.
TEST (Concurrency, UiNotesFromTheEditorReachTheRenderThread)
{
    Host h (48000.0, 128);
    auto& p = h.p();

    std::atomic<bool> producerDone { false };
    std::atomic<bool> renderFinite { true };
    std::thread render ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        int quietBlocks = 0;
        // Runs until the producer is done and the queue stayed empty for a few blocks.
        for (int b = 0; b < 200000 && quietBlocks < 4; ++b)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            if (! blockIsFinite (buffer))
                renderFinite = false;
            if (producerDone.load() && p.shared().uiNoteFifo.numReady() == 0)
                ++quietBlocks;
            std::this_thread::yield();
        }
    });

    int refused = 0;
    for (int k = 0; k < 600; ++k)
    {
        const int note = 30 + k % 40;
        while (! p.pushUiNote (note, 100, true, false))
        {
            ++refused;
            std::this_thread::yield();
        }
        while (! p.pushUiNote (note, 0, false, false))
        {
            ++refused;
            std::this_thread::yield();
        }
        if (k % 50 == 0)
        {
            EXPECT_FALSE (p.pushUiNote (128, 100, true, false));   // outside the MIDI range
        }
    }
    producerDone = true;
    render.join();

    EXPECT_TRUE (renderFinite.load());
    EXPECT_EQ (p.shared().uiNoteFifo.numReady(), 0);
    EXPECT_TRUE (nolvtest::voiceProbeOf (p).heldNotes().empty());
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
    (void) refused;
}

//==============================================================================
// A host builds the processor on its own thread while the framework's message thread runs
// timers, the parameter state's 10 Hz flush among them (the plug-in wrappers on Linux keep such
// a thread). The flush walks the parameter table the constructor is filling: construction must
// be ordered against it, as teardown is.
TEST (Concurrency, AProcessorBuiltOnAHostThreadWhileTheMessageThreadRunsTimers)
{
    std::atomic<bool> done { false };
    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> built;
    std::thread host ([&]
    {
        built = std::make_unique<nolvprocessor::NolvBassSynthAudioProcessor>();
        done = true;
    });

    // The message loop runs meanwhile, untouched by the host thread's progress: the flush timer
    // ticks several times.
    auto* mm = juce::MessageManager::getInstance();
    mm->runDispatchLoopUntil (500);
    for (int i = 0; i < 3000 && ! done.load(); ++i)
        mm->runDispatchLoopUntil (10);
    host.join();

    ASSERT_NE (built, nullptr);
    EXPECT_EQ ((int) built->getParameters().size(), (int) nolvparams::kNumParameters);
    built.reset();
}
