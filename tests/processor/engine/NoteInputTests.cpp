// Note input: host MIDI dispatch, held notes and pedal, controllers, the on-screen note queue and
// MIDI learn, driven through processBlock as a host would.
#include <thread>

#include "tests/TestSupport.h"
#include "tests/EngineAccess.h"
#include "tests/MidiLearnProbe.h"
#include "tests/StageProbes.h"

using nolvtest::Host;

namespace
{
// The index uses the same numbering as arm, boundTo and armedIndex, so the tests compare those
// results with it directly.
int learnIndexOf (nolvprocessor::NolvBassSynthAudioProcessor& p, const juce::String& id) { return p.midiLearn().learnIndexOf (id); }

// Key n is bit n % 64 of word n / 64: key 5 is bit 5 of word 0, key 100 is bit 36 of word 1, and
// key 127 is bit 63 of word 1. Tests therefore have to pick the word before they shift.
uint64_t keyBits (nolvprocessor::NolvBassSynthAudioProcessor& p, int word) { return p.shared().midiKeyBits[(size_t) word].load(); }

// Renders one block with the given events at its start.
// A block with these events, then what the message thread's poll does between blocks: a learned
// controller's value reaches the parameter state.
void play (Host& h, const std::function<void (juce::MidiBuffer&)>& events, int samples = 64)
{
    juce::MidiBuffer m;
    events (m);
    h.render (samples, m);
    // The parameter state takes a learned controller's value at this call, not during the render.
    // Without it, a test that reads h.get after play would still see the value from before the
    // controller moved.
    h.p().midiLearn().publishLearnedValues();
}
} // namespace

//==============================================================================
// Host MIDI.

TEST (MidiDispatch, NoteNumbersAbove127AreDropped)
{
    Host h;
    h.quiet();
    auto& p = h.p();
    play (h, [] (juce::MidiBuffer& m)
    {
        // The events are given as raw bytes because a MIDI data byte normally stops at 127. They
        // cover a note-on on the first and the last channel, a plain note-off, and the velocity 0
        // form of a note-off, with 128 as the lowest number out of range.
        nolvtest::rawEvent (m, 0, { 0x90, 200, 100 });
        nolvtest::rawEvent (m, 1, { 0x9f, 255, 1 });
        nolvtest::rawEvent (m, 2, { 0x80, 130, 0 });
        nolvtest::rawEvent (m, 3, { 0x90, 128, 0 });
    });
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), -1);
    EXPECT_TRUE (nolvtest::voiceProbeOf (p).heldNotes().empty());
    // Empty masks also rule out a number being cut down to seven bits: 200 would then light key 72
    // in word 1, and 255 would light key 127.
    EXPECT_EQ (keyBits (p, 0), 0u);
    EXPECT_EQ (keyBits (p, 1), 0u);
    EXPECT_LT (nolvtest::peak (h.left, 0, h.size()), 1e-6);

    // Ordinary notes still play afterwards.
    play (h, [] (juce::MidiBuffer& m) { nolvtest::noteOn (m, 0, 127, 100); });
    EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 127);
    EXPECT_EQ (keyBits (p, 1), uint64_t { 1 } << 63);
}

// Channels are merged into one keyboard. Key 100 goes down on channel 16 and comes up through
// status 0x95, which is channel 6, yet both the mask and the voice treat it as the same key. The
// two notes are chosen to land in different mask words.
TEST (MidiDispatch, KeyMasksFollowHeldKeysOnEveryChannel)
{
    Host h;
    auto& p = h.p();
    play (h, [] (juce::MidiBuffer& m)
    {
        nolvtest::noteOn (m, 0, 5, 100, 1);
        nolvtest::noteOn (m, 1, 100, 100, 16);
    });
    EXPECT_EQ (keyBits (p, 0), uint64_t { 1 } << 5);
    EXPECT_EQ (keyBits (p, 1), uint64_t { 1 } << (100 - 64));
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 100);

    // A note-on with velocity 0 is a note-off.
    play (h, [] (juce::MidiBuffer& m) { nolvtest::rawEvent (m, 0, { 0x95, 100, 0 }); });
    EXPECT_EQ (keyBits (p, 1), 0u);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 5);   // back to the key still held
    EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
}

