// A clip edit session (the clip page's drag) against a host thread that replaces the sound while
// the drag is open, in the calls the clip page makes: the session begins with a copy of the clip,
// every move stores the copy changed by the move, the release ends it. Whatever the host set
// stands, and undo does not bring the drag's copy back over it.
#include "tests/StateTestSupport.h"

#include <functional>
#include <thread>

using namespace statetest;

namespace
{
// The clip page's move of every note by a number of ticks, from the copy the drag began with.
nolvclip::Clip movedBy (nolvclip::Clip c, int ticks)
{
    for (int i = 0; i < c.count; ++i)
        c.notes[(size_t) i].start = (int16_t) (c.notes[(size_t) i].start + ticks);
    nolvclip::normalise (c);
    return c;
}
} // namespace

TEST (ClipSessionThreads, ASoundReplacedDuringADragEndsItAndWhatReplacedItStands)
{
    // The host's state: bassline 7 with its own parameter values.
    Proc hostSide;
    hostSide.clipDocument().applyClipPattern (7);
    setPlain (hostSide, "cutoff", 555.0f);
    const auto hostState = save (hostSide);
    const auto hostPatch = hostSide.patchText();
    const auto bassline2 = nolvclip::patternClip (2);
    const auto firstMove = movedBy (bassline2, 24);

    const struct
    {
        const char* what;
        std::function<void (Proc&)> replace;
        bool onHostThread;
        bool clipReplaced;   // the host set a clip of its own; otherwise the first move stays
    } cases[] = {
        { "a host restores a state", [&] (Proc& p) { restore (p, hostState); }, true, true },
        { "a host changes the program", [] (Proc& p) { p.setCurrentProgram (5); }, true, false },
        { "a patch is pasted", [&] (Proc& p) { ASSERT_TRUE (p.pastePatch (hostPatch)); }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Proc p;
        p.prepareToPlay (48000.0, 512);
        auto& doc = p.clipDocument();
        doc.applyClipPattern (2);

        nolvclip::ClipDocument::EditSession drag (doc);
        drag.set (movedBy (drag.clipAtStart(), 24));
        if (c.onHostThread)
            std::thread ([&] { c.replace (p); }).join();
        else
            c.replace (p);
        drag.set (movedBy (drag.clipAtStart(), 48));   // the next move, from the drag's copy
        drag.end();

        const auto status = doc.status();
        if (c.clipReplaced)
        {
            EXPECT_TRUE (ClipDocumentProbe::clip (doc) == nolvclip::patternClip (7)) << "the drag stored its copy over the host's clip";
            EXPECT_EQ (status.patternIndex, 7);
            EXPECT_FALSE (status.canUndo) << "undo would bring the drag's copy back over the host's clip";
        }
        else
        {
            // The clip was not the host's to set: the move made before stays, as one undo step
            // back to the bassline; nothing after it was stored.
            EXPECT_TRUE (ClipDocumentProbe::clip (doc) == firstMove) << "a move after the change was stored";
            EXPECT_EQ (status.patternIndex, 2);
            ASSERT_TRUE (doc.undoClip());
            EXPECT_TRUE (ClipDocumentProbe::clip (doc) == bassline2);
            EXPECT_FALSE (doc.status().canUndo);
            ASSERT_TRUE (doc.redoClip());
        }

        // What is heard is the clip that stands.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_TRUE (p.shared().clipHandOver.playing() == ClipDocumentProbe::clip (doc));
    }
}
