// The clip panel painted: the CLIP page playing factory bassline 0 with a selection and the
// playhead, and the compact layout with a scale, a triplet grid, slides and a zoomed view.
// Pixels are checked where the layout puts things; both pictures are written as snapshots.
#include "tests/editor/ClipTestSupport.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/Palette.h"
#include "tests/ClipDocumentProbe.h"

using namespace cliptest;

namespace
{
class ClipPaint : public ClipPanelPaintTest
{
protected:
    // Plays the clip as a preview until the play position reaches tick.
    void previewTo (int tick)
    {
        auto* clipOn = proc->apvts().getParameter ("clipOn");
        ASSERT_NE (clipOn, nullptr);
        clipOn->setValueNotifyingHost (1.0f);
        proc->shared().clipPreview = true;
        proc->shared().clipPreviewRestart = true;
        for (int i = 0; i < 1000 && proc->shared().clipTick.load() < tick; ++i)
            block();
        ASSERT_GE (proc->shared().clipTick.load(), tick);
        ASSERT_NE (proc->shared().clipPlayState.load(), 0);
    }

    juce::Image paint() { return panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f); }

    static float brightness (juce::Colour c) { return c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue(); }

    // Centre of the note starting at start, in the last three quarters of its body (clear of its name).
    juce::Point<int> noteBody (int start, int length, int pitch) const
    {
        const auto g = panel->geom();
        const int row = g.lowRow + g.rows - 1 - pitch;
        return { (int) (g.xOf (start) + 0.75f * (g.xOf (start + length) - g.xOf (start))),
                 (int) ((g.yRow (row) + g.yRow (row + 1)) / 2.0f) };
    }
};
} // namespace

TEST_F (ClipPaint, TheClipPagePlayingBasslineZeroWithASelection)
{
    doc().applyClipPattern (0);
    setClip (ClipDocumentProbe::clip (doc()));
    previewTo (130);
    const int playTick = proc->shared().clipTick.load();
    selection() = bits ({ 216, 240, 264 });   // the third beat's three notes
    panel->timerCallback();
    const auto img = paint();
    editortest::writeSnapshot (img, "clip-page-bassline0");
    const auto g = panel->geom();

    // Selected notes are lit, unselected ones deep red; the one playing is brighter than the rest.
    ASSERT_GE (playTick, 120);
    ASSERT_LT (playTick, 144);
    const auto sel = noteBody (240, 24, 33), plain = noteBody (24, 24, 33), played = noteBody (120, 24, 33);
    EXPECT_GT (brightness (img.getPixelAt (sel.x, sel.y)), brightness (img.getPixelAt (plain.x, plain.y)) + 0.5f);
    EXPECT_GT (img.getPixelAt (plain.x, plain.y).getRed(), 150);
    EXPECT_LT (img.getPixelAt (plain.x, plain.y).getGreen(), 80);
    EXPECT_GT (brightness (img.getPixelAt (played.x, played.y)), brightness (img.getPixelAt (plain.x, plain.y)) + 0.2f);

    // The overview's playhead (under the view window's faint fill) and the played cell's tint.
    // A 1 px line at a fractional x covers two pixel columns in part.
    const int ph = (int) (212.0f + (float) playTick * g.grid.getWidth() / 384.0f);
    const int headRed = juce::jmax (img.getPixelAt (ph, 57).getRed(), img.getPixelAt (ph + 1, 57).getRed());
    EXPECT_GT (headRed, 130);
    EXPECT_LT (img.getPixelAt (ph - 4, 57).getRed(), 60);   // above the note marks
    const int cellStart = playTick - playTick % 24;
    const int emptyRow = g.lowRow + g.rows - 1 - 45;   // no note on pitch 45
    const int ry = (int) g.yRow (emptyRow) + 3;
    const int inCell = (int) g.xOf (cellStart) + 3, outCell = (int) g.xOf (cellStart + 48) + 3;
    EXPECT_GT (img.getPixelAt (inCell, ry).getRed(), img.getPixelAt (outCell, ry).getRed());

    // Keyboard column: the C key (pitch 36) and a black key (pitch 37) in their colours.
    const auto keyRow = [&] (int pitch) { return (int) ((g.yRow (g.lowRow + g.rows - 1 - pitch) + g.yRow (g.lowRow + g.rows - pitch)) / 2.0f); };
    EXPECT_EQ (img.getPixelAt (172, keyRow (37)), juce::Colour (0xff1c1a18));
    EXPECT_EQ (img.getPixelAt (200, keyRow (37)), juce::Colour (0xff0a0303));   // a black key is shorter
    EXPECT_EQ (img.getPixelAt (170, keyRow (36) - 3), juce::Colour (0xff46352f));

    // Velocity lane: the selected notes' stems in the cream header ink, the others red.
    const float vb = g.lane.getBottom() - 3.0f;
    const auto stem = [&] (int start) { return img.getPixelAt ((int) (g.xOf (start) + 5.0f), (int) (vb - 10.0f)); };
    EXPECT_GT (stem (240).getGreen(), 150);
    EXPECT_GT (stem (24).getRed(), 150);
    EXPECT_LT (stem (24).getGreen(), 60);
    // Accent boxes: filled on step 1 (tick 24), an outline only on step 2 (tick 48).
    const auto accentBox = [&] (int start) { return img.getPixelAt ((int) (g.xOf (start) + 6.0f), (int) (g.lane.getY() + 6.0f)); };
    EXPECT_EQ (accentBox (24), juce::Colour (0xfffff4d6));
    EXPECT_LT (brightness (accentBox (48)), 0.5f);
}