// Follows the held list through presses and releases. After 33, 45 and 40 go down the newest
// sounds, and letting a sounding key go falls back to the most recently pressed key that is still
// down.
TEST (MidiDispatch, LastNotePriorityWithStoredVelocities)
{
    Host h;
    auto& p = h.p();
    play (h, [] (juce::MidiBuffer& m)
    {
        nolvtest::noteOn (m, 0, 33, 127);
        nolvtest::noteOn (m, 1, 45, 64);
        nolvtest::noteOn (m, 2, 40, 100);
    });
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 40);

    play (h, [] (juce::MidiBuffer& m) { nolvtest::noteOff (m, 0, 40); });
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 45);
    // The voice returns to 45 with the velocity 45 was struck with, 64, not the 100 of the note
    // just released. The velocity therefore has to be stored with the held note.
    EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).noteVelocity(), 64.0f / 127.0f);

    // Letting go of a held note that is not sounding changes nothing audible.
    play (h, [] (juce::MidiBuffer& m) { nolvtest::noteOff (m, 0, 33); });
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 45);
    EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
    ASSERT_EQ (nolvtest::voiceProbeOf (p).heldNotes().size(), 1);

    // Pressing a held note again moves it to the end with its new velocity.
    play (h, [] (juce::MidiBuffer& m)
    {
        nolvtest::noteOn (m, 0, 33, 20);
        nolvtest::noteOn (m, 1, 45, 90);
    });
    // Only 45 was held before this block. Pressing 33 gives 45, 33; pressing 45 again gives 33,
    // 45. A size of 2 and not 3 shows that the old entry is taken out, since a duplicate would
    // leave the note held after its release.
    ASSERT_EQ (nolvtest::voiceProbeOf (p).heldNotes().size(), 2);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).heldNotes().last().number, 45);
    EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).heldNotes().last().velocity, 90.0f / 127.0f);

    play (h, [] (juce::MidiBuffer& m) { nolvtest::noteOff (m, 0, 45); });
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 33);
    EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).noteVelocity(), 20.0f / 127.0f);
    play (h, [] (juce::MidiBuffer& m) { nolvtest::noteOff (m, 0, 33); });
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
    // Stage 4 is where the amp envelope stands once the last key is up. The controller 123 case
    // further down finds the same stage while sound is still ringing out, and the controller 120
    // case finds stage 0 with silence.
    EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 4);
}

TEST (MidiDispatch, SustainPedalHoldsTheVoiceUntilPedalUp)
{
    // Hold 48, pedal down, press and release 52, release 48, lift: released at pedal-up only.
    {
        Host h;
        auto& p = h.p();
        play (h, [] (juce::MidiBuffer& m)
        {
            nolvtest::noteOn (m, 0, 48);
            nolvtest::controller (m, 1, 64, 127);
            nolvtest::noteOn (m, 2, 52);
            nolvtest::noteOff (m, 3, 52);
            nolvtest::noteOff (m, 4, 48);
        });
        EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
        // By now no key is down, so the open gate rests on the pedal alone. The pending flag is
        // what tells the later pedal-up that it has a release to carry out.
        EXPECT_TRUE (nolvtest::voiceProbeOf (p).sustainReleasePending());
        play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 64, 0); });
        EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
        EXPECT_FALSE (nolvtest::voiceOf (p).sustainPedalDown());
    }
    // Hold 48, pedal down, play and release 52, lift: back to 48 at pedal-up.
    {
        Host h;
        auto& p = h.p();
        play (h, [] (juce::MidiBuffer& m)
        {
            nolvtest::noteOn (m, 0, 48);
            // 64 is the lowest value that counts as pedal down, and the 63 sent below is the
            // highest that counts as up, so this case pins the threshold from both sides.
            nolvtest::controller (m, 1, 64, 64);
            nolvtest::noteOn (m, 2, 52);
            nolvtest::noteOff (m, 3, 52);
        });
        // Key 52 is already up but still sounds: the pedal puts off the fallback to the held 48 as
        // well as the final release.
        EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 52);
        play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 64, 63); });
        EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 48);
        EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
    }
    // A note-on clears a pending sustain release.
    {
        Host h;
        auto& p = h.p();
        play (h, [] (juce::MidiBuffer& m)
        {
            nolvtest::noteOn (m, 0, 48);
            nolvtest::controller (m, 1, 64, 127);
            nolvtest::noteOff (m, 2, 48);
        });
        EXPECT_TRUE (nolvtest::voiceProbeOf (p).sustainReleasePending());
        play (h, [] (juce::MidiBuffer& m) { nolvtest::noteOn (m, 0, 50); });
        EXPECT_FALSE (nolvtest::voiceProbeOf (p).sustainReleasePending());
        // If the pending release outlived the note-on of 50, this pedal-up would close the gate on
        // a key that is still down.
        play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 64, 0); });
        EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen()) << "the new note is still held";
        EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 50);
    }
}

