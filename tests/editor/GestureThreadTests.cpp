// The editor's drags against a host thread that restores a state while the mouse is held. A
// drag that works from a copy taken when it began (the clip page's drags, bending an envelope
// curve, a knob turned from its value at the press) ends there: the host's state stands, no
// later move stores the old copy changed by the drag over it, and undo does not bring it back.
// And the A/B recall against a host whose lock is taken in the other order (tests/LockingHost.h).
// Run under ThreadSanitizer as well.
#include "tests/editor/ClipTestSupport.h"
#include "tests/editor/DisplaySupport.h"
#include "tests/editor/MenuProbe.h"
#include "tests/LockingHost.h"
#include "tests/StateTestSupport.h"
#include "ui/displays/AdsrViewer.h"
#include "ui/toolkit/ParamAccess.h"

#include <functional>
#include <thread>

using namespace cliptest;
using editortest::OpenEditor;
using editortest::sliderFor;

namespace
{
// A host call made on a thread of the host's own, between two moves of the mouse.
void onHostThread (const std::function<void()>& call)
{
    std::thread host (call);
    host.join();
}

juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> pos, juce::Point<float> downAt,
                          juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, false);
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
        doc().applyClipPattern (2);
        setClip (clipOf ({ note (0, 48, 36), note (96, 48, 40), note (192, 48, 43) }));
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

// Bending the attack curve with Ctrl held: the bend is the curve at the press plus the mouse's
// travel. After the host's restore the curve is the host's, whatever the mouse does next.
TEST (EnvelopeGestureThreads, AHostRestoreDuringACurveBendEndsIt)
{
    displaytest::LivePlugin live;
    const auto curveId = nolvui::paramText (nolvparams::ParamId::ampAtkCrv);
    live.set ("attack", 0.5f);   // seconds: an attack wide enough to press on
    live.set (curveId.toRawUTF8(), -0.6f);
    const auto restored = statetest::save (*live);
    live.set (curveId.toRawUTF8(), 0.2f);

    nolvui::displays::AdsrViewer view (live->shared(), live->apvts(), live->generation(), false);
    view.stopTimer();
    view.setSize (218, 96);
    view.timerCallback();
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> press { (nolvui::displays::AdsrViewer::kLeft + view.geometry().xA) / 2.0f, 60.0f };   // left of the peak: the attack

    view.mouseDown (mouseOn (view, press, press, ctrl));
    view.mouseDrag (mouseOn (view, press.translated (0.0f, -10.0f), press, ctrl));
    ASSERT_GT (statetest::plain (*live, curveId), 0.2f) << "the bend did not start";
    onHostThread ([&] { statetest::restore (*live, restored); });
    view.mouseDrag (mouseOn (view, press.translated (0.0f, -30.0f), press, ctrl));
    view.mouseUp (mouseOn (view, press.translated (0.0f, -30.0f), press, ctrl));

    EXPECT_FLOAT_EQ (statetest::plain (*live, curveId), -0.6f) << "the bend wrote its old curve plus the drag over the host's";
}

// A knob turned by dragging: the framework's slider sets its value at the press plus the travel.
TEST (KnobGestureThreads, AHostRestoreDuringAKnobDragEndsIt)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    statetest::setPlain (p, "cutoff", 555.0f);
    const auto restored = statetest::save (p);
    statetest::setPlain (p, "cutoff", 2000.0f);

    OpenEditor editor (p);
    auto* knob = sliderFor (*editor, "cutoff");
    ASSERT_NE (knob, nullptr);
    const auto centre = knob->getLocalBounds().getCentre().toFloat();

    knob->mouseDown (mouseOn (*knob, centre, centre));
    knob->mouseDrag (mouseOn (*knob, centre.translated (0.0f, -20.0f), centre));
    ASSERT_NE (statetest::plain (p, "cutoff"), 2000.0f) << "the drag did not turn the knob";
    onHostThread ([&] { statetest::restore (p, restored); });
    knob->mouseDrag (mouseOn (*knob, centre.translated (0.0f, -40.0f), centre));
    knob->mouseUp (mouseOn (*knob, centre.translated (0.0f, -40.0f), centre, {}));

    EXPECT_NEAR (statetest::plain (p, "cutoff"), 555.0f, 0.01f) << "the drag wrote its old value plus the travel over the host's";
    EXPECT_NEAR (knob->getValue(), statetest::plain (p, "cutoff"), 0.01) << "the knob shows another value than the parameter's";
}

// Recalling an A/B slot sets every value it changes, which the host hears; a host thread that
// holds the host's lock meanwhile and asks for the state, or restores one, must not be waiting for
// a lock the recall holds while telling the host.
TEST (HostLockOrder, RecallingAnABSlotTellsTheHostOnlyOutsideTheStateLocks)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    const auto otherState = statetest::save (p);
    OpenEditor editor (p);
    const struct
    {
        const char* what;
        std::function<void()> call;
    } workers[] = {
        { "asks for the state", [&] { (void) statetest::save (p); } },
        { "restores a state", [&] { statetest::restore (p, otherState); } },
    };
    for (const auto& w : workers)
    {
        SCOPED_TRACE (juce::String ("while the host's worker ") + w.what);
        statetest::setPlain (p, "cutoff", 3333.0f);   // A live, changed: B differs from it
        nolvtest::LockingHost host (p, w.call);
        const auto outcome = host.run ([&] { MenuProbe::ab (*editor).recall (false); });
        EXPECT_TRUE (outcome.told) << "the host heard of no value";
        EXPECT_TRUE (outcome.noDeadlock) << "the host was told of a value while its worker waited for a lock the recall held";
        MenuProbe::ab (*editor).recall (true);
    }
}