TEST_F (ClipPaint, TheCompactLayoutShadesTheScaleAndDrawsSlides)
{
    panel->setFullPage (false);
    showLane (true);
    panel->setBounds (0, 0, 1080, 420);   // narrower, FOLLOW would cover FEWER
    doc().applyClipPattern (2);   // octave jumps that slide
    setClip (ClipDocumentProbe::clip (doc()));
    doc().setScaleRoot (9);      // A minor
    doc().setScaleType (2);
    doc().setTriplet (true);
    view().viewTicks = 192;
    view().viewStart = 96.0;
    view().lowRow = 30;
    view().rows = 18;
    selection() = bits ({ 168 });
    panel->refreshToolbar();
    const auto img = paint();
    editortest::writeSnapshot (img, "clip-compact-scale");
    const auto g = panel->geom();

    // A# (outside A minor) darker than B (inside); the A row tinted.
    const auto rowPixel = [&] (int pitch)
    {
        const int r = g.lowRow + g.rows - 1 - pitch;
        return img.getPixelAt ((int) g.grid.getRight() - 30, (int) g.yRow (r) + 3);
    };
    EXPECT_LT (brightness (rowPixel (46)), brightness (rowPixel (47)));
    EXPECT_GT (rowPixel (45).getRed(), rowPixel (47).getRed());
    EXPECT_EQ (toolbar().scaleButton.getButtonText(), "SCALE A MIN");
    EXPECT_TRUE (toolbar().tripletButton.getToggleState());

    // The slide from step 6 (ticks 144..168, A1) up to step 7 (A2) passes amber between the rows.
    bool amber = false;
    for (int x = (int) g.xOf (168) - 1; x <= (int) g.xOf (168) + 1; ++x)
        for (int y = (int) g.grid.getY(); y < (int) g.grid.getBottom(); ++y)
        {
            const auto c = img.getPixelAt (x, y);
            amber = amber || (c.getRed() > 200 && c.getGreen() > 150 && c.getBlue() < 160);
        }
    EXPECT_TRUE (amber);
    // The lane is there, under the grid.
    EXPECT_GT (g.lane.getHeight(), 0.0f);
    EXPECT_EQ (img.getPixelAt ((int) g.lane.getRight() - 3, (int) g.lane.getY() + 20), juce::Colour (0xff0a0303));
}