TEST (MidiDispatch, ResetAllControllersKeepsHeldNotesSounding)
{
    Host h;
    auto& p = h.p();
    play (h, [] (juce::MidiBuffer& m)
    {
        nolvtest::noteOn (m, 0, 40);
        nolvtest::pitchWheel (m, 1, 16383);
        nolvtest::controller (m, 2, 1, 127);
        nolvtest::controller (m, 3, 64, 127);
    });
    EXPECT_FLOAT_EQ (nolvtest::voiceOf (p).modWheelValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.shared().modWheelShown.load(), 1.0f);
    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 121, 0); });
    EXPECT_EQ (nolvtest::voiceOf (p).modWheelValue(), 0.0f);
    // The wheel was at 16383, its top, before the reset. The comparisons are exact because the
    // bend has to come back to 0 semitones and a ratio of 1, not to a value close to them.
    EXPECT_EQ (nolvtest::voiceProbeOf (p).bendSemitones(), 0.0f);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).bendRatio(), 1.0f);
    EXPECT_FALSE (nolvtest::voiceOf (p).sustainPedalDown());
    EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 40);

    // With a release pending under the pedal, 121 acts as pedal-up.
    play (h, [] (juce::MidiBuffer& m)
    {
        // Key 40 is still down from the first block. The pedal has to go down before the key comes
        // up; otherwise the note-off alone would close the gate and controller 121 would prove
        // nothing.
        nolvtest::controller (m, 0, 64, 127);
        nolvtest::noteOff (m, 1, 40);
        nolvtest::controller (m, 2, 121, 0);
    });
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
}

TEST (MidiDispatch, AllNotesOffReleasesAndAllSoundOffSilencesAtOnce)
{
    // One run for each controller, with the same notes and pedal. What differs is whether the
    // sound may ring out after it or must stop there.
    struct Case { int cc; bool silentAtOnce; };
    for (const auto c : { Case { 123, false }, Case { 120, true } })
    {
        Host h;
        h.quiet();
        // The release is longer than the 0.1 s rendered after the controller, so in the 123 case
        // the envelope is still in its release stage when the stages are read.
        h.set ("release", 0.3f);
        auto& p = h.p();
        juce::MidiBuffer m;
        nolvtest::noteOn (m, 0, 40);
        nolvtest::noteOn (m, 1, 45);
        // The pedal is down when controller 123 or 120 arrives. The closed gate below thus shows
        // that neither waits for pedal-up, and that both lift the pedal as well.
        nolvtest::controller (m, 2, 64, 127);
        const int at = h.samples (0.2);
        nolvtest::controller (m, at, c.cc, 0);
        h.render (at + h.samples (0.1), m);

        EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
        EXPECT_TRUE (nolvtest::voiceProbeOf (p).heldNotes().empty());
        EXPECT_FALSE (nolvtest::voiceOf (p).sustainPedalDown());
        EXPECT_EQ (keyBits (p, 0), 0u);
        // Measures from the sample after the controller's own position to the end, so the notes
        // that sounded before it do not count towards the peak.
        const double after = nolvtest::peak (h.left, (size_t) at + 1, h.size());
        if (c.silentAtOnce)
        {
            EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 0);
            EXPECT_LT (after, 1e-6) << "controller 120";
            EXPECT_NE (nolvtest::voiceProbeOf (p).filterEnv().currentStage(), 0) << "the filter envelope is left running";
        }
        else
        {
            EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 4);
            EXPECT_GT (after, 0.01) << "controller 123 releases along the release time";
        }
    }
}

//==============================================================================
// On-screen keyboard and audition queue.

TEST (UiNoteQueue, HoldsSixtyThreeEventsAndRefusesBadNotes)
{
    Host h;
    auto& p = h.p();
    EXPECT_FALSE (p.pushUiNote (-1, 100, true));
    EXPECT_FALSE (p.pushUiNote (128, 100, true));
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE (p.pushUiNote (40 + (i % 20), 100, (i % 2) == 0, false)) << i;
    // With 63 events waiting and nothing drained, the next push reports false. A caller that must
    // not lose an event has to look at the result and try again later.
    EXPECT_FALSE (p.pushUiNote (40, 100, true, false));

    h.render (h.blockSize);   // one drain empties the queue
    // Filling the queue with 63 events again after this shows that one drain gives back the full
    // capacity, not just a part of it.
    EXPECT_EQ (p.shared().uiNoteFifo.numReady(), 0);
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE (p.pushUiNote (40, 0, false, false)) << i;
}

