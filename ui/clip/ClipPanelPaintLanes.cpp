// Painting the clip panel, part 2: the ruler, the velocity lane with its accent and slide strip,
// the overview strip, the group captions, and one note body.
#include "ui/clip/ClipPanel.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <cmath>

namespace nolvui::clip
{
namespace
{
juce::Colour white (int alpha) { return juce::Colour (0x00ffffff).withAlpha ((juce::uint8) alpha); }
juce::Colour black (int alpha) { return juce::Colour (0x00000000).withAlpha ((juce::uint8) alpha); }

// Gives from itself when that is already a multiple, so a line exactly at the view's start is not
// lost: 96 with step 96 stays 96. The step must be above zero.
int firstMultipleFrom (int from, int step)
{
    const int r = ((from % step) + step) % step;
    return r == 0 ? from : from + step - r;
}

// An accent or slide box: filled when the flag is set, a faint outline when not.
void flagBox (juce::Graphics& g, juce::Rectangle<float> box, bool on, juce::uint32 argb)
{
    const juce::Colour c (argb);
    if (on)
    {
        g.setColour (c);
        g.fillRoundedRectangle (box, 1.0f);
    }
    else
    {
        // Replaces the colour's own alpha, so the outline keeps the hue of the filled box.
        g.setColour (c.withAlpha ((juce::uint8) 0x73));
        // The half pixel inset keeps the 1 px stroke inside the box. The height of 5 is fixed to
        // suit the 6 px boxes that paintLane passes; a different box height needs a change here.
        g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, box.getWidth() - 1.0f, 5.0f, 1.0f, 1.0f);
    }
}
} // namespace

void ClipPanel::paintRuler (juce::Graphics& g, const Geom& geo)
{
    const float gridW = geo.grid.getWidth();
    g.setColour (juce::Colour (0xff0b0202));
    g.fillRect (geo.ruler);
    g.setColour (juce::Colour (0xff3a1416));
    g.drawRect (geo.ruler, 1.0f);

    juce::Graphics::ScopedSaveState state (g);
    // Set after the ruler's background and frame are drawn, so only the marks and labels are cut.
    // A bar number near the right edge would otherwise run out of the ruler.
    g.reduceClipRegion (212, 71, (int) std::round (gridW), 14);

    const int first = (int) std::floor (geo.viewStart);
    const int end = (int) std::ceil (geo.viewStart + geo.visTicks);
    const int step = view.gridTicks();
    const float pxPerTick = gridW / (float) geo.visTicks;

    // The same 4 px limit as in paintGrid, so the small ruler marks appear and vanish together
    // with the grid lines they belong to.
    if ((float) step * pxPerTick >= 4.0f)
    {
        g.setColour (juce::Colour (0xff6a4a48));
        for (int t = firstMultipleFrom (first, step); t <= end; t += step)
            if (t % 96 != 0)
                g.fillRect (geo.xOf (t), 82.0f, 1.0f, 3.0f);
    }

    g.setFont (nolvFont (8.5f, true));
    // A beat needs 30 px for its label. At 0.25 px per tick a beat is 24 px wide, and only the
    // bars are numbered.
    const bool beatLabels = 96.0f * pxPerTick >= 30.0f;
    for (int t = firstMultipleFrom (first, 96); t <= end; t += 96)
    {
        const bool bar = t % nolvclip::kTicksPerBar == 0;
        const float x = geo.xOf (t);
        g.setColour (bar ? kRulerBarInk : kRulerBeatInk);
        if (bar)
            g.fillRect (x, 72.0f, 1.0f, 13.0f);
        else
            g.fillRect (x, 79.0f, 1.0f, 6.0f);

        if (bar || beatLabels)
        {
            // Bars and beats both count from one: tick 0 reads "1" and tick 96, one beat later,
            // reads "1.2".
            juce::String label (t / nolvclip::kTicksPerBar + 1);
            if (! bar)
                label << "." << (t % nolvclip::kTicksPerBar) / 96 + 1;
            g.drawText (label, juce::Rectangle<float> (x + 3.0f, 71.0f, 40.0f, 14.0f), juce::Justification::centredLeft, false);
        }
    }
}

