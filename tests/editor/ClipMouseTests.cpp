// Synthetic mouse gestures on the clip panel (full page, rows 26..48, one bar of 852 px): the
// pencil, the rubber band, moving and copying, resizing both ends, velocity painting, the accent
// and slide strip, double-click, the keyboard column, ruler and overview, and the wheel. Each
// gesture that changes notes is one undo step, and the render thread plays its result after the
// next block.
#include "tests/editor/ClipTestSupport.h"
#include "tests/ClipDocumentProbe.h"

#include <cmath>

using namespace cliptest;
using nolvclip::Note;
using Notes = std::vector<Note>;

namespace
{
class ClipMouse : public ClipPanelTest
{
protected:
    // The audition events queued since the last call: (note, on).
    std::vector<std::pair<int, bool>> auditions()
    {
        auto& fifo = proc->shared().uiNoteFifo;
        std::vector<std::pair<int, bool>> events;
        for (int i = 0; i < fifo.numReady(); ++i)
            events.emplace_back (fifo.peek (i).note, fifo.peek (i).isOn != 0);
        fifo.pop (fifo.numReady());
        return events;
    }

    void expectPlayed()
    {
        block();
        EXPECT_TRUE (playing() == ClipDocumentProbe::clip (doc())) << "the render thread plays another clip";
    }

    // The point in the lane's value area that stands for velocity v.
    juce::Point<float> lanePoint (int tick, int velocity) const
    {
        const auto g = panel->geom();
        const float vt = g.lane.getY() + 14.0f, vh = g.lane.getHeight() - 17.0f;
        return { g.xOf (tick) + 0.5f, vt + vh - vh * (float) velocity / 100.0f };
    }

    // Left or right of the middle of a note in the accent and slide strip.
    juce::Point<float> stripPoint (int tick) const
    {
        const auto g = panel->geom();
        return { g.xOf (tick) + 0.5f, g.lane.getY() + 6.0f };
    }

    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
    const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
    const juce::ModifierKeys command { juce::ModifierKeys::commandModifier };
};
} // namespace

TEST_F (ClipMouse, ThePencilDrawsOneGridStepAsOneUndoStepAndAuditionsIt)
{
    setClip (clipOf ({ note (36, 24, 45) }));
    auditions();

    click (cell (30, 40));   // floored to the grid, cut short by the note at 36
    EXPECT_EQ (notesOf (ClipDocumentProbe::clip (doc())), Notes ({ note (24, 12, 40), note (36, 24, 45) }));
    EXPECT_EQ (selection(), bits ({ 24 }));
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 1u);
    EXPECT_FALSE (gesture().gestureActive);
    EXPECT_EQ (auditions(), (std::vector<std::pair<int, bool>> { { 40, true }, { 40, false } }));
    expectPlayed();

    click (cell (370, 41));   // the last step of the clip
    click (cell (101, 42), command);   // placed freely: exactly on the tick under the mouse
    EXPECT_EQ (notesOf (ClipDocumentProbe::clip (doc())), Notes ({ note (24, 12, 40), note (36, 24, 45), note (101, 24, 42), note (360, 24, 41) }));
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 3u);
    expectPlayed();

    // A drawn note is the new selection; with Shift it joins the one held before.
    selection() = bits ({ 360 });
    click (cell (104, 30), shift);
    EXPECT_EQ (selection(), bits ({ 96, 360 }));
}

TEST_F (ClipMouse, DraggingFromAnEmptyCellWithdrawsTheNoteAndSelectsWithARubberBand)
{
    const auto before = clipOf ({ note (0, 24, 40), note (48, 24, 42), note (96, 24, 45), note (200, 24, 30) });
    setClip (before);
    drag ({ cell (150, 47), cell (148, 46), cell (40, 41) });
    EXPECT_TRUE (ClipDocumentProbe::clip (doc()) == before);
    EXPECT_EQ (selection(), bits ({ 48, 96 }));
    EXPECT_TRUE (ClipDocumentProbe::undo (doc()).empty());     // nothing changed: no undo step
    EXPECT_TRUE (gesture().lassoRect.isEmpty());
    expectPlayed();

    // With Shift the band adds to the selection held before the click.
    selection() = bits ({ 200 });
    drag ({ cell (150, 47), cell (10, 40) }, shift);
    EXPECT_EQ (selection(), bits ({ 0, 48, 96, 200 }));
}