// Audio held up for longer than 500 ms (a loaded machine, a sound server restarting): presses
// that waited that long are dropped, unless their key is still held on screen, which must sound
// when audio resumes or it would show lit and stay silent. Note-offs of any age act.
TEST (UiNoteQueue, AfterAStallOnlyKeysStillHeldSound)
{
    // ageMs is how long before the render the event is stamped. Fresh events use 100 and stale
    // ones 700 to 900, well away from the 500 ms limit, so a slow run does not move a case to the
    // other side.
    struct Event { int note; bool on; uint32_t ageMs; bool audition; };
    // A stale press counts as still held when no release of the same note comes after it in the
    // queue. With 40 on at 900 ms, off at 800 and on again at 700, the second press has no release
    // behind it, so 40 sounds. A stale audition has no key held on screen and is dropped.
    const struct
    {
        const char* what;
        std::vector<Event> queued;
        int sounding;   // the note the voice plays after one block, -1 for silence
    } cases[] = {
        { "a fresh press", { { 41, true, 100, false } }, 41 },
        { "a stale press whose key is still held", { { 40, true, 800, false } }, 40 },
        { "a stale press let go during the stall", { { 40, true, 800, false }, { 40, false, 700, false } }, -1 },
        { "pressed and let go, then held again", { { 40, true, 900, false }, { 40, false, 800, false }, { 40, true, 700, false } }, 40 },
        { "another key let go", { { 41, true, 900, false }, { 40, true, 800, false }, { 41, false, 700, false } }, 40 },
        { "a stale audition click", { { 45, true, 800, true } }, -1 },
        { "a stale held key, then a fresh audition", { { 40, true, 800, false }, { 45, true, 100, true } }, 45 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Host h;
        auto& p = h.p();
        // Read after the host is built, so that construction time does not add to the events' ages
        // and push the 100 ms press over the limit.
        const auto now = juce::Time::getMillisecondCounter();
        for (const auto& q : c.queued)
        {
            nolvprocessor::UiNoteEvent e;
            // The counter is unsigned and may be smaller than the age or wrap round. Unsigned
            // subtraction still leaves a difference of ageMs between now and the stamp.
            e.msCounter = now - q.ageMs;
            e.note = (int16_t) q.note;
            e.velocity = q.on ? 100 : 0;
            e.isOn = q.on ? 1 : 0;
            e.audition = q.audition ? 1 : 0;
            // Goes straight into the queue because pushUiNote takes no time stamp, and these cases
            // depend on a chosen one.
            ASSERT_TRUE (p.shared().uiNoteFifo.push (e));
        }
        h.render (h.blockSize);
        EXPECT_EQ (p.shared().uiNoteFifo.numReady(), 0) << "every waiting event is taken or dropped";

        auto voice = nolvtest::voiceProbeOf (p);
        if (c.sounding < 0)
        {
            EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
            continue;
        }
        EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
        EXPECT_EQ (voice.voiceNote(), c.sounding);

        // The held key's release ends it, however late it comes.
        nolvprocessor::UiNoteEvent off;
        // Ten times the stale limit, and older than the presses that have already acted. A release
        // dropped for its age would leave the note sounding with no key down to end it.
        off.msCounter = now - 5000;
        off.note = (int16_t) c.sounding;
        // The release carries the same audition flag as its press. In this table 45 occurs only as
        // an audition note.
        off.audition = c.sounding == 45 ? 1 : 0;
        ASSERT_TRUE (p.shared().uiNoteFifo.push (off));
        h.render (h.blockSize);
        // Looks for the note in the held list and not at the gate, because in the last case key 40
        // is still down beneath 45 and may keep the gate open.
        EXPECT_FALSE (nolvtest::voiceProbeOf (p).heldNotes().holds (c.sounding));
    }
}

TEST (UiNoteQueue, KeyboardNotesFollowTheKeyAndAreNeverAutoReleased)
{
    Host h;
    h.quiet();
    auto& p = h.p();
    p.keyboardState().noteOn (1, 60, 0.5f);   // 63.5 rounds to the even 64
    h.render (h.blockSize);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 60);
    EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).noteVelocity(), 64.0f / 127.0f);
    // A keyboard note is not recorded as the audition note, so the audition time limit has nothing
    // to end. The 2 s rendered next go past that 1.5 s limit.
    EXPECT_EQ (NolvEngineAccess::auditionNote (nolvtest::engine (p)), -1);
    EXPECT_EQ (keyBits (p, 0), 0u) << "keyboard notes do not touch the MIDI-input masks";

    h.renderSeconds (2.0);
    EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen()) << "a held key keeps sounding past the audition limit";

    p.keyboardState().noteOff (1, 60, 0.0f);
    h.render (h.blockSize);
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());

    // While the editor mirrors MIDI-input keys into the keyboard, nothing is queued.
    p.keyboardMirror().mirroring = true;
    // The keyboard state calls its listeners inside noteOn, so the mirroring flag has to be set
    // before the call. The queue is checked before another block is rendered, since a drain would
    // hide an event queued by mistake.
    p.keyboardState().noteOn (1, 62, 1.0f);
    EXPECT_EQ (p.shared().uiNoteFifo.numReady(), 0);
    p.keyboardMirror().mirroring = false;
    p.keyboardState().noteOff (1, 62, 0.0f);
}

