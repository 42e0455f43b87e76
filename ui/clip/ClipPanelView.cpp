// The clip panel's view: its layout, the mappings between ticks, pitches and pixels, the hit tests,
// the zoom and scroll, and what the poll turns. Painting uses the same mappings, so what is hit is
// what is drawn.
#include "ui/clip/ClipPanelView.h"

#include <cmath>

namespace nolvui::clip
{
namespace
{
// Edges here and the 71 and 54 tops in geomFor are in panel pixels.
constexpr float kGridX = 212.0f;   // left edge of grid, ruler, overview and lane
constexpr float kGridY = 88.0f;    // top of the note grid

// Zoom button steps: visible ticks (half a beat up to four bars) and visible rows.
constexpr int kTickLadder[] = { 48, 96, 192, 384, 768, 1536 };
// The ends, 8 and 64, are also the limits in clampRows, so change them together. Both ladders must
// ascend: zooming in keeps the last smaller entry, zooming out stops at the first larger one.
constexpr int kRowLadder[] = { 8, 11, 14, 18, 23, 30, 36, 48, 64 };

float roundPx (double v) { return (float) std::round (v); }   // halves away from zero
} // namespace

ClipPanelView::ClipPanelView (const nolvclip::ClipDocument& d, juce::Component& p)
    : document (d), panel (p)
{
    view.shownBars = document.clipBars();
    view.viewTicks = view.shownBars * nolvclip::kTicksPerBar;
    view.followPlayhead = true;
}

void ClipPanelView::changed()
{
    if (onChange)
        onChange();
    panel.repaint();
}

int ClipPanelView::clipTicks() const noexcept
{
    return document.clipBars() * nolvclip::kTicksPerBar;
}

int ClipPanelView::visibleTicks() const noexcept
{
    // Only the reading is clamped; viewTicks keeps the request as stored. A request of 1536 on a
    // 384-tick clip reads as 384.
    return juce::jlimit (48, clipTicks(), view.viewTicks);
}

void ClipPanelView::toggleLane()
{
    // Each page has its own flag, so hiding the lane on the full page leaves the compact one as it
    // was. No repaint happens here.
    auto& shown = view.laneShown[view.fullPage ? 1 : 0];
    shown = ! shown;
}

//==============================================================================
float ClipPanelView::Geom::xOf (double tick) const noexcept
{
    // With viewStart 0 and 384 ticks over 768 px, tick 24 lands on 212 + 48 = 260. Ticks outside
    // the view give an x outside the grid.
    return roundPx (kGridX + (tick - viewStart) * (double) grid.getWidth() / (double) visTicks);
}

float ClipPanelView::Geom::yRow (int i) const noexcept
{
    // A row's bottom is the next row's top through this same rounding, so rows leave no gaps,
    // though their heights may differ by a pixel.
    return std::round (kGridY + (float) i * grid.getHeight() / (float) rows);
}

int ClipPanelView::Geom::tickAt (float x) const noexcept
{
    // The first guess can be one column off where rounding moved a column edge; the drawn
    // edges decide.
    int t = (int) std::floor ((double) (x - kGridX) * visTicks / grid.getWidth() + viewStart);
    for (int i = 0; i < 4 && xOf (t) > x; ++i)
        --t;
    // When several ticks round to the same pixel, the earlier ones have empty columns; this moves
    // on towards the last of them.
    for (int i = 0; i < 4 && xOf (t + 1) <= x; ++i)
        ++t;
    return t;
}

int ClipPanelView::Geom::rowAt (float y) const noexcept
{
    if (y < yRow (0) || y >= yRow (rows))
        return -1;
    for (int i = 0; i < rows; ++i)
        if (y < yRow (i + 1))
            return i;
    // Reached when y is not a number, since each comparison above is then false.
    return -1;
}

ClipPanelView::Geom ClipPanelView::geom() const
{
    return geomFor (clipTicks());
}

ClipPanelView::Geom ClipPanelView::geomFor (int ticksOfClip) const
{
    const float w = (float) panel.getWidth(), h = (float) panel.getHeight();
    // The floor of 213 leaves the grid at least 1 px wide, because the mappings divide by its
    // width. The floor of 89 below does the same for its height.
    const float right = juce::jmax (w - (view.fullPage ? 16.0f : 10.0f), 213.0f);
    const float bottom = juce::jmax (h - (view.fullPage ? 16.0f : 8.0f), 89.0f);
    const float laneH = view.fullPage ? 110.0f : 46.0f;
    const float gridW = right - kGridX;

    Geom g;
    float gridBottom = bottom;
    if (laneVisible())
    {
        const float laneTop = bottom - laneH;
        g.lane = { kGridX, laneTop, gridW, laneH };
        // Six pixels separate grid and lane. A full page 400 px high has its bottom at 384, the
        // lane from 274 and the grid ending at 268; the floor of 95 keeps the grid 1 px high in a
        // tiny panel.
        gridBottom = juce::jmax (laneTop, 95.0f) - 6.0f;
    }
    g.grid = { kGridX, kGridY, gridW, gridBottom - kGridY };
    g.rows = view.rows;
    g.lowRow = view.lowRow;
    g.viewStart = view.viewStart;
    g.clipTicks = ticksOfClip;
    // The same clamp as visibleTicks, but against the length passed in. The outer floor of 1 keeps
    // xOf from dividing by zero if that length is 0.
    g.visTicks = juce::jmax (1, juce::jlimit (48, ticksOfClip, view.viewTicks));
    g.ruler = { kGridX, 71.0f, gridW, 14.0f };
    g.overview = { kGridX, 54.0f, gridW, 14.0f };
    return g;
}

int ClipPanelView::tickAtX (float x) const
{
    const auto g = geom();
    // The right edge already belongs to the tick after the last visible one, hence the 1 px held
    // back. On a 384 px grid showing 384 ticks from 0, x 900 is held to 595 and gives tick 383.
    const float held = juce::jlimit (kGridX, kGridX + g.grid.getWidth() - 1.0f, x);
    return juce::jlimit (0, g.clipTicks - 1, g.tickAt (held));
}

bool ClipPanelView::cellAt (juce::Point<float> p, int& tick, int& pitch) const
{
    const auto g = geom();
    // Written as a negated "inside" test so that a coordinate that is not a number also fails.
    // tick and pitch are written only on success.
    if (! (p.x >= kGridX && p.x < g.grid.getRight() && p.y >= kGridY && p.y < g.grid.getBottom()))
        return false;
    const int row = g.rowAt (p.y);
    if (row < 0)
        return false;
    tick = juce::jlimit (0, g.clipTicks - 1, g.tickAt (p.x));
    pitch = g.pitchOfRow (row);
    return true;
}

// Looks for an end zone inside the note under x first, and only then for one just past a note's
// end. atStart is written only when a tick is returned.
int ClipPanelView::edgeAt (float x, float y, bool& atStart) const
{
    const auto g = geom();
    const auto clip = document.clipCopy();
    // The zone reaches 6 px beyond the grid on both sides, so edges at the grid's rim can be held.
    if (! (x >= kGridX - 6.0f && x < g.grid.getRight() + 6.0f && y >= kGridY && y < g.grid.getBottom())
        || clip.count == 0)
        return -1;

    const float step = (float) gridTicks() * g.grid.getWidth() / (float) g.visTicks;   // one grid step, px
    // With a 24 px step, grab is 9.6 px and beyond is 6. A note 24 px wide then has an end zone of
    // 8.4 px (35 %) and a start zone of 4.8 px (20 %), which leaves a body to take hold of between
    // them.
    const float grab = juce::jmax (0.4f * step, 6.0f);
    const float beyond = juce::jmin (0.3f * step, 6.0f);

    // Held back until the loop ends, because a later note may begin right where this one stops,
    // and the note that contains x takes precedence.
    int candidate = -1;
    for (int i = 0; i < clip.count; ++i)
    {
        const auto& n = clip.notes[(size_t) i];
        if (n.pitch < view.lowRow || n.pitch > view.lowRow + view.rows - 1)
            continue;
        const int row = view.lowRow + view.rows - 1 - n.pitch;
        if (! (y >= g.yRow (row) && y < g.yRow (row + 1)))
            continue;

        const float xs = g.xOf (n.start);
        // A length of 0 is measured as one tick, so the note still has a column.
        const float xe = g.xOf (n.start + juce::jmax ((int) n.length, 1));
        const float w = xe - xs;
        if (x >= xs && x < xe)
        {
            if (x >= xe - juce::jmin (0.35f * w, grab))
            {
                atStart = false;
                return n.start;
            }
            if (x < xs + juce::jmin (0.2f * w, 8.0f))
            {
                atStart = true;
                return n.start;
            }
            return -1;   // the body
        }
        if (x >= xe && x < xe + beyond)
            candidate = n.start;   // just past a note's end still grabs that end
    }
    if (candidate >= 0)
        atStart = false;
    return candidate;
}

// The index refers to a copy dropped on return. A caller that reads the note afterwards should use
// the static overload with its own copy, so both come from one snapshot.
int ClipPanelView::noteAtCell (int tick, int pitch) const
{
    return noteAtCell (document.clipCopy(), tick, pitch);
}

int ClipPanelView::noteAtCell (const nolvclip::Clip& clip, int tick, int pitch)
{
    int found = -1;
    // Relies on notes sorted by start and not overlapping: only the last one starting at or before
    // tick is tested. With notes at 0 and 48, each 24 long, tick 30 picks the first, which ended
    // at 24, and the answer is -1.
    for (int i = 0; i < clip.count && clip.notes[(size_t) i].start <= tick; ++i)
        found = i;
    if (found < 0)
        return -1;
    const auto& n = clip.notes[(size_t) found];
    return n.start + n.length > tick && n.pitch == pitch ? found : -1;
}

int ClipPanelView::gridTicks() const
{
    const bool triplet = document.triplet();
    // Triplet steps are two thirds of the straight ones, as 16 is of 24. The codes are not in
    // order of size: 3 is the coarsest grid, and 1 shares the default with unknown values.
    switch (document.snap())
    {
        case 0: return triplet ? 32 : 48;
        case 2: return triplet ? 8 : 12;
        case 3: return triplet ? 64 : 96;
        default: return triplet ? 16 : 24;
    }
}

//==============================================================================
void ClipPanelView::clampRows()
{
    view.rows = juce::jlimit (8, 64, view.rows);
    // Comes after rows, since its limit depends on it: 23 rows allow a bottom pitch up to 105,
    // which puts 127 on the top row.
    view.lowRow = juce::jlimit (0, 128 - view.rows, view.lowRow);
}

void ClipPanelView::clampView()
{
    // The inner jmax gives an empty scroll range when the whole clip is visible.
    view.viewStart = juce::jlimit (0.0, (double) juce::jmax (0, clipTicks() - visibleTicks()), view.viewStart);
    clampRows();
}

void ClipPanelView::shiftView (int rowsDelta)
{
    // A positive delta shows higher pitches. Scrolling leaves the zoom as it is, so onChange is
    // not called.
    view.lowRow += rowsDelta;
    clampView();
    panel.repaint();
}

void ClipPanelView::scrollBy (double ticks)
{
    // Rounded to whole ticks, so a move of less than half a tick does nothing.
    view.viewStart += std::round (ticks);
    clampView();
    panel.repaint();
}

void ClipPanelView::showWholeClip()
{
    view.viewTicks = clipTicks();
    view.viewStart = 0.0;
    clampRows();
    changed();
}

void ClipPanelView::zoomTime (int direction)
{
    const int total = clipTicks();
    const int vis = visibleTicks();
    int target = vis;
    if (direction > 0)
    {
        // Zooming in takes the largest step below the present span, or 48 when there is none.
        target = 48;
        for (int v : kTickLadder)
            if (v < vis)
                target = v;
    }
    else
    {
        for (int v : kTickLadder)
            if (v > vis)
            {
                target = v;
                break;
            }
    }
    // The clip's length acts as a last step: from 768 visible on a 1152-tick clip, the ladder says
    // 1536 and this gives 1152. With the whole clip shown already, target equals vis and nothing
    // is repainted.
    target = juce::jmin (target, total);
    if (target == vis)
        return;

    // From start 100 with 384 visible the centre is 292, so a span of 192 starts at 196, unless a
    // clip end is in the way.
    const double centre = view.viewStart + vis / 2.0;
    view.viewTicks = target;
    view.viewStart = juce::jlimit (0.0, (double) juce::jmax (0, total - juce::jlimit (48, total, target)),
                              centre - target / 2.0);
    clampRows();
    changed();
}

void ClipPanelView::zoomTimeAround (double ticks, float anchorX)
{
    const auto g = geom();
    const int total = g.clipTicks;
    const int old = visibleTicks();
    const int wanted = juce::jlimit (48, juce::jmax (total, 48), (int) std::lround (ticks));
    // Both are compared because a stored request longer than the clip reads as the clip's length;
    // it is still replaced by the real span.
    if (wanted == old && view.viewTicks == wanted)
        return;

    // Keep the tick under anchorX where it is.
    const double f = juce::jlimit (0.0, 1.0, (double) (anchorX - kGridX) / g.grid.getWidth());
    // With 384 visible from 0 and the anchor halfway, the anchor is tick 192, and a span of 192
    // then starts at 96. Near the clip's ends the clamp wins and the anchor moves.
    const double anchor = view.viewStart + f * juce::jmax (old, 1);
    view.viewTicks = wanted;
    const int v = juce::jlimit (48, total, wanted);
    view.viewStart = juce::jlimit (0.0, (double) juce::jmax (0, total - v), anchor - f * v);
    clampRows();
    changed();
}

void ClipPanelView::zoomRows (int direction)
{
    int target = view.rows;
    if (direction > 0)
    {
        if (view.rows <= 8)
            return;
        for (int r : kRowLadder)
            if (r < view.rows)
                target = r;
    }
    else
    {
        if (view.rows >= 64)
            return;
        if (view.rows < 8)
            target = 8;
        else
            for (int r : kRowLadder)
                if (r > view.rows)
                {
                    target = r;
                    break;
                }
    }
    if (target == view.rows)
        return;

    const int newLow = view.lowRow + view.rows / 2 - target / 2;   // the middle row stays in the middle
    // This serves viewStart. Its row clamp still sees the old row count, but both row fields are
    // overwritten just below, which is why newLow is worked out first.
    clampView();
    view.rows = target;
    view.lowRow = juce::jlimit (0, 128 - target, newLow);
    changed();
}

void ClipPanelView::zoomRowsAround (int n, int keptPitch, float f)
{
    n = juce::jlimit (8, 64, n);
    if (n == view.rows)
        return;

    const auto g = geom();
    const float gridH = g.grid.getHeight();
    f = juce::jlimit (0.0f, 1.0f, f);
    const float y = juce::jmin (kGridY + gridH - 0.5f, kGridY + f * gridH);

    // The row that will hold y once the grid has n rows; the anchor pitch goes there.
    int i = 0;
    // Uses the rounding of yRow, so the row found is the one that will be drawn under y.
    while (i < n - 1 && std::round (kGridY + (float) (i + 1) * gridH / (float) n) <= y)
        ++i;

    // pitchOfRow solved for the bottom pitch. Pitch 60 on row 3 of 12 gives 52, and 52 + 12 - 1 -
    // 3 is 60 again.
    const int newLow = keptPitch - n + i + 1;
    clampView();
    view.rows = n;
    view.lowRow = juce::jlimit (0, 128 - n, newLow);
    changed();
}

void ClipPanelView::zoomAroundTick (int ticks, double keepTick, float x, const Geom& g)
{
    // Up doubles the visible span every 80 px, down halves it; the tick grabbed stays under the
    // mouse.
    const int total = g.clipTicks;
    view.viewTicks = juce::jlimit (48, juce::jmax (total, 48), ticks);
    const int vis = visibleTicks();
    // xOf solved for viewStart: to keep tick 100 a quarter of the way across with 192 visible, the
    // view starts at 100 - 48 = 52.
    view.viewStart = juce::jlimit (0.0, (double) juce::jmax (total - vis, 0),
                              keepTick - vis * (double) (x - kGridX) / g.grid.getWidth());
    clampRows();
    changed();
}

void ClipPanelView::showWindow (double first, int ticks)
{
    // Set before clampView, whose limit for viewStart depends on the span.
    view.viewTicks = ticks;
    view.viewStart = first;
    clampView();
    changed();
}

void ClipPanelView::centreWindowAt (float x, const Geom& g)
{
    // The overview spreads the whole clip over the grid's width. Halfway along a 1536-tick clip is
    // tick 768, so a 384-tick window starts at 576.
    view.viewStart = (x - kGridX) / g.grid.getWidth() * g.clipTicks - g.visTicks * 0.5;
    clampView();
}

//==============================================================================
bool ClipPanelView::showClipOfLength (int bars)
{
    // Neither repaints nor calls onChange; a true result tells the caller that the view was reset.
    if (bars == view.shownBars)
        return false;
    view.shownBars = bars;
    view.viewTicks = bars * nolvclip::kTicksPerBar;
    view.viewStart = 0.0;
    clampView();
    return true;
}

bool ClipPanelView::trackPlayhead (int t, bool mayTurn)
{
    if (t == view.lastPlayTick)
        return false;
    // Stored even when no turn is allowed, so a playhead standing off the page does not turn it
    // later until it moves.
    view.lastPlayTick = t;

    const int vis = visibleTicks();
    // A negative position is recorded but never turns the page. With 192 visible, tick 400 turns
    // to 400 - 16 = 384; near the clip's end the start is pulled back so the page stays full.
    if (t >= 0 && view.followPlayhead && mayTurn && (t < view.viewStart || t >= view.viewStart + vis))
    {
        // Turn to the page that holds the playhead; pages start at multiples of the view's width.
        view.viewStart = juce::jlimit (0.0, (double) juce::jmax (0, clipTicks() - vis), (double) (t - t % vis));
        clampRows();
    }
    return true;
}
} // namespace nolvui::clip