void ClipPanel::paintLane (juce::Graphics& g, const Geom& geo, const nolvclip::Clip& clip)
{
    const auto lane = geo.lane;
    const float laneTop = lane.getY(), laneH = lane.getHeight(), gridW = lane.getWidth();
    const int first = (int) std::floor (geo.viewStart);
    const int end = (int) std::ceil (geo.viewStart + geo.visTicks);

    g.setColour (juce::Colour (0xff0a0303));
    g.fillRect (lane);

    // The value area: velocity 100 reaches vt, velocity 0 would sit on vb.
    const float vt = laneTop + 14.0f;
    // What remains below the 14 px strip and above a 3 px margin: a 60 px lane leaves 43 px. Both
    // limits stop at zero, so a very low lane cannot turn the stems upside down.
    const float vh = juce::jmax (juce::jmax (laneH - 14.0f, 0.0f) - 3.0f, 0.0f);
    const float vb = vt + vh;
    {
        juce::Graphics::ScopedSaveState state (g);
        // Rounds outwards, so pixels the lane covers only in part are still painted. The clip
        // holds back the velocity dots, which reach past their stems.
        g.reduceClipRegion (lane.getSmallestIntegerContainer());

        for (int t = firstMultipleFrom (first, 96); t <= end; t += 96)
        {
            g.setColour (juce::Colour (t % nolvclip::kTicksPerBar == 0 ? 0x99dc502d : 0x40dc502d));
            g.fillRect (geo.xOf (t), laneTop, 1.0f, laneH);
        }

        g.setColour (juce::Colour (0x59c43c23));   // under the accent and slide strip
        g.fillRect (212.0f, laneTop + 12.0f, gridW, 1.0f);
        g.setColour (juce::Colour (0x2ec43c23));   // the 50 % line
        g.fillRect (212.0f, std::round (vt + vh / 2.0f), gridW, 1.0f);

        for (int i = 0; i < clip.count; ++i)
        {
            const auto& n = clip.notes[(size_t) i];
            // Only time is tested here, not pitch, so notes above or below the visible rows still
            // show their velocity and flags.
            if (n.start + n.length <= geo.viewStart || n.start >= end)
                continue;
            const bool selected = n.start < nolvclip::kMaxTicks && selection.test ((size_t) n.start);
            // The ends are cut to the grid, so a note that began before the view has its boxes and
            // stem at the visible left edge and not out of sight.
            const float xL = juce::jmax (212.0f, geo.xOf (n.start));
            const float xR = juce::jmin (212.0f + gridW, geo.xOf (n.start + n.length));
            const float half = (xR - xL) / 2.0f;
            // The visible width is split into an accent half and a slide half. At 40 px each box
            // is 17.5 px wide, the first from 1.5 to 19 and the second from 21 to 38.5. Very short
            // notes keep boxes of 2 px.
            const float bw = juce::jmax (half - 2.5f, 2.0f);

            flagBox (g, { xL + 1.5f, laneTop + 3.0f, bw, 6.0f }, (n.flags & nolvclip::kFlagAccent) != 0, 0xfffff4d6);
            flagBox (g, { xL + half + 1.0f, laneTop + 3.0f, bw, 6.0f }, (n.flags & nolvclip::kFlagSlide) != 0, 0xffffd27a);

            // The stem stands 5 px in from the note's left end, or in the middle when the visible
            // part is under 10 px wide.
            const float o = juce::jmin (half, 5.0f);
            // Height is proportional to velocity: 75 in a 40 px value area puts the dot 30 px
            // above vb.
            const float top = vb - (float) n.velocity * vh / 100.0f;
            g.setColour (selected ? kPanelHeaderInk : juce::Colour (0xffe62d49));
            g.fillRect (xL + o - 0.75f, top, 1.5f, vb - top);
            g.setColour (juce::Colour (selected ? 0xffffffff : 0xffff7183));
            g.fillEllipse (xL + o - 2.6f, top - 2.6f, 5.2f, 5.2f);
        }
    }
    g.setColour (juce::Colour (0xcc5e1818));
    g.drawRect (lane, 1.0f);

    g.setColour (juce::Colour (0xffe8697a));
    // These labels sit left of the lane, in the keyboard column, so they are drawn after the
    // lane's clip region has been lifted.
    g.setFont (nolvFont (9.0f, true).withExtraKerningFactor (0.06f));
    g.drawText ("ACC SL", juce::Rectangle<float> (168.0f, std::round (laneTop), 40.0f, 12.0f), juce::Justification::centredRight, true);
    g.drawText ("VEL", juce::Rectangle<float> (168.0f, std::round (vb - 10.0f), 40.0f, 10.0f), juce::Justification::centredRight, true);
}

