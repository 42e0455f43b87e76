// The clip panel's mouse, part 1: what a mouse-down starts, mouse-up, double-click, the cursor,
// audition and velocity drawing. A gesture that can change notes is one undo step: mouse-down
// captures the clip, drags write and publish it, mouse-up closes the step.
#include "ui/clip/ClipPanelGestures.h"

#include <cmath>

namespace nolvui::clip
{
namespace
{
// Left edge shared by the grid, the velocity lane, the ruler and the overview strip; the keyboard
// column ends 4 px before it, at 208.
constexpr float kGridX = 212.0f;

bool inColumn (float x, const ClipPanelView::Geom& g) { return x >= kGridX && x < kGridX + g.grid.getWidth(); }
bool onRuler (float y) { return y >= 71.0f && y < 85.0f; }
bool onOverviewStrip (float y) { return y >= 54.0f && y < 68.0f; }

// The overview's hit zone is 4 px wider than the strip on both sides.
bool inOverviewZone (juce::Point<float> p, const ClipPanelView::Geom& g)
{
    return p.x >= 208.0f && p.x < 208.0f + juce::jmax (g.grid.getWidth() + 8.0f, 0.0f) && onOverviewStrip (p.y);
}

// The window the overview marks, in pixels.
std::pair<double, double> overviewWindow (const ClipPanelView::Geom& g)
{
    // At least 1, so a clip of zero ticks does not divide by zero below.
    const double total = juce::jmax (g.clipTicks, 1);
    return { kGridX + g.viewStart * g.grid.getWidth() / total,
             kGridX + (g.viewStart + g.visTicks) * g.grid.getWidth() / total };
}

// Which part of the overview a point grabs: 11 the start edge, 12 the end edge, 10 inside, 0 outside.
int overviewGrab (float x, const ClipPanelView::Geom& g)
{
    const auto [x0, x1] = overviewWindow (g);
    const double d0 = std::abs (x - x0), d1 = std::abs (x - x1);
    // When the window is so narrow that both edges are in reach, the nearer one wins, and the
    // start wins a tie. With edges at 300 and 306, x = 304 is 4 px from the start but 2 px from
    // the end, so it grabs the end.
    if (d0 <= 4.0 && d0 <= d1)
        return ClipPanelGestures::OverviewStart;
    if (d1 <= 4.0)
        return ClipPanelGestures::OverviewEnd;
    if (x0 < x && x < x1)
        return ClipPanelGestures::OverviewPan;
    return 0;
}
} // namespace

//==============================================================================
ClipPanelGestures::ClipPanelGestures (nolvclip::ClipDocument& d, nolvprocessor::EngineShared& s, ClipPanelView& v, ClipPanelCommands& c, Selection& sel,
                            juce::Component& p)
    : document (d), shared (s), view (v), commands (c), selection (sel), panel (p)
{
}

int ClipPanelGestures::laneVelocityAt (float y, const Geom& g) const
{
    // The top 14 px and the bottom 3 px of the lane lie outside the scale. In a lane 117 px high,
    // avail is 100, so a point 25 px below top reads 75. A drag may leave the lane: the result is
    // held to 1..100.
    const float top = g.lane.getY() + 14.0f;
    const float avail = juce::jmax (juce::jmax (g.lane.getHeight() - 14.0f, 0.0f) - 3.0f, 0.0f);
    return juce::jlimit (1, 100, (int) std::round ((top + avail - y) / juce::jmax (avail, 1.0f) * 100.0f));
}

void ClipPanelGestures::audition (int note)
{
    // Drags call this on every event, so a note already sounding is not struck again.
    if (note == drag.auditionNote)
        return;
    if (drag.auditionNote >= 0)
        nolvprocessor::queueNote (shared.uiNoteFifo, drag.auditionNote, 0, false, false);
    drag.auditionNote = -1;
    // The note is remembered only if it was queued. Otherwise auditionNote stays -1, no note-off
    // is sent for it later, and the next call with the same note tries again.
    if (nolvprocessor::queueNote (shared.uiNoteFifo, note, 114, true, true))
        drag.auditionNote = note;
}

void ClipPanelGestures::releaseAudition()
{
    if (drag.auditionNote >= 0)
        nolvprocessor::queueNote (shared.uiNoteFifo, drag.auditionNote, 0, false, false);
    drag.auditionNote = -1;
}

//==============================================================================
void ClipPanelGestures::mouseDown (const juce::MouseEvent& e)
{
    drag.mode = None;
    if (e.mods.isPopupMenu())
        return;

    drag.downPos = e.position;
    const auto g = view.geom();
    const float x = e.position.x, y = e.position.y;

    // The places are tested in turn and the first hit takes the press; whatever none of them
    // claims ends in gridMouseDown.
    if (view.laneVisible() && inColumn (x, g) && y >= g.lane.getY() && y < g.lane.getBottom())
    {
        if (y < g.lane.getY() + 12.0f)
        {
            laneMouseDown (x, g);
            return;
        }
        // The session must be open before the first drawVelocity, so that the press and the drags
        // after it are stored through one undo step.
        beginGesture();
        drag.mode = VelocityPaint;
        const int t = view.tickAtX (x);
        const int v = laneVelocityAt (y, g);
        drag.velDragTick = t;
        drag.velDragValue = v;
        // Both samples are the same point here, so the notes at this tick take v directly.
        drawVelocity (t, v, t, v);
        panel.repaint();
        return;
    }

    if (inColumn (x, g) && onRuler (y))
    {
        drag.mode = RulerZoom;
        drag.zoomDragTicks = g.visTicks;
        // The tick under the mouse, kept fractional, which the zoom holds on to. With the view
        // starting at 0, 384 ticks over 768 px and a press 192 px into the grid, it is 96.
        drag.zoomDragTick = view.start() + g.visTicks * (double) (x - kGridX) / g.grid.getWidth();
        return;
    }

    if (x >= 168.0f && x < 208.0f)
        if (const int row = g.rowAt (y); row >= 0)
        {
            drag.mode = KeyAudition;
            drag.keyDragMoved = false;
            audition (g.pitchOfRow (row));
            panel.repaint();
            return;
        }

    if (inOverviewZone (e.position, g))
    {
        overviewMouseDown (x, g);
        return;
    }

    gridMouseDown (e);
}

// Runs with no gesture open and leaves the mode at None: the toggle is a complete undo step
// through commands.edit, and a drag that follows does nothing.
void ClipPanelGestures::laneMouseDown (float x, const Geom& g)
{
    // The accent and slide strip: the left half of a note's extent toggles its accent, the right
    // half its slide.
    const auto clip = document.clipCopy();
    const int t = view.tickAtX (x);
    int index = -1;
    // Finds the last note starting at or before t, which relies on the notes being sorted by
    // start. That note may already have ended, so its end is checked next; the end tick itself is
    // outside the note.
    for (int i = 0; i < clip.count && clip.notes[(size_t) i].start <= t; ++i)
        index = i;
    if (index < 0 || clip.notes[(size_t) index].start + clip.notes[(size_t) index].length <= t)
        return;

    const auto& n = clip.notes[(size_t) index];
    // The halves are those of the part in view. A note from x = 150 to 300 is cut to 212..300, so
    // it divides at 256, not 225.
    const float x0 = juce::jmax (kGridX, g.xOf (n.start));
    const float x1 = juce::jmin (kGridX + g.grid.getWidth(), g.xOf (n.start + n.length));
    const uint8_t mask = x < (x0 + x1) / 2.0f ? nolvclip::kFlagAccent : nolvclip::kFlagSlide;
    // The edit gets its own copy of the clip, so the note is found again by its start instead of
    // by an index into this copy.
    const int start = n.start;
    commands.edit ([start, mask] (nolvclip::Clip& c, std::bitset<nolvclip::kMaxTicks>&)
    {
        for (int i = 0; i < c.count; ++i)
            if (c.notes[(size_t) i].start == start)
                c.notes[(size_t) i].flags ^= mask;
        return true;
    });
}

void ClipPanelGestures::overviewMouseDown (float x, const Geom& g)
{
    if (const int grab = overviewGrab (x, g); grab != 0)
    {
        // overviewGrab returns DragMode values, so a nonzero result is the mode itself.
        drag.mode = (DragMode) grab;
    }
    else
    {
        // Outside the window: the window jumps to be centred on the click.
        view.centreWindowAt (x, g);
        drag.mode = OverviewPan;
    }
    // Read after any centring, so a drag following a jump pans from the new window.
    drag.overviewDownStart = view.start();
    drag.overviewDownEnd = view.start() + view.visibleTicks();
    view.changed();
}

void ClipPanelGestures::gridMouseDown (const juce::MouseEvent& e)
{
    beginGesture();
    drag.dragAdd = e.mods.isShiftDown();
    drag.dragCopy = e.mods.isAltDown();
    drag.pendingSingleSelect = false;
    const auto clip = document.clipCopy();
    selection = nolvclip::prune (clip, selection);

    // Call this only once the selection is final for the press: it copies it into downSelection,
    // which decides the notes every later drag event moves or resizes.
    const auto anchorOn = [this, &clip, &e] (int index)
    {
        const auto& n = clip.notes[(size_t) index];
        drag.anchorStart = n.start;
        drag.anchorEnd = n.start + n.length;
        drag.anchorPitch = n.pitch;
        drag.anchorTick = view.tickAtX (e.position.x);
        drag.downSelection = selection;
    };

    bool atStart = false;
    // Edges are tried before note bodies, or a press on an edge would start a move. The result is
    // the note's start tick, not its index; startIndex turns it into one below.
    if (const int edge = view.edgeAt (e.position.x, e.position.y, atStart); edge >= 0)
    {
        // Grabbing an edge of a note already selected keeps the whole selection, so all its notes
        // are resized together.
        if (! selection.test ((size_t) edge))
        {
            if (! drag.dragAdd)
                selection.reset();
            selection.set ((size_t) edge);
        }
        anchorOn (clip.startIndex[(size_t) edge]);
        drag.mode = atStart ? ResizeStart : ResizeEnd;
        panel.repaint();
        return;
    }

    int tick = 0, pitch = 0;
    if (! view.cellAt (e.position, tick, pitch))
    {
        // A press off the cells leaves the mode at None, so drags do nothing; the session stays
        // open until mouse-up closes it.
        if (! drag.dragAdd)
            selection.reset();
        panel.repaint();
        return;
    }

    if (const int index = view.noteAtCell (tick, pitch); index >= 0)
    {
        const auto bit = (size_t) clip.notes[(size_t) index].start;
        if (drag.dragAdd)
        {
            selection.flip (bit);
            // A Shift press that has just deselected the note starts no move.
            if (! selection.test (bit))
            {
                panel.repaint();
                return;
            }
        }
        else if (selection.test (bit))
        {
            // The press may begin a drag of the whole block, so the selection stays for now.
            // Mouse-up narrows it to this note unless dragMove has shifted the block.
            drag.pendingSingleSelect = true;
        }
        else
        {
            selection.reset();
            selection.set (bit);
        }
        anchorOn (index);
        drag.mode = Move;
        audition (pitch);
        panel.repaint();
        return;
    }

    // The pencil: one grid step, on the grid unless Command places it freely.
    drag.downSelection = selection;
    const int k = view.gridTicks();
    // With a grid of 24, tick 61 snaps back to 48.
    const int t = e.mods.isCommandDown() ? tick : tick - tick % k;
    editSession->drawNote (t, k, pitch);
    auto drawn = drag.dragAdd ? nolvclip::prune (document.clipCopy(), selection) : std::bitset<nolvclip::kMaxTicks>();
    drawn.set ((size_t) t);
    // downSelection was saved before this and lacks the drawn note, so if the drag becomes a
    // rubber band, Shift adds to the selection as it was before the pencil.
    selection = drawn;
    drag.mode = Draw;
    audition (pitch);
    panel.repaint();
}

//==============================================================================
void ClipPanelGestures::mouseUp (const juce::MouseEvent&)
{
    releaseAudition();
    // dragMove clears the flag at the first real shift and does not set it again, so a block
    // dragged away and back keeps its selection.
    if (drag.mode == Move && drag.pendingSingleSelect && drag.anchorStart >= 0)
    {
        selection.reset();
        selection.set ((size_t) drag.anchorStart);
    }
    drag.mode = None;
    drag.lassoRect = {};
    closeGesture();
    panel.repaint();
}

void ClipPanelGestures::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    const auto g = view.geom();
    const float x = e.position.x, y = e.position.y;

