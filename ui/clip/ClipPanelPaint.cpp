// Painting the clip panel, part 1: background, keyboard column, row shading, grid lines, the cell
// being played, the notes and their slides. Reads the panel and the processor; changes nothing.
#include "ui/clip/ClipPanel.h"

#include "processor/clip/ClipScales.h"
#include "ui/toolkit/Palette.h"

#include <cmath>

namespace nolvui::clip
{
namespace
{
// Indexed by pitch modulo 12 with C at 0, so the true entries 1, 3, 6, 8 and 10 are the sharps.
constexpr bool kBlackKey[12] = { false, true, false, true, false, false, true, false, true, false, true, false };

juce::Colour black (int alpha) { return juce::Colour (0x00000000).withAlpha ((juce::uint8) alpha); }

// The keyboard column's labels use the platform's monospaced face in bold.
juce::Font keyLabelFont (float height)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::bold);
}

// The smallest multiple of step that is not below from. Adding step before the second modulo keeps
// the remainder positive for negative input: from 100 with step 24 the remainder is 4 and the
// result 120; from -10 it is 14 and the result 0. The step must be above zero.
int firstMultipleFrom (int from, int step)
{
    const int r = ((from % step) + step) % step;
    return r == 0 ? from : from + step - r;
}
} // namespace

// Layers are painted back to front, so the order of the calls decides what covers what. The
// geometry comes from the same clip copy that the notes, slides, lane and overview are drawn from,
// which keeps them in agreement within a frame.
void ClipPanel::paint (juce::Graphics& g)
{
    // One copy of the clip for the whole frame: a host thread may replace the clip meanwhile.
    const auto shown = document.clipCopy();
    const auto geo = view.geomFor (shown.endTick());

    paintBackground (g);
    paintKeys (g, geo);
    paintRows (g, geo);

    {
        // Grid lines, the played cell, notes and slides stay inside the grid.
        juce::Graphics::ScopedSaveState clipToGrid (g);
        // The clip region takes whole pixels, hence the rounding. It ends with this block, because
        // the ruler, lane and overview lie outside the grid.
        g.reduceClipRegion (212, 88, (int) std::round (geo.grid.getWidth()), (int) std::round (geo.grid.getHeight()));
        paintGrid (g, geo);
        paintNotes (g, geo, shown);
        paintSlides (g, geo, shown);
    }

    paintRuler (g, geo);

    if (const auto lasso = gestures.lassoArea(); lasso.getWidth() > 0.0f && lasso.getHeight() > 0.0f)
    {
        // The grid's clip region is no longer in force here, so the lasso is cut to the grid by
        // hand.
        const auto band = lasso.getIntersection (geo.grid);
        g.setColour (kPanelHeaderInk.withAlpha ((juce::uint8) 0x1a));
        g.fillRect (band);
        g.setColour (kPanelHeaderInk.withAlpha ((juce::uint8) 0xbf));
        g.drawRect (band, 1.0f);
    }

    // The frame follows the grid's contents and the lasso so that neither covers it.
    g.setColour (juce::Colour (0xcc5e1818));
    g.drawRect (geo.grid, 1.0f);

    if (view.laneVisible())
        paintLane (g, geo, shown);
    paintOverview (g, geo, shown);
    paintCaptions (g);
}

void ClipPanel::paintBackground (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // On a full page the background runs square to the panel's edges; otherwise it is a rounded
    // plate set in by 2 px.
    if (view.fullPage())
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a0505), w / 2.0f, 0.0f,
                                                 juce::Colour (0xff070101), w / 2.0f, h, false));
        g.fillRect (0.0f, 0.0f, w, h);
        g.setColour (juce::Colour (0xff5e1818));
        g.drawRect (0.0f, 0.0f, w, h, 1.0f);
        return;
    }

    // The inset leaves room for the outer half of the 1.2 px outline, and jmax keeps the size from
    // going negative when the panel is under 4 px.
    const juce::Rectangle<float> area (2.0f, 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff160404), area.getCentreX(), area.getY(),
                                             juce::Colour (0xff060101), area.getCentreX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (0xff5e1818));
    g.drawRoundedRectangle (area, 4.0f, 1.2f);
}