void ClipPanel::paintOverview (juce::Graphics& g, const Geom& geo, const nolvclip::Clip& clip)
{
    const auto strip = geo.overview;
    const float gridW = strip.getWidth();
    // The strip spans the whole clip whatever the zoom. The float type keeps the divisions below
    // from being cut to whole numbers, and they need a clip length above zero.
    const float total = (float) geo.clipTicks;

    g.setColour (juce::Colour (0xff0b0202));
    g.fillRect (strip);
    g.setColour (juce::Colour (0xff3a1416));
    g.drawRect (strip, 1.0f);

    g.setColour (juce::Colour (0x73dc502d));
    // Starts at 1 and stops before the last bar's end, since the frame already marks both ends. A
    // clip of one bar gets no line.
    for (int b = 1; b < clip.bars; ++b)
        g.fillRect (std::round (212.0f + (float) (b * nolvclip::kTicksPerBar) * gridW / total), 55.0f, 1.0f, 12.0f);

    if (clip.count > 0)
    {
        // The limits start at the opposite ends of the MIDI range so that the first note replaces
        // both.
        int lo = 127, hi = 0;
        for (int i = 0; i < clip.count; ++i)
        {
            lo = juce::jmin (lo, (int) clip.notes[(size_t) i].pitch);
            hi = juce::jmax (hi, (int) clip.notes[(size_t) i].pitch);
        }
        // A narrow range is shown as at least six semitones, so a flat line sits in the middle.
        if (hi - lo < 6)
        {
            // If all notes are at 60, lo becomes 57 and hi 63, and the line is drawn at 56 + 3 * 8
            // / 6 = 60. The widening also keeps the divisor below from being zero.
            lo -= (6 - (hi - lo)) / 2;
            hi = lo + 6;
        }
        g.setColour (kNavNoteInk);
        for (int i = 0; i < clip.count; ++i)
        {
            const auto& n = clip.notes[(size_t) i];
            const float xs = 212.0f + (float) n.start * gridW / total;
            const float xe = 212.0f + (float) (n.start + n.length) * gridW / total;
            g.fillRect (xs + 0.25f, 56.0f + (float) (hi - n.pitch) * 8.0f / (float) (hi - lo),
                        juce::jmax (xe - xs - 0.5f, 1.0f), 2.0f);
        }
    }

    const int playing = shared.clipTick.load();
    // A playhead below zero or past the end of the clip draws no marker.
    if (playing >= 0 && playing < geo.clipTicks)
    {
        g.setColour (juce::Colour (0xffff6a3d));
        g.fillRect (212.0f + (float) playing * gridW / total, 55.0f, 1.0f, 12.0f);
    }

    // The window shows which part of the clip the grid displays: a view from tick 384 over 768
    // ticks of 1536 covers the strip from a quarter to three quarters.
    const float wx0 = 212.0f + (float) geo.viewStart * gridW / total;
    const float wx1 = 212.0f + (float) (geo.viewStart + geo.visTicks) * gridW / total;
    const juce::Rectangle<float> window (wx0, 54.75f, juce::jmax (wx1 - wx0, 0.0f), 12.5f);
    const auto mode = gestures.mode();
    const bool dragging = mode == ClipPanelGestures::OverviewPan || mode == ClipPanelGestures::OverviewStart || mode == ClipPanelGestures::OverviewEnd;
    g.setColour (kPanelHeaderInk.withAlpha ((juce::uint8) (dragging ? 0x29 : 0x1a)));
    g.fillRoundedRectangle (window, 1.5f);
    g.setColour (kPanelHeaderInk);
    g.drawRoundedRectangle (window, 1.5f, 1.5f);
    // The two grips are 3 px wide and centred on the window's edges. The right one uses the
    // window's own width, so it follows the limit applied above.
    g.fillRoundedRectangle (wx0 - 1.5f, 56.75f, 3.0f, 8.5f, 1.0f);
    g.fillRoundedRectangle (wx0 + window.getWidth() - 1.5f, 56.75f, 3.0f, 8.5f, 1.0f);
}

void ClipPanel::paintCaptions (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffe8697a));
    g.setFont (nolvFont (9.0f, true).withExtraKerningFactor (0.1f));
    // Placed from the button's position, so the caption moves with the toolbar and ends 4 px short
    // of the button. The ROWS caption below keeps the same gap.
    g.drawText ("ZOOM", juce::Rectangle<float> ((float) toolbar.zoomOutButton.getX() - 44.0f, 22.0f, 40.0f, 18.0f),
                juce::Justification::centredRight, true);
    g.drawText ("ROWS", juce::Rectangle<float> ((float) toolbar.moreRowsButton.getX() - 42.0f, 22.0f, 38.0f, 18.0f),
                juce::Justification::centredRight, true);
    g.drawText ("TRIGGER", juce::Rectangle<float> (16.0f, 202.0f, 120.0f, 12.0f), juce::Justification::centredLeft, true);
}