TEST_F (ClipMouse, MovingASelectionIsRecomputedFromTheClipAtMouseDown)
{
    const auto before = clipOf ({ note (0, 24, 40), note (48, 24, 42), note (96, 24, 45) });
    setClip (before);
    selection() = bits ({ 0, 48 });
    auditions();

    // Over the note at 96 and back: it reappears, and nothing is recorded.
    drag ({ cell (60, 42), cell (108, 44), cell (60, 42) });
    EXPECT_TRUE (ClipDocumentProbe::clip (doc()) == before);
    EXPECT_TRUE (ClipDocumentProbe::undo (doc()).empty());
    EXPECT_EQ (selection(), bits ({ 0, 48 }));   // moved away and back: the selection stays
    EXPECT_EQ (auditions(), (std::vector<std::pair<int, bool>> { { 42, true }, { 42, false }, { 44, true }, { 44, false },
                                                                 { 42, true }, { 42, false } }));

    // Released there: the block lands a grid-rounded 48 ticks and 2 semitones on, over the note at 96.
    drag ({ cell (60, 42), cell (100, 44), cell (110, 44) });
    EXPECT_EQ (notesOf (ClipDocumentProbe::clip (doc())), Notes ({ note (48, 24, 42), note (96, 24, 44) }));
    EXPECT_EQ (selection(), bits ({ 48, 96 }));
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 1u);
    expectPlayed();

    // A click on one note of the selection without moving selects it alone.
    click (cell (100, 44));
    EXPECT_EQ (selection(), bits ({ 96 }));
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 1u);
}

TEST_F (ClipMouse, AltDragCopiesAndADragPastTheEdgesStopsThere)
{
    setClip (clipOf ({ note (0, 24, 40), note (48, 24, 120) }));
    drag ({ cell (10, 40), cell (200, 40) }, alt);
    EXPECT_EQ (notesOf (ClipDocumentProbe::clip (doc())), Notes ({ note (0, 24, 40), note (48, 24, 120), note (192, 24, 40) }));
    EXPECT_EQ (selection(), bits ({ 192 }));
    expectPlayed();

    // Far right and far up: the block stops at the clip end and at note 127.
    selection() = bits ({ 48, 192 });
    view().lowRow = 105;
    const auto g = panel->geom();
    drag ({ cell (58, 120), { g.grid.getRight() + 300.0f, 20.0f } });
    EXPECT_EQ (notesOf (ClipDocumentProbe::clip (doc())), Notes ({ note (0, 24, 40), note (216, 24, 127), note (360, 24, 47) }));
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 2u);
}

TEST_F (ClipMouse, ResizingMovesEitherEndOfTheSelectedNotes)
{
    setClip (clipOf ({ note (0, 24, 40), note (48, 24, 40), note (120, 10, 40), note (200, 24, 40) }));
    const auto g = panel->geom();
    const float y = cell (0, 40).y;

    // The right end of the note at 48 to the grid line after the mouse; stopped at the next note.
    drag ({ { g.xOf (72) - 1.0f, y }, cell (90, 40) });
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[1], note (48, 48, 40));
    EXPECT_EQ (selection(), bits ({ 48 }));
    drag ({ { g.xOf (96) - 1.0f, y }, cell (300, 40) });
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[1], note (48, 72, 40));
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 2u);
    expectPlayed();

    // A note shorter than a grid step never gets shorter than it was.
    drag ({ { g.xOf (130) - 0.5f, y }, cell (1, 40) });
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[2], note (120, 10, 40));

    // The left end of the note at 200, earlier to the grid, stopped by the note before it.
    drag ({ { g.xOf (200) + 1.0f, y }, cell (180, 40) });
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[3], note (168, 56, 40));
    EXPECT_EQ (selection(), bits ({ 168 }));
    drag ({ { g.xOf (168) + 1.0f, y }, cell (100, 40) });
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[3], note (130, 94, 40));
    expectPlayed();
}

TEST_F (ClipMouse, PaintingTheVelocityLaneFollowsALineBetweenSamplesAsOneStep)
{
    setClip (clipOf ({ note (0, 24, 40), note (48, 24, 41), note (96, 24, 42), note (144, 24, 43), note (300, 24, 44) }));
    drag ({ lanePoint (10, 20), lanePoint (150, 100) });
    std::vector<int> velocities;
    for (const auto& n : notesOf (ClipDocumentProbe::clip (doc())))
        velocities.push_back (n.velocity);
    // The line from (10, 20) to (150, 100) read at each note's start (or at 10 for the first).
    EXPECT_EQ (velocities, std::vector<int> ({ 20, 42, 69, 97, 90 }));
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 1u);
    expectPlayed();

    // Clicks in the strip: left of a note's middle its accent, right of it its slide.
    click (stripPoint (50));
    click (stripPoint (70));
    click (stripPoint (250));   // no note there
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[1].flags, nolvclip::kFlagAccent | nolvclip::kFlagSlide);
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 3u);
    click (stripPoint (50));
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[1].flags, nolvclip::kFlagSlide);
    expectPlayed();
}

