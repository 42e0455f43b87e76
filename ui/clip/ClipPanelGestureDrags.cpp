// The clip panel's mouse, part 2: the gesture's edit session, dragging in each gesture, the wheel
// and the pinch. Moves and resizes are recomputed on every drag event from the clip as it was at
// mouse-down, so notes a dragged block passes over come back when it moves on; a restore (or a
// program change) while the mouse is held ends the gesture instead.
#include "ui/clip/ClipPanelGestures.h"

#include <cmath>

namespace nolvui::clip
{
namespace
{
constexpr float kGridX = 212.0f;
constexpr float kGridY = 88.0f;

// The row under y held inside the grid's rows (above the first row: the top row).
int heldRow (float y, const ClipPanelView::Geom& g)
{
    const float held = juce::jlimit (kGridY, kGridY + g.grid.getHeight() - 1.0f, y);
    return juce::jmax (0, g.rowAt (held));
}
} // namespace

// A gesture that changes notes works through one edit session, from mouse-down to mouse-up.
void ClipPanelGestures::beginGesture()
{
    editSession.emplace (document);
    drag.gestureActive = true;
}

void ClipPanelGestures::closeGesture()
{
    if (drag.gestureActive && editSession.has_value())
        editSession->end();
    editSession.reset();
    drag.gestureActive = false;
}

bool ClipPanelGestures::storeClip (const nolvclip::Clip& c)
{
    if (editSession.has_value())
        return editSession->set (c);
    document.setClip (c);
    return true;
}

nolvclip::Clip ClipPanelGestures::clipAtGestureStart() const
{
    return editSession.has_value() ? editSession->clipAtStart() : document.clipCopy();
}

void ClipPanelGestures::mouseDrag (const juce::MouseEvent& e)
{
    if (drag.mode == None)
        return;

    // A host restored a state or changed the program (or a preset or a patch came in) since the
    // gesture began: the gesture is over. Its copy of the clip is out of date, and nothing it
    // would store may go over what replaced it (the session refuses it in any case).
    if (editSession.has_value() && ! editSession->holds())
    {
        releaseAudition();
        drag.mode = None;
        drag.lassoRect = {};
        selection.reset();
        closeGesture();
        panel.repaint();
        return;
    }

    const auto g = view.geom();
    const int t = view.tickAtX (e.position.x);

    switch (drag.mode)
    {
        case Draw:
            if (e.position.getDistanceFrom (drag.downPos) < 4.0f)
                return;
            // Moving on from an empty cell means a rubber band: withdraw the drawn note.
            storeClip (clipAtGestureStart());
            releaseAudition();
            drag.mode = Lasso;
            dragLasso (e, g);
            return;

        case Lasso:       dragLasso (e, g); return;
        case Move:        dragMove (e, g, t); return;
        case ResizeEnd:
        case ResizeStart: dragResize (e, t); return;

        case KeyAudition:
        case RowZoom:     dragKeys (e, g); return;

        case VelocityPaint:
        {
            const int v = laneVelocityAt (e.position.y, g);
            drawVelocity (drag.velDragTick, drag.velDragValue, t, v);
            drag.velDragTick = t;
            drag.velDragValue = v;
            panel.repaint();
            return;
        }

        case RulerZoom:
            // Up doubles the visible span every 80 px, down halves it.
            view.zoomAroundTick ((int) std::lround (drag.zoomDragTicks * std::pow (2.0, (e.position.y - drag.downPos.y) / -80.0)),
                                 drag.zoomDragTick, e.position.x, g);
            return;

        case OverviewPan:
        case OverviewStart:
        case OverviewEnd: dragOverview (e, g); return;

        case None: break;
    }
}

void ClipPanelGestures::dragLasso (const juce::MouseEvent& e, const Geom& g)
{
    drag.lassoRect = juce::Rectangle<float> (drag.downPos, e.position);
    const auto hitArea = drag.lassoRect.withSize (juce::jmax (drag.lassoRect.getWidth(), 1.0f), juce::jmax (drag.lassoRect.getHeight(), 1.0f))
                             .getIntersection (g.grid);

    std::bitset<nolvclip::kMaxTicks> hits;
    if (! hitArea.isEmpty())
    {
        const auto clip = document.clipCopy();
        for (int i = 0; i < clip.count; ++i)
        {
            const auto& n = clip.notes[(size_t) i];
            if (n.pitch < g.lowRow || n.pitch > g.lowRow + g.rows - 1)
                continue;
            const int r = g.lowRow + g.rows - 1 - n.pitch;
            const float x0 = g.xOf (n.start), x1 = g.xOf (n.start + juce::jmax ((int) n.length, 1));
            const juce::Rectangle<float> body (x0, g.yRow (r), x1 - x0, g.yRow (r + 1) - g.yRow (r));
            if (body.intersects (hitArea))
                hits.set ((size_t) n.start);
        }
    }
    selection = drag.dragAdd ? (drag.downSelection | hits) : hits;
    panel.repaint();
}

void ClipPanelGestures::dragMove (const juce::MouseEvent& e, const Geom& g, int t)
{
    auto w = clipAtGestureStart();
    const int total = w.endTick();

    int dp = g.pitchOfRow (heldRow (e.position.y, g)) - drag.anchorPitch;
    int dt = t - drag.anchorTick;
    if (! e.mods.isCommandDown())
    {
        const int k = view.gridTicks();
        dt = (int) std::round ((double) dt / k) * k;
    }

    // A drag holds the block at the clip's ends and the MIDI range instead of refusing.
    int minStart = total, maxEnd = 0, minPitch = 127, maxPitch = 0;
    for (int i = 0; i < w.count; ++i)
    {
        const auto& n = w.notes[(size_t) i];
        if (! drag.downSelection.test ((size_t) n.start))
            continue;
        minStart = juce::jmin (minStart, (int) n.start);
        maxEnd = juce::jmax (maxEnd, n.start + n.length);
        minPitch = juce::jmin (minPitch, (int) n.pitch);
        maxPitch = juce::jmax (maxPitch, (int) n.pitch);
    }
    dt = dt < -minStart ? -minStart : juce::jmin (dt, total - maxEnd);
    dp = dp < -minPitch ? -minPitch : juce::jmin (dp, 127 - maxPitch);

    if (dt != 0 || dp != 0)
        drag.pendingSingleSelect = false;

    selection = nolvclip::move (w, drag.downSelection, dt, dp, drag.dragCopy, false);
    audition (drag.anchorPitch + dp);
    storeClip (w);
    panel.repaint();
}

void ClipPanelGestures::dragResize (const juce::MouseEvent& e, int t)
{
    auto w = clipAtGestureStart();
    const int total = w.endTick();
    const bool free = e.mods.isCommandDown();
    const int k = view.gridTicks();
    const int g = free ? 1 : k;

    if (drag.mode == ResizeEnd)
    {
        // The end goes to the grid line after the mouse tick; never past the next note, never
        // shorter than the note was or one grid step, whichever is less.
        const int target = free ? t + 1 : (t / k + 1) * k;
        const int d = target - drag.anchorEnd;
        for (int i = 0; i < w.count; ++i)
        {
            auto& n = w.notes[(size_t) i];
            if (! drag.downSelection.test ((size_t) n.start))
                continue;
            const int next = i + 1 < w.count ? w.notes[(size_t) i + 1].start : total;
            const int shortest = juce::jmin ((int) n.length, g);
            n.length = (int16_t) (n.length + d < shortest ? shortest : juce::jmin (next - n.start, n.length + d));
        }
        nolvclip::normalise (w);
        selection = nolvclip::prune (w, drag.downSelection);
    }
    else
    {
        const int target = free ? t : t - t % k;
        const int d = target - drag.anchorStart;
        std::bitset<nolvclip::kMaxTicks> starts;
        for (int i = 0; i < w.count; ++i)
        {
            auto& n = w.notes[(size_t) i];
            if (! drag.downSelection.test ((size_t) n.start))
            {
                continue;
            }
            const int end = n.start + n.length;
            const int prevEnd = i > 0 ? w.notes[(size_t) i - 1].start + w.notes[(size_t) i - 1].length : 0;
            const int start = juce::jmax (prevEnd, juce::jmin (end - juce::jmin ((int) n.length, g), n.start + d));
            n.start = (int16_t) start;
            n.length = (int16_t) (end - start);
            starts.set ((size_t) start);
        }
        nolvclip::normalise (w);
        selection = nolvclip::prune (w, starts);
    }
    storeClip (w);
    panel.repaint();
}

void ClipPanelGestures::dragKeys (const juce::MouseEvent& e, const Geom& g)
{
    if (drag.mode == KeyAudition && ! drag.keyDragMoved)
    {
        const auto delta = e.position - drag.downPos;
        if (delta.getDistanceFromOrigin() >= 4.0f)
        {
            drag.keyDragMoved = true;
            // Sideways off the keyboard zooms the rows instead of playing them.
            if (std::abs (delta.x) > std::abs (delta.y))
            {
                releaseAudition();
                drag.mode = RowZoom;
                drag.zoomDragRows = view.rows();
                drag.zoomDragPitch = g.pitchOfRow (juce::jmax (0, g.rowAt (drag.downPos.y)));
                drag.zoomDragFrac = (drag.downPos.y - kGridY) / g.grid.getHeight();
            }
        }
    }

    if (drag.mode == RowZoom)
    {
        view.zoomRowsAround ((int) std::lround (drag.zoomDragRows * std::pow (2.0, (e.position.x - drag.downPos.x) / -80.0)),
                             drag.zoomDragPitch, drag.zoomDragFrac);
        return;
    }

    audition (g.pitchOfRow (heldRow (e.position.y, g)));
    panel.repaint();
}

void ClipPanelGestures::dragOverview (const juce::MouseEvent& e, const Geom& g)
{
    const int total = g.clipTicks;
    const double dT = (e.position.x - drag.downPos.x) / g.grid.getWidth() * total;

    if (drag.mode == OverviewPan)
    {
        view.showWindow (drag.overviewDownStart + dT, view.requestedTicks());
    }
    else if (drag.mode == OverviewStart)
    {
        const double s = drag.overviewDownStart + dT < 0.0 ? 0.0 : juce::jmin (drag.overviewDownEnd - 48.0, drag.overviewDownStart + dT);
        const int ticks = (int) std::lround (drag.overviewDownEnd - s);
        view.showWindow (drag.overviewDownEnd - ticks, ticks);
    }
    else
    {
        double end = drag.overviewDownEnd + dT;
        end = end < drag.overviewDownStart + 48.0 ? drag.overviewDownStart + 48.0 : juce::jmin (end, (double) total);
        view.showWindow (drag.overviewDownStart, (int) std::lround (end - drag.overviewDownStart));
    }
}

//==============================================================================
void ClipPanelGestures::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto g = view.geom();
    const float x = e.position.x, y = e.position.y;
    // Overview, ruler, keyboard column and grid.
    if (! (x >= 168.0f && x < g.grid.getRight() && y >= 54.0f && y < juce::jmax (g.grid.getBottom(), 85.0f)))
        return;