void ClipPanel::paintKeys (juce::Graphics& g, const Geom& geo)
{
    const float gridH = geo.grid.getHeight();
    g.setColour (juce::Colour (0xff0a0303));
    g.fillRect (168.0f, 88.0f, 40.0f, gridH);

    for (int i = 0; i < geo.rows; ++i)
    {
        const int p = geo.pitchOfRow (i);
        // The second modulo keeps the index within 0 to 11 even for a negative pitch.
        const int c = ((p % 12) + 12) % 12;
        const bool blackKey = kBlackKey[c];
        const float y = geo.yRow (i);
        // Taking the height from the next row's top makes neighbouring rows meet exactly, with no
        // gap or overlap.
        const float h = geo.yRow (i + 1) - y;

        juce::Colour key;
        if (gestures.mode() == ClipPanelGestures::KeyAudition && p == gestures.auditionNote())
            key = juce::Colour (blackKey ? 0xffc41e3a : 0xffe62d49);   // the key sounding now
        else
            key = juce::Colour (blackKey ? 0xff1c1a18 : (c == 0 ? 0xff46352f : 0xff35302d));
        g.setColour (key);
        // Black keys cover only 25.6 of the 40 px, and the dark column behind them shows on the
        // right.
        g.fillRect (168.0f, y, blackKey ? 25.6f : 40.0f, h);

        g.setColour (black (0x8c));
        g.fillRect (168.0f, y + h - 1.0f, 40.0f, 1.0f);

        // A C is labelled from 7 px of row height and the other white keys from 13 px, so at 10 px
        // only the Cs carry names.
        const bool label = ! blackKey && ((c == 0 && h >= 7.0f) || h >= 13.0f);
        if (label)
        {
            g.setColour (juce::Colour (c == 0 ? 0xffe8697a : 0xffc2b193));
            g.setFont (keyLabelFont (juce::jmin (h - 1.0f, 9.0f)));
            g.drawText (clipNoteName (p), juce::Rectangle<float> (171.0f, y, 34.0f, juce::jmax (h, 0.0f)),
                        juce::Justification::centredRight, false);
        }
    }

    g.setColour (juce::Colour (0xcc5e1818));
    g.drawRect (juce::Rectangle<float> (168.0f, 88.0f, 40.0f, gridH), 1.0f);
}

void ClipPanel::paintRows (juce::Graphics& g, const Geom& geo)
{
    const auto& doc = document;
    const int type = doc.scaleType();
    const int root = doc.scaleRoot();
    // The limit keeps the table lookup in range whatever scale number the document returns.
    const int mask = nolvclip::kClipScales[juce::jlimit (0, nolvclip::kNumClipScales - 1, type)].mask;
    const float gridW = geo.grid.getWidth();

    for (int i = 0; i < geo.rows; ++i)
    {
        const int p = geo.pitchOfRow (i);
        const int c = ((p % 12) + 12) % 12;
        const float y = geo.yRow (i);
        const float h = geo.yRow (i + 1) - y;

        // With a scale chosen, shading follows the scale: rows outside it are darkened, root rows
        // tinted and the others left plain. Type 0 shades the black keys instead.
        if (type != 0)
        {
            // Semitones above the root, used as the bit number in the scale's mask. Pitch 62 with
            // root 9 gives 53 % 12 = 5, so bit 5 decides.
            const int k = (((p - root) % 12) + 12) % 12;
            if (((mask >> k) & 1) == 0)
            {
                g.setColour (black (0x80));
                g.fillRect (212.0f, y, gridW, h);
            }
            else if (k == 0)
            {
                g.setColour (juce::Colour (0x1adc502d));
                g.fillRect (212.0f, y, gridW, h);
            }
        }
        else if (kBlackKey[c])
        {
            g.setColour (black (0x38));
            g.fillRect (212.0f, y, gridW, h);
        }

        // The line along each row's bottom edge is stronger under a C, which marks the octaves.
        g.setColour (juce::Colour (c == 0 ? 0x80c43c23 : 0x38c43c23));
        g.fillRect (212.0f, geo.yRow (i + 1) - 1.0f, gridW, 1.0f);
    }
}

void ClipPanel::paintGrid (juce::Graphics& g, const Geom& geo)
{
    const float gridW = geo.grid.getWidth(), gridH = geo.grid.getHeight();
    const int first = (int) std::floor (geo.viewStart);
    const int end = (int) std::ceil (geo.viewStart + geo.visTicks);
    const int step = view.gridTicks();
    // Decides whether grid steps are drawn at all. A 960 px grid showing 3840 ticks has 0.25 px
    // per tick, so a step of 12 takes 3 px and is left out, while a step of 24 takes 6 px and is
    // drawn.
    const float pxPerTick = gridW / (float) geo.visTicks;

    // Grid steps narrower than 4 px would only grey the grid out.
    if ((float) step * pxPerTick >= 4.0f)
        for (int t = firstMultipleFrom (first, step); t <= end; t += step)
        {
            // Multiples of 96 belong to the loop below; these colours are translucent, so drawing
            // a line twice would make it too strong.
            if (t % 96 == 0)
                continue;
            const float x = juce::jlimit (212.0f, 212.0f + gridW - 1.0f, geo.xOf (t));
            g.setColour (juce::Colour (t % 48 == 0 ? 0x4cdc502d : 0x29dc502d));
            g.fillRect (x, 88.0f, 1.0f, gridH);
        }

    for (int t = firstMultipleFrom (first, 96); t <= end; t += 96)
    {
        const bool bar = t % nolvclip::kTicksPerBar == 0;
        const float width = bar ? 2.0f : 1.0f;
        // A bar line is 2 px wide and starts 1 px early to sit centred on its tick. The limits
        // then keep its full width inside the grid at both edges.
        const float x = juce::jmax (212.0f, juce::jmin (bar ? geo.xOf (t) - 1.0f : geo.xOf (t), 212.0f + gridW - width));
        g.setColour (juce::Colour (bar ? 0xd9dc502d : 0x99dc502d));
        g.fillRect (x, 88.0f, width, gridH);
    }

    // Loaded once, so the range test and the position below use the same tick even if the playhead
    // moves on meanwhile.
    const int playing = shared.clipTick.load();
    if (playing >= geo.viewStart && playing < end)
    {
        // The whole grid cell lights up, not one tick: at tick 100 with a step of 24, the band
        // runs from 96 to 120.
        const int c0 = playing - playing % step;
        g.setColour (juce::Colour (0x339e1f14));
        g.fillRect (geo.xOf (c0), 88.0f, geo.xOf (c0 + step) - geo.xOf (c0), gridH);
    }
}

