// The editor's drags against a host thread that restores a state while the mouse is held. A
// drag that works from a copy taken when it began (the clip page's drags) ends there: the host's
// state stands, no later move stores the old copy changed by the drag over it, and undo does not
// bring it back. Run under ThreadSanitizer as well.
#include "tests/editor/ClipTestSupport.h"
#include "tests/StateTestSupport.h"

#include <functional>
#include <thread>

using namespace cliptest;

namespace
{
// A host call made on a thread of the host's own, between two moves of the mouse.
void onHostThread (const std::function<void()>& call)
{
    std::thread host (call);
    host.join();
}

class ClipGestureThreads : public ClipPanelTest
{
protected:
    // The host's state: bassline 7.
    juce::MemoryBlock hostState()
    {
        auto other = editortest::makePlugin();
        other->clipDocument().applyClipPattern (7);
        return statetest::save (*other);
    }

    juce::Point<float> lanePoint (int tick, int velocity) const
    {
        const auto g = panel->geom();
        const float vt = g.lane.getY() + 14.0f, vh = g.lane.getHeight() - 17.0f;
        return { g.xOf (tick) + 0.5f, vt + vh - vh * (float) velocity / 100.0f };
    }
};
} // namespace

// The user's clip came from bassline 2; the host restores bassline 7 while the mouse is held.
TEST_F (ClipGestureThreads, AHostRestoreDuringADragEndsItAndTheHostsClipStands)
{
    const auto restored = hostState();
    const auto g = panel->geom();
    const auto noteY = cell (0, 40).y;
    const struct
    {
        const char* what;
        juce::Point<float> down;
        std::vector<juce::Point<float>> before, after;   // the moves before and after the restore
    } drags[] = {
        { "moving a note", cell (100, 40), { cell (124, 40) }, { cell (160, 43) } },
        { "resizing a note's end", { g.xOf (144) - 1.0f, noteY }, { cell (170, 40) }, { cell (220, 40) } },
        { "painting velocities", lanePoint (10, 20), { lanePoint (60, 50) }, { lanePoint (200, 100) } },
        { "the pencil turning into a rubber band", cell (300, 30), {}, { cell (340, 34) } },
    };

    for (const auto& d : drags)
    {
        SCOPED_TRACE (d.what);
        setClip (clipOf ({ note (0, 48, 36), note (96, 48, 40), note (192, 48, 43) }));
        ClipDocumentProbe::patternIndex (doc()) = 2;
        const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        downAt = d.down;

        panel->mouseDown (mouse (d.down, down));
        for (auto p : d.before)
            panel->mouseDrag (mouse (p, down));
        onHostThread ([&] { statetest::restore (*proc, restored); });
        for (auto p : d.after)
            panel->mouseDrag (mouse (p, down));
        EXPECT_FALSE (gesture().gestureActive) << "the drag went on after the restore";
        panel->mouseUp (mouse (d.after.back(), {}));

        EXPECT_TRUE (ClipDocumentProbe::clip (doc()) == nolvclip::patternClip (7)) << "the drag stored over the host's clip";
        EXPECT_EQ (doc().status().patternIndex, 7);
        EXPECT_FALSE (doc().status().canUndo) << "undo would bring the drag's copy back over the host's clip";
        block();
        EXPECT_TRUE (playing() == nolvclip::patternClip (7)) << "the render thread plays another clip";
    }
}
