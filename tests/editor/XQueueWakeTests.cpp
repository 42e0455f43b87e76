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


TEST (XQueue, AClickReadIntoTheConnectionsQueueReachesTheKeyboardAtOnce)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    auto& keyboard = EditorProbe::keyboard (*editor);
    const int note = 36;
    const auto inKeyboard = juce::Point<float> (keyboard.getKeyStartPosition (note) + keyboard.getKeyWidth() * 0.5f,
                                                (float) keyboard.getHeight() * 0.8f);
    const auto inWindow = (peer->getComponent().getLocalPoint (&keyboard, inKeyboard) * peer->getPlatformScaleFactor()).roundToInt();
    auto& state = plugin->keyboardState;
    ASSERT_FALSE (state.isNoteOn (1, note));

    for (const bool press : { true, false })
    {
        SCOPED_TRACE (press ? "press" : "release");
        ASSERT_TRUE (xqueue::sendButtonIntoQueue (peer->getNativeHandle(), inWindow.x, inWindow.y, press))
            << "the event did not wait in the queue: the test shows nothing";
        EXPECT_TRUE (pumpUntil ([&] { return state.isNoteOn (1, note) == press; }, 3000))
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
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    editor->stopTimer();   // the ticks are this test's own from here

    auto& keyboard = EditorProbe::keyboard (*editor);
    const int note = 38;
    const auto inKeyboard = juce::Point<float> (keyboard.getKeyStartPosition (note) + keyboard.getKeyWidth() * 0.5f,
                                                (float) keyboard.getHeight() * 0.8f);
    const auto inWindow = (peer->getComponent().getLocalPoint (&keyboard, inKeyboard) * peer->getPlatformScaleFactor()).roundToInt();
    auto& state = plugin->keyboardState;

    for (const bool press : { true, false })
    {
        SCOPED_TRACE (press ? "press" : "release");
        ASSERT_TRUE (xqueue::sendButtonIntoQueue (peer->getNativeHandle(), inWindow.x, inWindow.y, press))
            << "the event did not wait in the queue: the test shows nothing";
        editor->timerCallback();
        xqueue::roundTrip();
        EXPECT_TRUE (pumpUntil ([&] { return state.isNoteOn (1, note) == press; }, 1000))
            << "the " << (press ? "press" : "release") << " stayed in the connection's queue";
        EXPECT_EQ (xqueue::queuedEvents(), 0);
    }
}