void ClipPanel::paintNotes (juce::Graphics& g, const Geom& geo, const nolvclip::Clip& clip)
{
    const int playing = shared.clipTick.load();
    const int end = (int) std::ceil (geo.viewStart + geo.visTicks);

    // Selected notes are drawn last, on top.
    for (const bool selectedPass : { false, true })
        for (int i = 0; i < clip.count; ++i)
        {
            const auto& n = clip.notes[(size_t) i];
            // The range is checked first because the start tick serves as the index into the
            // selection bits.
            const bool selected = n.start >= 0 && n.start < nolvclip::kMaxTicks && selection.test ((size_t) n.start);
            if (selected != selectedPass)
                continue;
            // Drops notes wholly outside the view. One that only crosses an edge is kept, and
            // paint's clip region cuts it off.
            if (n.pitch < geo.lowRow || n.pitch > geo.lowRow + geo.rows - 1 || n.start + n.length <= geo.viewStart || n.start >= end)
                continue;

            // Rows count downwards from the highest pitch: with lowRow 48 and 24 rows, pitch 60
            // lands in row 11.
            const int r = geo.lowRow + geo.rows - 1 - n.pitch;
            const float y0 = geo.yRow (juce::jlimit (0, geo.rows, r));
            const float y1 = geo.yRow (juce::jlimit (0, geo.rows, r + 1));
            const float x0 = geo.xOf (n.start);
            const float x1 = geo.xOf (n.start + juce::jmax ((int) n.length, 1));
            const float w = juce::jmax (x1 - x0 - 2.0f, 0.0f);
            const float h = juce::jmax (y1 - y0 - 2.0f, 0.0f);
            // After the 1 px margin on each side, a note with less than 2 px left either way is
            // not drawn.
            if (w < 2.0f || h < 2.0f)
                continue;

            // The end tick is exclusive: a note at 96 with length 24 is lit from tick 96 to 119,
            // so notes that touch are not lit together.
            paintNote (g, { x0 + 1.0f, y0 + 1.0f, w, h }, n.start <= playing && playing < n.start + n.length,
                       selected, clipNoteName (n.pitch), (n.flags & nolvclip::kFlagAccent) != 0);
        }
}

// A slide goes from a note to the next one in the array, so the curves make sense only while the
// notes are kept in order of start.
void ClipPanel::paintSlides (juce::Graphics& g, const Geom& geo, const nolvclip::Clip& clip)
{
    const float gridRight = 212.0f + geo.grid.getWidth();

    // The middle of a pitch's row band; pitches off screen sit at the grid's edge.
    const auto rowMiddle = [&] (int pitch)
    {
        const int r = juce::jlimit (0, geo.rows, geo.lowRow + geo.rows - 1 - pitch);
        return (geo.yRow (r) + geo.yRow (juce::jmin (r + 1, geo.rows))) / 2.0f;
    };

    for (int i = 0; i < clip.count; ++i)
    {
        const auto& n = clip.notes[(size_t) i];
        if ((n.flags & nolvclip::kFlagSlide) == 0)
            continue;

        // The last note slides into the first one, across the loop.
        const bool last = i + 1 == clip.count;
        // With a single note the target is the note itself, and its slide runs level to the end of
        // the clip.
        const auto& target = clip.notes[last ? 0 : (size_t) i + 1];
        const float xa = geo.xOf (n.start + n.length) - 1.0f;
        // The loop's slide ends at the clip's right edge but at the first note's pitch.
        const float xb = last ? geo.xOf (geo.clipTicks) : geo.xOf (target.start) + 1.0f;
        // Skipped only when both ends lie off the same side. A curve that starts left of the view
        // and ends right of it still crosses the grid.
        if ((xa < 212.0f && xb < 212.0f) || (xa > gridRight && xb > gridRight))
            continue;

        const float ya = rowMiddle (n.pitch);
        const float yb = rowMiddle (target.pitch);
        // Half the gap, but at least 4 px, so notes that touch still get a visible bend. The
        // control points share the height of their ends, which makes the curve leave and arrive
        // level.
        const float d = juce::jmax (xb - xa, 8.0f) / 2.0f;
        juce::Path path;
        path.startNewSubPath (xa - 3.0f, ya);
        path.cubicTo (xa + d, ya, xb - d, yb, xb + 3.0f, yb);

        // The wider dark stroke goes underneath as an edge, so the slide stands out against notes
        // it crosses.
        g.setColour (black (0x99));
        g.strokePath (path, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xffffd27a));
        g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace nolvui::clip