// Paints from back to front: halo, shadow, body, shine, selection wash and outline, grip, accent
// bar, name. The halo reaches 2 px beyond r into neighbouring notes, which is why paintNotes draws
// selected notes in a second pass.
void ClipPanel::paintNote (juce::Graphics& g, juce::Rectangle<float> r, bool playing, bool selected,
                           const juce::String& name, bool accent)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // The corner radius is 30 % of the height, up to 2.5 px: a 6 px note gets 1.8, so low notes do
    // not turn into pills.
    const float k = juce::jmin (0.3f * h, 2.5f);

    if (selected)   // a dark halo sets a selected note apart from its neighbours
    {
        g.setColour (black (0xeb));
        g.fillRoundedRectangle (x - 2.0f, y - 2.0f, juce::jmax (w + 4.0f, 0.0f), juce::jmax (h + 4.0f, 0.0f), k + 2.0f);
    }

    // The shadow has the body's size but lies 1 px lower, so it shows only along the bottom edge.
    g.setColour (black (0x80));
    g.fillRoundedRectangle (x, y + 1.0f, w, h, k);

    juce::ColourGradient body (juce::Colour (playing ? 0xffff7183 : 0xffe62d49), 0.0f, y,
                               juce::Colour (playing ? 0xffa81428 : 0xff7c0c1d), 0.0f, y + h, false);
    body.addColour (0.5, juce::Colour (playing ? 0xffff5060 : 0xffc41e3a));
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, k);

    // An accented note goes without the shine, because the accent bar further down takes the same
    // place along the top.
    if (! accent)
    {
        // The shine is 22 % of the height, held between 1 and 4 px: 2.2 px on a 10 px note.
        const float s = 0.22f * h < 1.0f ? 1.0f : juce::jmin (0.22f * h, 4.0f);
        g.setColour (white (0x52));
        g.fillRoundedRectangle (x + 1.4f, y + 0.8f, juce::jmax (w - 2.8f, 0.0f), s, k / 2.0f);
    }

    if (selected)
    {
        // The wash is laid over the body, and a playing note gets a stronger white one, so
        // playback stays visible within a selection.
        g.setColour (playing ? white (0xd9) : kPanelHeaderInk.withAlpha ((juce::uint8) 0x80));
        g.fillRoundedRectangle (r, k);
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (x + 0.75f, y + 0.75f, juce::jmax (w - 1.5f, 0.0f), juce::jmax (h - 1.5f, 0.0f),
                                juce::jmax (k - 0.5f, 0.5f), 1.5f);
    }
    else
    {
        g.setColour (black (0xd9));
        g.drawRoundedRectangle (r, k, 1.0f);
        g.setColour (juce::Colour (0x8cff8f9c));
        g.drawRoundedRectangle (x + 1.0f, y + 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f),
                                juce::jmax (k - 0.8f, 0.5f), 0.8f);
    }

    // Notes of 8 px or less have no room for the grip beside their outline and are drawn without
    // it.
    if (w > 8.0f)   // the grip at the right end
    {
        g.setColour (selected ? black (0x61) : white (0x61));
        g.fillRect (x + w - 3.5f, y + 1.5f, 2.0f, juce::jmax (h - 3.0f, 1.0f));
    }

    if (accent)
    {
        // A quarter of the height, held between 2 and 5 px: a 12 px note gets a 3 px bar.
        const float a = 0.25f * h < 2.0f ? 2.0f : juce::jmin (0.25f * h, 5.0f);
        g.setColour (juce::Colour (selected ? 0xff5a0a16 : 0xfffff4d6));
        g.fillRect (x + 1.5f, y + 1.0f, juce::jmax (w - 3.0f, 1.0f), a);
    }

    // The name needs more than 24 px of width and at least 9 px of height. Text is 2 px lower than
    // the note and stops growing at 9 px, so a 9 px note gets 7 px text and an 11 px note the full
    // size.
    if (name.isNotEmpty() && w > 24.0f && h >= 9.0f)
    {
        g.setFont (nolvFont (juce::jmin (h - 2.0f, 9.0f), true));
        g.setColour (selected ? juce::Colour (0xff3a0610) : white (0xeb));
        // Rounded to whole pixels, as the note's own position can be fractional and would blur
        // such small text.
        g.drawText (name, juce::Rectangle<float> (std::round (x + 4.0f), std::round (y), std::round (juce::jmax (w - 8.0f, 0.0f)), std::round (h)),
                    juce::Justification::centredLeft, false);
    }
}
} // namespace nolvui::clip