    if (inColumn (x, g) && (onRuler (y) || onOverviewStrip (y)))
    {
        view.showWholeClip();
        return;
    }

    int tick = 0, pitch = 0;
    if (! view.cellAt (e.position, tick, pitch))
        return;

    // Deleting a note is one undo step of its own, found in the clip the step begins from.
    beginGesture();
    auto c = clipAtGestureStart();
    const int index = view.noteAtCell (c, tick, pitch);
    if (index < 0)
    {
        closeGesture();
        return;
    }
    // Closes the gap and keeps the order: deleting index 1 of 4 copies 2 to 1 and 3 to 2, then the
    // count drops to 3.
    for (int i = index; i + 1 < c.count; ++i)
        c.notes[(size_t) i] = c.notes[(size_t) i + 1];
    --c.count;
    storeClip (c);
    closeGesture();

    drag.mode = None;
    selection.reset();
    panel.repaint();
}

juce::MouseCursor::StandardCursorType ClipPanelGestures::cursorAt (const juce::MouseEvent& e) const
{
    const auto g = view.geom();
    const float x = e.position.x, y = e.position.y;
    auto shape = juce::MouseCursor::NormalCursor;
    bool atStart = false;
    int tick = 0, pitch = 0;

    // Follows the order of tests in mouseDown and gridMouseDown, so the cursor promises what a
    // press would do; a change to the hit order there belongs here too.
    if (inColumn (x, g) && onRuler (y))
        shape = juce::MouseCursor::UpDownLeftRightResizeCursor;
    else if (inOverviewZone (e.position, g))
    {
        const int grab = overviewGrab (x, g);
        shape = grab == OverviewStart || grab == OverviewEnd ? juce::MouseCursor::LeftRightResizeCursor
               : grab == OverviewPan                          ? juce::MouseCursor::DraggingHandCursor
                                                              : juce::MouseCursor::PointingHandCursor;
    }
    else if (x >= 168.0f && x < 208.0f && g.rowAt (y) >= 0)
        shape = juce::MouseCursor::PointingHandCursor;
    else if (view.edgeAt (x, y, atStart) >= 0)
        shape = juce::MouseCursor::LeftRightResizeCursor;
    else if (view.cellAt (e.position, tick, pitch) && view.noteAtCell (tick, pitch) >= 0)
        shape = e.mods.isAltDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::DraggingHandCursor;

    return shape;
}