TEST_F (ClipMouse, DoubleClickDeletesANoteAndShowsTheWholeClipFromTheRuler)
{
    const auto before = clipOf ({ note (48, 24, 42) });
    setClip (before);
    const auto doubleClick = [this] (juce::Point<float> p)
    {
        click (p);
        click (p);
        panel->mouseDoubleClick (mouse (p, {}, 2));
    };
    doubleClick (cell (50, 42));
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).count, 0);
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), 1u);
    EXPECT_TRUE (selection().none());
    expectPlayed();

    // On an empty cell the first click draws a note and the double-click deletes it again.
    setClip (before);
    const auto undoSteps = ClipDocumentProbe::undo (doc()).size();
    doubleClick (cell (200, 42));
    EXPECT_TRUE (ClipDocumentProbe::clip (doc()) == before);
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), undoSteps + 2);

    view().viewTicks = 96;
    view().viewStart = 200.0;
    panel->mouseDoubleClick (mouse ({ 400.0f, 78.0f }, {}, 2));
    EXPECT_EQ (view().viewTicks, 384);
    EXPECT_EQ (view().viewStart, 0.0);
}

TEST_F (ClipMouse, TheKeyboardColumnAuditionsAndZoomsRowsSideways)
{
    setClip (clipOf ({}));
    auditions();
    drag ({ cell (0, 40).withX (180.0f), cell (0, 41).withX (181.0f), cell (0, 43).withX (180.0f) });
    EXPECT_EQ (auditions(), (std::vector<std::pair<int, bool>> { { 40, true }, { 40, false }, { 41, true }, { 41, false },
                                                                 { 43, true }, { 43, false } }));
    EXPECT_TRUE (ClipDocumentProbe::undo (doc()).empty());

    // 80 px to the left doubles the rows and keeps the grabbed pitch at its height.
    const auto down = cell (0, 40).withX (190.0f);
    const float frac = (down.y - 88.0f) / panel->geom().grid.getHeight();
    drag ({ down, down.translated (-10.0f, 0.0f), down.translated (-80.0f, 0.0f) });
    EXPECT_EQ (view().rows, 46);
    const auto g = panel->geom();
    EXPECT_EQ (g.pitchOfRow (g.rowAt (88.0f + frac * g.grid.getHeight())), 40);
    EXPECT_EQ (auditions(), (std::vector<std::pair<int, bool>> { { 40, true }, { 40, false } }));
}

TEST_F (ClipMouse, RulerAndOverviewScrollAndZoomTheView)
{
    setClip (clipOf ({}, 4));
    const auto g0 = panel->geom();
    view().viewTicks = 384;
    view().viewStart = 384.0;

    // Ruler: up 80 px doubles the visible ticks around the grabbed tick.
    const float x = 212.0f + g0.grid.getWidth() / 2.0f;
    drag ({ { x, 78.0f }, { x, -2.0f } });
    EXPECT_EQ (view().viewTicks, 768);
    EXPECT_NEAR (view().viewStart, 192.0, 0.5);

    // Overview: dragging inside the window pans it; its end edge sets the visible length.
    const auto window = [this]
    {
        const auto g = panel->geom();
        return std::pair<float, float> { 212.0f + (float) g.viewStart * g.grid.getWidth() / 1536.0f,
                                         212.0f + (float) (g.viewStart + g.visTicks) * g.grid.getWidth() / 1536.0f };
    };
    auto [x0, x1] = window();
    const float perTick = g0.grid.getWidth() / 1536.0f;
    drag ({ { (x0 + x1) / 2.0f, 60.0f }, { (x0 + x1) / 2.0f + 96.0f * perTick, 60.0f } });
    EXPECT_NEAR (view().viewStart, 288.0, 0.5);
    EXPECT_EQ (view().viewTicks, 768);
    std::tie (x0, x1) = window();
    drag ({ { x1, 60.0f }, { x1 - 384.0f * perTick, 60.0f } });
    EXPECT_EQ (view().viewTicks, 384);
    EXPECT_NEAR (view().viewStart, 288.0, 0.5);

    // A click outside the window centres the window on it.
    panel->mouseDown (mouse ({ 212.0f + 1200.0f * perTick, 60.0f }));
    panel->mouseUp (mouse ({ 212.0f + 1200.0f * perTick, 60.0f }));
    EXPECT_NEAR (view().viewStart, 1008.0, 1.0);
    EXPECT_TRUE (ClipDocumentProbe::undo (doc()).empty());
}

