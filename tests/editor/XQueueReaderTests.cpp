// A click that the X connection has read but not handled: a reply the framework waited for (a
// pointer query, a sync after painting) brought it in from the socket, so the socket shows
// nothing and the framework, which reads events only when the socket is readable, leaves it
// waiting for whatever the server sends next. With nothing else coming, a key of the on-screen
// keyboard pressed with the pointer held still sounded only when it was let go. The editor's
// window must take such input at once, press and release alike.
#include "tests/editor/EditorProbe.h"
#include "tests/editor/MenuProbe.h"
#include "tests/editor/XQueueSupport.h"

using editortest::OpenEditor;
using menutest::pumpUntil;


// The editor on the desktop, settled, and where a key of its keyboard is in its window.
struct ShownEditor
{
    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> plugin = editortest::makePlugin();
    OpenEditor editor { *plugin };
    juce::ComponentPeer* peer = nullptr;

    ShownEditor()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        peer = editor->getPeer();
    }

    bool settle()
    {
        if (peer == nullptr || ! pumpUntil ([this] { return editor->isShowing(); }))
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        return true;
    }

    juce::Point<int> keyInWindow (int note)
    {
        auto& keyboard = EditorProbe::keyboard (*editor);
        const auto inKeyboard = juce::Point<float> (keyboard.getKeyStartPosition (note) + keyboard.getKeyWidth() * 0.5f,
                                                    (float) keyboard.getHeight() * 0.8f);
        return (peer->getComponent().getLocalPoint (&keyboard, inKeyboard) * peer->getPlatformScaleFactor()).roundToInt();
    }

    bool sounds (int note) { return plugin->keyboardState().isNoteOn (1, note); }
};

// The keyboard's note-ons as they come. Whether a note sounds now is not enough to tell that a
// press arrived: the X server is shared with other tests, and a window of theirs taking the focus
// makes the keyboard let go of what the mouse holds (as it should), perhaps before anyone looks.
struct NoteOnsHeard : juce::MidiKeyboardState::Listener
{
    juce::MidiKeyboardState& state;
    std::atomic<int> count { 0 };
    int note;

    NoteOnsHeard (juce::MidiKeyboardState& s, int n) : state (s), note (n) { state.addListener (this); }
    ~NoteOnsHeard() override { state.removeListener (this); }

    void handleNoteOn (juce::MidiKeyboardState*, int, int n, float) override
    {
        if (n == note)
            ++count;
    }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
};

// A press has arrived once the note was turned on, a release once the note is off again; and
// either only once nothing waits in the connection's queue.
static bool arrived (NoteOnsHeard& heard, ShownEditor& shown, bool press)
{
    return (press ? heard.count > 0 : ! shown.sounds (heard.note)) && xqueue::queuedEvents() == 0;
}

TEST (XQueue, AClickReadIntoTheConnectionsQueueReachesTheKeyboardAtOnce)
{
    ShownEditor shown;
    ASSERT_TRUE (shown.settle());
    const int note = 36;
    const auto at = shown.keyInWindow (note);
    ASSERT_FALSE (shown.sounds (note));
    NoteOnsHeard heard (shown.plugin->keyboardState(), note);

    for (const bool press : { true, false })
    {
        SCOPED_TRACE (press ? "press" : "release");
        ASSERT_TRUE (xqueue::sendButtonIntoQueue (shown.peer->getNativeHandle(), at.x, at.y, press))
            << "the event did not wait in the queue: the test shows nothing";
        EXPECT_TRUE (pumpUntil ([&] { return arrived (heard, shown, press); }, 3000))
            << "the " << (press ? "press" : "release") << " stayed in the connection's queue";
        EXPECT_EQ (xqueue::queuedEvents(), 0);
    }
}

// The wake must not hang on the socket turning readable: a round trip made after the poll's
// tick and before the event loop looks at the socket (a repaint's sync, a paint's completion
// check, both frequent while the machine is busy) reads whatever the wake made the server send
// into the queue as well, and the input waited there again. One tick, a round trip after it and
// no further tick: the press must still arrive.
TEST (XQueue, AClickStillArrivesWhenARoundTripFollowsThePollsTick)
{
    ShownEditor shown;
    ASSERT_TRUE (shown.settle());
    shown.editor->stopTimer();   // the ticks are this test's own from here
    const int note = 38;
    const auto at = shown.keyInWindow (note);
    NoteOnsHeard heard (shown.plugin->keyboardState(), note);

    for (const bool press : { true, false })
    {
        SCOPED_TRACE (press ? "press" : "release");
        ASSERT_TRUE (xqueue::sendButtonIntoQueue (shown.peer->getNativeHandle(), at.x, at.y, press))
            << "the event did not wait in the queue: the test shows nothing";
        shown.editor->timerCallback();
        xqueue::roundTrip();
        EXPECT_TRUE (pumpUntil ([&] { return arrived (heard, shown, press); }, 1000))
            << "the " << (press ? "press" : "release") << " stayed in the connection's queue";
        EXPECT_EQ (xqueue::queuedEvents(), 0);
    }
}