TEST (UiNoteQueue, AnAuditionNoteEndsByItselfAfterOneAndAHalfSeconds)
{
    Host h;
    auto& p = h.p();
    ASSERT_TRUE (p.pushUiNote (45, 114, true));   // the clip editor's audition (default flag)
    // The note starts on the first sample, and 1.5 s at 48 kHz is 72000 samples. The gate is still
    // open after 71999 and closed after one more. The limit follows rendered samples, not the
    // clock, as this render does not run in real time.
    h.render (71999);
    EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
    EXPECT_EQ (NolvEngineAccess::auditionNote (nolvtest::engine (p)), 45);
    h.render (1);
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
    EXPECT_EQ (NolvEngineAccess::auditionNote (nolvtest::engine (p)), -1);
}

TEST (UiNoteQueue, EventsOfABlockActAtItsFirstSampleInOrder)
{
    Host h;
    h.quiet();
    auto& p = h.p();
    p.pushUiNote (45, 100, true, false);
    p.pushUiNote (45, 0, false, false);
    h.render (h.blockSize);
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());
    // The voice keeps the number of the note it last played, which shows that the press did act
    // before its release and the pair was not simply cancelled out.
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 45);

    p.pushUiNote (47, 100, true, false);
    p.pushUiNote (48, 100, true, false);
    // A block of one sample leaves no room to spread events out. Both presses have to act on that
    // sample, in queue order, which makes 48 the newest.
    h.render (1);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 48);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).heldNotes().size(), 2);
}

TEST (UiNoteQueue, EventsDrainedIntoAnEmptyBlockWaitForTheNextOne)
{
    Host h;
    auto& p = h.p();
    p.pushUiNote (45, 100, true, false);
    h.render (1);
    // Without a sounding note here, the closed gate checked at the end would pass even if the
    // note-off were lost.
    ASSERT_TRUE (nolvtest::voiceOf (p).gateOpen());
    p.pushUiNote (45, 0, false, false);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer none;
    // A block with no samples has no first sample for the note-off to act on. The event has to
    // last until the one-sample block that follows.
    p.processBlock (empty, none);
    h.render (1);
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen()) << "the note-off must not be lost in a zero-length block";
}

TEST (UiNoteQueue, NoteTriggeredClipTakesKeyboardNotesButNotAuditions)
{
    Host h;
    auto& p = h.p();
    h.set ("clipOn", 1.0f);
    p.shared().clipTrigger = 1;
    h.render (h.blockSize);

    // An audition note plays the voice directly, even in note-trigger mode.
    p.pushUiNote (50, 114, true);
    h.render (1);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).voiceNote(), 50);
    EXPECT_TRUE (nolvtest::voiceOf (p).gateOpen());
    // No trigger key means the audition went round the clip, although the clip is on and set to be
    // started by notes.
    EXPECT_EQ (ClipPlayerProbe { nolvtest::clipPlayerOf (p) }.triggerKeyCount(), 0);
    p.pushUiNote (50, 0, false);
    h.render (1);
    EXPECT_FALSE (nolvtest::voiceOf (p).gateOpen());

    p.pushUiNote (40, 100, true, false);   // keyboard: drives the clip
    h.render (1);
    ASSERT_EQ (ClipPlayerProbe { nolvtest::clipPlayerOf (p) }.triggerKeyCount(), 1);
    EXPECT_EQ (ClipPlayerProbe { nolvtest::clipPlayerOf (p) }.triggerKey (0), 40);
    // The clip is shifted by the key's distance from 33, so key 40 gives 7 and key 33 would give
    // 0.
    EXPECT_EQ (ClipPlayerProbe { nolvtest::clipPlayerOf (p) }.runTranspose(), 40 - 33);
    // The key belongs to the clip player here. If it were in the voice's held list too, the voice
    // would play it alongside the clip's own notes.
    EXPECT_FALSE (nolvtest::voiceProbeOf (p).heldNotes().holds (40));
}