TEST_F (ClipMouse, TheWheelScrollsRowsAndTimeAndZoomsWithModifiers)
{
    setClip (clipOf ({}, 4));
    view().viewTicks = 384;
    view().viewStart = 384.0;
    const auto wheel = [this] (juce::Point<float> p, float dx, float dy, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails w { dx, dy, false, false, false };
        panel->mouseWheelMove (mouse (p, mods), w);
    };
    const float step = 50.0f / 256.0f;   // one notch of a Linux wheel
    const auto over = cell (500, 40);

    wheel (over, 0.0f, step);
    EXPECT_EQ (view().lowRow, 28);   // two rows up per event
    wheel (over, 0.0f, -step);
    EXPECT_EQ (view().lowRow, 26);

    // Command: time zoom that keeps the tick under the mouse.
    const int under = panel->geom().tickAt (over.x);
    wheel (over, 0.0f, step, command);
    EXPECT_EQ (view().viewTicks, (int) std::lround (std::pow (2.0, -2.0 * step) * 384.0));
    EXPECT_NEAR (panel->geom().tickAt (over.x), under, 1);

    // Alt: rows zoom, at least one row per event.
    wheel (over, 0.0f, step, alt);
    EXPECT_EQ (view().rows, 18);
    view().rows = 64;
    wheel (over, 0.0f, -0.001f, alt);
    EXPECT_EQ (view().rows, 64);
    wheel (over, 0.0f, 0.001f, alt);
    EXPECT_EQ (view().rows, 63);

    // Shift or a sideways wheel scrolls time by the visible span times the delta.
    view().viewTicks = 384;
    view().viewStart = 384.0;
    wheel (over, 0.0f, -step, shift);
    EXPECT_EQ (view().viewStart, 384.0 + std::round (step * 384.0));
    wheel (over, step, 0.0f);
    EXPECT_EQ (view().viewStart, 384.0);
    wheel ({ over.x, 78.0f }, 0.0f, -step);   // over the ruler the vertical wheel scrolls time
    EXPECT_EQ (view().viewStart, 384.0 + std::round (step * 384.0));

    // Outside the grid, ruler, overview and keys nothing happens.
    const int low = view().lowRow;
    wheel ({ 100.0f, 400.0f }, 0.0f, step);
    EXPECT_EQ (view().lowRow, low);
    panel->mouseMagnify (mouse (over), 2.0f);
    EXPECT_EQ (view().viewTicks, 192);
}

TEST_F (ClipMouse, TheCursorTellsWhatAPressWouldGrab)
{
    setClip (clipOf ({ note (48, 24, 40) }));
    const auto g = panel->geom();
    const float noteY = cell (0, 40).y;
    using C = juce::MouseCursor;
    struct Case { const char* what; juce::Point<float> at; juce::ModifierKeys mods; C::StandardCursorType cursor; };
    const Case cases[] = {
        { "ruler", { 400.0f, 78.0f }, {}, C::UpDownLeftRightResizeCursor },
        { "overview window edge", { 212.0f, 60.0f }, {}, C::LeftRightResizeCursor },
        { "inside the overview window", { 500.0f, 60.0f }, {}, C::DraggingHandCursor },
        { "keyboard key", { 180.0f, noteY }, {}, C::PointingHandCursor },
        { "a note's end", { g.xOf (72) - 1.0f, noteY }, {}, C::LeftRightResizeCursor },
        { "a note's body", cell (60, 40), {}, C::DraggingHandCursor },
        { "a note's body with Alt", cell (60, 40), alt, C::CopyingCursor },
        { "an empty cell", cell (200, 40), {}, C::NormalCursor },
        { "the velocity lane", { 400.0f, g.lane.getCentreY() }, {}, C::NormalCursor },
    };
    for (const auto& k : cases)
    {
        panel->mouseMove (mouse (k.at, k.mods));
        EXPECT_TRUE (panel->getMouseCursor() == k.cursor) << k.what;
    }
    view().viewTicks = 96;
    panel->mouseMove (mouse ({ 1000.0f, 60.0f }));
    EXPECT_TRUE (panel->getMouseCursor() == C::PointingHandCursor) << "overview outside the window";
}