//==============================================================================
void ClipPanelGestures::drawVelocity (int tickA, int velocityA, int tickB, int velocityB)
{
    // The samples are put in tick order so a stroke to the left works like one to the right. When
    // both fall on one tick, the newer value, velocityB, wins.
    const bool equal = tickA == tickB;
    const int lo = equal || tickA < tickB ? tickA : tickB;
    const int hi = equal || tickA < tickB ? tickB : tickA;
    const int vLo = equal ? velocityB : (tickA < tickB ? velocityA : velocityB);
    const int vHi = equal ? velocityB : (tickA < tickB ? velocityB : velocityA);

    // Starts from the working clip, not the clip at mouse-down as moves do, because each event
    // paints only its own segment and must keep what the stroke has painted so far.
    auto c = document.clipCopy();
    bool changed = false;
    for (int i = 0; i < c.count; ++i)
    {
        auto& n = c.notes[(size_t) i];
        if (! (n.start <= hi && n.start + n.length > lo))
            continue;
        // A straight line between the two samples, read at the note's start.
        int v = vHi;
        // A note that began before lo is read at lo, so the value stays between the two samples.
        // From 40 at tick 0 to 90 at tick 100, a note starting at 50 gets 65. hi - lo cannot be
        // zero here.
        if (! equal)
            v = (int) std::round ((double) (juce::jmax ((int) n.start, lo) - lo) * (vHi - vLo) / (hi - lo) + vLo);
        v = juce::jlimit (1, 100, v);
        if (v != n.velocity)
        {
            n.velocity = (uint8_t) v;
            changed = true;
        }
    }
    // A stroke that alters no velocity stores and publishes nothing.
    if (changed)
        storeClip (c);
}
} // namespace nolvui::clip