TEST (UiNoteQueue, AuditionNotesAreRefusedWhileTheClipPlays)
{
    Host h;
    auto& p = h.p();
    h.set ("clipOn", 1.0f);
    p.shared().clipPreview = true;
    p.shared().clipPreviewRestart = true;
    h.render (h.blockSize);
    // Stops the test if the clip is not playing, since an audition would then be accepted and the
    // checks below would say nothing about refusal.
    ASSERT_EQ (p.shared().clipPlayState.load(), 1);

    p.pushUiNote (100, 114, true);
    h.render (h.blockSize);
    // Looks for note 100 itself and not at the gate, because the playing clip may hold the gate
    // open with its own notes.
    EXPECT_FALSE (nolvtest::voiceProbeOf (p).heldNotes().holds (100));
    EXPECT_EQ (NolvEngineAccess::auditionNote (nolvtest::engine (p)), -1);
}

//==============================================================================
// MIDI learn.

TEST (MidiLearn, LearnThenMoveALearnedController)
{
    Host h;
    auto& p = h.p();
    const int cutoff = learnIndexOf (p, "cutoff");
    ASSERT_GE (cutoff, 0);
    const float before = h.get ("cutoff");

    p.midiLearn().arm (cutoff);
    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 74, 100); });
    EXPECT_EQ (p.midiLearn().boundTo (74), cutoff);
    EXPECT_EQ (p.midiLearn().armedIndex(), -1);
    EXPECT_EQ (h.get ("cutoff"), before) << "the binding message is not applied";

    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 74, 127); });
    EXPECT_FLOAT_EQ (h.get ("cutoff"), 18000.0f);
    // Sent on channel 9, while the binding was made on the default channel: a learned controller
    // is matched by number, whatever its channel. The values 127 and 0 reach the two ends of the
    // cutoff range.
    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 74, 0, 9); });
    EXPECT_FLOAT_EQ (h.get ("cutoff"), 20.0f);

    // A second controller for the same parameter; then controller 74 re-pointed elsewhere.
    p.midiLearn().arm (cutoff);
    // This message makes the binding and is used up by it. Cutoff stays at 20, so the jump to
    // 18000 on the next message must come from controller 71.
    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 71, 5); });
    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 71, 127); });
    EXPECT_FLOAT_EQ (h.get ("cutoff"), 18000.0f);
    p.midiLearn().arm (learnIndexOf (p, "subOn"));
    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 74, 5); });
    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 74, 63); });
    EXPECT_EQ (h.get ("subOn"), 0.0f);
    play (h, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 74, 64); });
    EXPECT_EQ (h.get ("subOn"), 1.0f) << "a switch is on from 64 up";
    // Controller 74 now moves subOn, and cutoff no longer follows it. A controller drives one
    // parameter, while a parameter may be driven by several controllers.
    EXPECT_FLOAT_EQ (h.get ("cutoff"), 18000.0f);
    EXPECT_EQ (p.midiLearn().boundTo (71), cutoff);
}