    const bool horizontal = std::abs (wheel.deltaX) > std::abs (wheel.deltaY);
    const float delta = horizontal ? wheel.deltaX : wheel.deltaY;

    if (e.mods.isCommandDown())
    {
        if (delta != 0.0f)
            view.zoomTimeAround (std::pow (2.0, -2.0 * delta) * g.visTicks, x);
        return;
    }

    if (e.mods.isAltDown())
    {
        if (delta != 0.0f)
        {
            int n = (int) std::lround (std::pow (2.0, -2.0 * delta) * view.rows());
            if (n == view.rows())   // at least one row per wheel event
                n += delta > 0.0f ? -1 : 1;
            view.zoomRowsAround (n, g.pitchOfRow (heldRow (y, g)), (y - kGridY) / g.grid.getHeight());
        }
        return;
    }

    if (x >= kGridX && x < g.grid.getRight() && ((y >= 71.0f && y < 85.0f) || (y >= 54.0f && y < 68.0f)))
    {
        view.scrollBy (-delta * g.visTicks);
        return;
    }

    if (std::abs (wheel.deltaY) < std::abs (wheel.deltaX) || e.mods.isShiftDown())
    {
        view.scrollBy (-(horizontal ? wheel.deltaX : wheel.deltaY) * g.visTicks);
        return;
    }

    if (wheel.deltaY != 0.0f)
        view.shiftView (wheel.deltaY > 0.0f ? 2 : -2);
}

void ClipPanelGestures::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    // Trackpad pinch (not delivered on every platform).
    if (scaleFactor <= 0.0f)
        return;
    const auto g = view.geom();
    const float x = e.position.x, y = e.position.y;
    if (x >= 168.0f && x < g.grid.getRight() && y >= 54.0f && y < juce::jmax (g.grid.getBottom(), 85.0f))
        view.zoomTimeAround (g.visTicks / scaleFactor, x);
}
} // namespace nolvui::clip