// A learned controller is played by the render thread at once and told to the format wrappers
// (the processor's listeners) from there, through their lock-free slots; the parameter state and
// the editor (the parameter's own listeners, whose notification takes a lock per parameter, which
// the message thread holds while the VST3 wrapper calls into the host) hear it from the message
// thread. The sound is the same bit for bit however the message thread's publishing falls between
// blocks; a host's own value set before the publish wins over the controller's.
TEST (MidiLearn, ALearnedControllerPlaysAtOnceAndReachesTheHostFromTheMessageThread)
{
    // Listens in two places at once, on the processor as a format wrapper does and on the cutoff
    // parameter as the editor does, and sorts the calls by the thread they arrive on.
    struct Heard final : juce::AudioProcessorListener, juce::AudioProcessorParameter::Listener
    {
        struct Count
        {
            std::atomic<int> onRenderThread { 0 }, elsewhere { 0 };
            // Normalised values run from 0 to 1, so -1 means that no cutoff change has been heard
            // yet.
            std::atomic<float> lastCutoff { -1.0f };
        };
        Count wrapper, parameter;
        std::thread::id renderThread;
        int cutoffIndex = -1;
        void count (Count& c, int index, float v)
        {
            (std::this_thread::get_id() == renderThread ? c.onRenderThread : c.elsewhere)++;
            if (index == cutoffIndex)
                c.lastCutoff = v;
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override { count (wrapper, index, v); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void parameterValueChanged (int index, float v) override { count (parameter, index, v); }
        void parameterGestureChanged (int, bool) override {}
    };

    // Three hosts play the same notes and controller sweep: one publishes after every block, one
    // every third block, one never.
    constexpr int kBlocks = 24;
    std::vector<std::unique_ptr<Host>> hosts;
    for (int k = 0; k < 3; ++k)
    {
        hosts.push_back (std::make_unique<Host> (48000.0, 256));
        hosts.back()->quiet();
        hosts.back()->p().midiLearn().deserialiseMidiLearn ("cutoff:74,resonance:71");
        hosts.back()->render (256);   // the first block tells the host every value (as after a restore)
    }
    auto& watched = hosts[0]->p();
    auto* cutoff = watched.apvts().getParameter ("cutoff");
    Heard heard;
    heard.cutoffIndex = cutoff->getParameterIndex();
    // Added after the first block, so that the values announced there are not in the counts.
    watched.addListener (&heard);
    cutoff->addListener (&heard);
    const float cutoffBefore = hosts[0]->get ("cutoff");

    for (int b = 0; b < kBlocks; ++b)
    {
        for (size_t k = 0; k < hosts.size(); ++k)
        {
            juce::MidiBuffer m;
            if (b == 0)
                nolvtest::noteOn (m, 0, 36, 100);
            // 37 and 11 are odd, so neither controller repeats a value within the 24 blocks.
            // Successive messages therefore differ, which is what allows exact call counts at the
            // end.
            nolvtest::controller (m, 17, 74, (b * 37) % 128);
            nolvtest::controller (m, 90, 71, (b * 11) % 128);
            // Each block gets a thread of its own, so its calls can be told from this thread's by
            // id. Joining it at once keeps the order of rendering and publishing fixed and lets
            // renderThread be a plain field.
            std::thread render ([&]
            {
                heard.renderThread = std::this_thread::get_id();
                hosts[k]->render (256, m);
            });
            render.join();
            if (k == 0 && b == 0)
            {
                EXPECT_EQ (heard.wrapper.onRenderThread.load(), 2) << "the wrappers have both controllers with the block";
                EXPECT_EQ (heard.parameter.onRenderThread.load() + heard.parameter.elsewhere.load(), 0);
                EXPECT_EQ (hosts[0]->get ("cutoff"), cutoffBefore) << "the parameter state has it only when published";
            }
            if (k == 0 || (k == 1 && b % 3 == 2))
                hosts[k]->p().midiLearn().publishLearnedValues();
        }
    }
    EXPECT_EQ (heard.parameter.onRenderThread.load(), 0) << "no parameter listener is called by the render thread";
    // The parameter listener is attached to cutoff alone and counts one call a block. The
    // processor listener hears cutoff and resonance, hence twice as many.
    EXPECT_EQ (heard.parameter.elsewhere.load(), kBlocks) << "the parameter's listeners hear every move when published";
    EXPECT_EQ (heard.wrapper.onRenderThread.load(), 2 * kBlocks);
    // The last block has b = 23: 23 * 37 = 851, and 851 % 128 = 83, so both listeners should have
    // last heard 83 / 127, about 0.654.
    const float lastCutoff = (float) (((kBlocks - 1) * 37) % 128) / 127.0f;
    EXPECT_FLOAT_EQ (heard.parameter.lastCutoff.load(), lastCutoff);
    EXPECT_FLOAT_EQ (heard.wrapper.lastCutoff.load(), lastCutoff);
    for (size_t k = 1; k < hosts.size(); ++k)
    {
        ASSERT_EQ (hosts[k]->left.size(), hosts[0]->left.size());
        for (size_t i = 0; i < hosts[0]->left.size(); ++i)
            ASSERT_EQ (hosts[k]->left[i], hosts[0]->left[i]) << "host " << k << ", sample " << i;
    }
    double moved = 0.0;
    for (size_t i = 0; i < hosts[0]->left.size(); ++i)
        moved = std::max (moved, (double) std::abs (hosts[0]->left[i]));
    // Guards the comparison above, which three silent hosts would also pass.
    EXPECT_GT (moved, 0.01);

    // A host's value set after the controller and before the publish is the one that stays.
    auto& quiet = *hosts[2];
    // This host did not publish during the loop, so the values left waiting are cleared before the
    // next case begins.
    quiet.p().midiLearn().publishLearnedValues();
    play (quiet, [] (juce::MidiBuffer& m) { nolvtest::controller (m, 0, 74, 127); });
    juce::MidiBuffer m;
    // Rendered without play, because play would publish straight away. The controller's 0 has to
    // be still waiting when the host sets 5000; if it won, cutoff would end at 20.
    nolvtest::controller (m, 0, 74, 0);
    quiet.render (64, m);
    quiet.set ("cutoff", 5000.0f);
    quiet.p().midiLearn().publishLearnedValues();
    quiet.render (64);
    EXPECT_FLOAT_EQ (quiet.get ("cutoff"), 5000.0f);
    // Once published, the render side must let go of its own copy, or it would go on playing the
    // controller's value over the host's.
    EXPECT_FALSE (MidiLearnProbe { quiet.p().midiLearn() }.holdingLearnedValues());

    // heard is declared after hosts and is destroyed first, so it has to be taken off both lists
    // while it still exists.
    cutoff->removeListener (&heard);
    watched.removeListener (&heard);
}

TEST (MidiLearn, FixedControllersAreNeverLearned)
{
    Host h;
    auto& p = h.p();
    const int cutoff = learnIndexOf (p, "cutoff");
    p.midiLearn().arm (cutoff);
    play (h, [] (juce::MidiBuffer& m)
    {
        // These numbers already have work in the engine: 1 is the mod wheel, 64 the pedal, 120
        // silences, 121 resets the controllers and 123 releases the notes. Binding one would make
        // a single message do two things.
        for (int cc : { 1, 64, 120, 121, 123 })
            nolvtest::controller (m, 0, cc, 100);
    });
    for (int cc = 0; cc < 128; ++cc)
        EXPECT_EQ (p.midiLearn().boundTo (cc), -1) << cc;
    // Learning stays armed through the refused messages, so the next controller that can be
    // learned still takes the slot.
    EXPECT_EQ (p.midiLearn().armedIndex(), cutoff);
}

TEST (MidiLearn, TextRoundTripsInControllerOrder)
{
    Host h;
    auto& p = h.p();
    // Written in ascending controller order, whatever order the text had.
    p.midiLearn().deserialiseMidiLearn ("resonance:71,cutoff:74");
    EXPECT_EQ (p.midiLearn().serialiseMidiLearn(), "resonance:71,cutoff:74");
    p.midiLearn().deserialiseMidiLearn ("cutoff:74,resonance:71");
    EXPECT_EQ (p.midiLearn().serialiseMidiLearn(), "resonance:71,cutoff:74");
    // Read from left to right: 74 takes cutoff, 75 takes cutoff too, then 74 is given to
    // resonance. The last piece for a controller wins, and cutoff keeps 75.
    p.midiLearn().deserialiseMidiLearn ("cutoff:74,cutoff:75,resonance:74");   // later pieces overwrite
    EXPECT_EQ (p.midiLearn().serialiseMidiLearn(), "resonance:74,cutoff:75");

    p.midiLearn().arm (3);
    p.midiLearn().deserialiseMidiLearn ("");
    EXPECT_EQ (p.midiLearn().serialiseMidiLearn(), "");
    EXPECT_EQ (p.midiLearn().armedIndex(), 3) << "reading leaves learning alone";
}

TEST (MidiLearn, BadPiecesBindNothingAndGoodOnesStillBind)
{
    struct Case { const char* text; int boundCc; };   // -1: binds nothing
    // The id must match exactly, in case and without a leading space. The number may have a
    // leading space, a plus sign or zeros, and reading stops at the first character that is not a
    // digit, so 20:30 gives 20. Numbers outside 0 to 127 and the fixed controllers 1 and 64 bind
    // nothing.
    const Case cases[] = {
        { "cutoff:64", -1 },  { "cutoff:1", -1 },   { "cutoff:128", -1 }, { "cutoff:-5", -1 },
        { "nosuchid:20", -1 }, { "cutoff", -1 },    { ":20", -1 },        { "Cutoff:20", -1 },
        { "cutoff:", -1 },    { "cutoff:x", -1 },   { "cutoff: ", -1 },   { "cutoff:-", -1 },
        { " cutoff:20", -1 }, { "cutoff:99999999999999", -1 },
        { "cutoff: 20", 20 }, { "cutoff:20abc", 20 }, { "cutoff:+7", 7 },  { "cutoff:0", 0 },
        { "cutoff:007", 7 },  { "cutoff:20:30", 20 },
    };
    Host h;
    auto& p = h.p();
    const int cutoff = learnIndexOf (p, "cutoff");
    for (const auto& c : cases)
    {
        // Reading a text replaces the whole table. The resonance binding made at the end of one
        // case must be gone here, as the loop below expects 71 to be unbound again.
        p.midiLearn().deserialiseMidiLearn (c.text);
        for (int cc = 0; cc < 128; ++cc)
            EXPECT_EQ (p.midiLearn().boundTo (cc), cc == c.boundCc ? cutoff : -1) << "'" << c.text << "' cc " << cc;

        // Next to a good piece, the bad one does not stop the good one.
        p.midiLearn().deserialiseMidiLearn (juce::String (c.text) + ",,resonance:71");
        EXPECT_EQ (p.midiLearn().boundTo (71), learnIndexOf (p, "resonance")) << c.text;
    }
}
