// The effect chain rows and the effect knobs: a row's painting at the editor's row size, clicks
// and real drags through a window's peer (threshold, self-drops, outlines, the reorder call), and
// the knobs' round clickable face.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "EditorSupport.h"
#include "tests/editor/FxPageProbes.h"
#include "ui/fx/FxSlot.h"
#include "ui/fx/FxKnob.h"
#include "ui/toolkit/PropertyNames.h"

namespace
{
juce::Image paint (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, true);
    return img;
}

// A row per unit stacked as on the page, in a window that is the drag container (as the editor is).
struct ChainWindow final : juce::Component, juce::DragAndDropContainer
{
    ChainWindow()
    {
        setBounds (0, 0, 240, nolvfx::kNumFxUnits * 120);
        for (int k = 0; k < nolvfx::kNumFxUnits; ++k)
        {
            auto& s = rows[(size_t) k];
            s.setChainPosition (k);
            s.setUnit (nolvfx::kNumFxUnits - 1 - k, false);  // positions and units differ, so a test can tell them apart
            s.setBounds (16, 5 + 120 * k, 200, 110);
            s.onSelect = [this] (int unit) { selected.push_back (unit); };
            s.onReorder = [this] (int from, int to) { reorders.push_back ({ from, to }); };
            addAndMakeVisible (s);
        }
        addToDesktop (0);
        setVisible (true);
    }
    ~ChainWindow() override { removeFromDesktop(); }

    // Lets the drag image's own timer finish with it.
    void settle()
    {
        for (int i = 0; i < 50 && isDragAndDropActive(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    std::array<nolvui::fx::FxSlot, nolvfx::kNumFxUnits> rows;
    std::vector<int> selected;
    std::vector<std::pair<int, int>> reorders;
};

struct Mouse
{
    juce::ComponentPeer& peer;
    juce::int64 t = juce::Time::currentTimeMillis();

    void send (juce::Point<float> p, bool down)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                               down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t += 20);
    }
};

// What the framework tells a row while another row's drag passes over it.
void dragEntersFrom (nolvui::fx::FxSlot& row, nolvui::fx::FxSlot& dragged)
{
    row.itemDragEnter ({ juce::var (0), &dragged, {} });
}

// What the framework tells a row when the pointer comes over it.
void pointerEnters (nolvui::fx::FxSlot& row)
{
    row.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
                                      0.0f, 0.0f, 0.0f, 0.0f, &row, &row, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
}

juce::Point<float> rowCentre (ChainWindow& w, int k) { return w.rows[(size_t) k].getBounds().getCentre().toFloat(); }
} // namespace

TEST (FxChainRow, PaintsItsPartsWhereTheRowSizeSaysAndSnapshot)
{
    // A 200 x 110 row (the editor's at 1080 x 904): lamp of side 30 at (159.5, 40), title box
    // (28, 0, 121, 57).
    nolvui::fx::FxSlot row;
    row.setBounds (0, 0, 200, 110);
    row.setUnit (nolvfx::kFxReverb, false);

    row.showUnitOn (false);
    const auto off = paint (row);
    row.showUnitOn (true);
    const auto on = paint (row);
    EXPECT_GT (on.getPixelAt (174, 55).getBrightness(), off.getPixelAt (174, 55).getBrightness() + 0.2f);
    EXPECT_EQ (on.getPixelAt (140, 55), off.getPixelAt (140, 55));   // left of the lamp and its glow

    // Selected: a white title inside its box only, the accent bar on the left edge.
    row.setUnit (nolvfx::kFxReverb, true);
    const auto sel = paint (row);
    int white = 0;
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const auto c = sel.getPixelAt (x, y);
            if (c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240)
            {
                ++white;
                EXPECT_TRUE (x >= 28 && x < 149 && y < 57) << x << "," << y;
            }
        }
    EXPECT_GT (white, 30);
    const auto bar = sel.getPixelAt (3, 55);
    EXPECT_GT (bar.getRed(), 200);
    EXPECT_LT (on.getPixelAt (3, 55).getRed(), 80);

    // Another row dragged over: the bright drop outline along the edge.
    row.setUnit (nolvfx::kFxReverb, false);
    nolvui::fx::FxSlot other;
    dragEntersFrom (row, other);
    ASSERT_TRUE (FxSlotProbe::dragOver (row));
    const auto over = paint (row);
    EXPECT_GT (over.getPixelAt (100, 1).getRed(), 200);
    EXPECT_LT (on.getPixelAt (100, 1).getRed(), 120);

    // A sheet of the states, to look at: plain, hover, selected, drag-over, unit off.
    juce::Image sheet (juce::Image::ARGB, 5 * 210, 120, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff0b0202));
        for (int i = 0; i < 5; ++i)
        {
            nolvui::fx::FxSlot s;
            s.setBounds (0, 0, 200, 110);
            s.setUnit (i, i == 2);
            if (i == 1)
                pointerEnters (s);
            if (i == 3)
                dragEntersFrom (s, other);
            s.showUnitOn (i != 4);
            g.drawImageAt (paint (s), 5 + 210 * i, 5);
        }
    }
    editortest::writeSnapshot (sheet, "fx-chain-rows");
}

TEST (FxChainRow, ClickSelectsTheRowsUnitAndSmallMovesStartNoDrag)
{
    ChainWindow w;
    Mouse m { *w.getPeer() };
    const auto p = rowCentre (w, 1);

    m.send (p, false);
    m.send (p, true);
    m.send (p, false);
    ASSERT_EQ (w.selected.size(), 1u);
    EXPECT_EQ (w.selected[0], nolvfx::kNumFxUnits - 2);  // the unit of position 1, not the position

    // 4.4 px rounds to 4: no drag; 4.6 px rounds to 5: a drag starts.
    m.send (p, true);
    m.send (p + juce::Point<float> (4.4f, 0.0f), true);
    EXPECT_FALSE (w.isDragAndDropActive());
    m.send (p + juce::Point<float> (4.6f, 0.0f), true);
    EXPECT_TRUE (w.isDragAndDropActive());
    // Released on its own row after a drag: neither a select nor a reorder.
    m.send (p + juce::Point<float> (4.6f, 0.0f), false);
    w.settle();
    EXPECT_EQ (w.selected.size(), 1u);
    EXPECT_TRUE (w.reorders.empty());
    EXPECT_FALSE (FxSlotProbe::dragOver (w.rows[1]));
}

TEST (FxChainRow, DragOntoAnotherRowOutlinesItAndReportsBothPositions)
{
    ChainWindow w;
    Mouse m { *w.getPeer() };
    const auto from = rowCentre (w, 0), to = rowCentre (w, 3);

    m.send (from, false);
    m.send (from, true);
    m.send (from + juce::Point<float> (0.0f, 20.0f), true);  // still over itself
    ASSERT_TRUE (w.isDragAndDropActive());
    EXPECT_FALSE (FxSlotProbe::dragOver (w.rows[0]));
    m.send (to, true);
    EXPECT_TRUE (FxSlotProbe::dragOver (w.rows[3]));
    EXPECT_FALSE (FxSlotProbe::dragOver (w.rows[0]));
    m.send (rowCentre (w, 2), true);  // passing over row 2 moves the outline
    EXPECT_FALSE (FxSlotProbe::dragOver (w.rows[3]));
    EXPECT_TRUE (FxSlotProbe::dragOver (w.rows[2]));
    m.send (to, true);
    m.send (to, false);
    w.settle();
    ASSERT_EQ (w.reorders.size(), 1u);
    EXPECT_EQ (w.reorders[0], std::make_pair (0, 3));
    EXPECT_FALSE (FxSlotProbe::dragOver (w.rows[3]));
    EXPECT_TRUE (w.selected.empty());

    // Dropped where no row is: nothing.
    m.send (from, true);
    m.send (from + juce::Point<float> (0.0f, 10.0f), true);
    m.send ({ 230.0f, 590.0f }, true);
    m.send ({ 230.0f, 590.0f }, false);
    w.settle();
    EXPECT_EQ (w.reorders.size(), 1u);
}

TEST (FxChainRow, WithoutADragContainerADragDoesNothing)
{
    juce::Component window;
    window.setBounds (0, 0, 240, 130);
    nolvui::fx::FxSlot row;
    row.setBounds (10, 10, 200, 110);
    int selects = 0;
    row.onSelect = [&] (int) { ++selects; };
    window.addAndMakeVisible (row);
    window.addToDesktop (0);
    window.setVisible (true);
    Mouse m { *window.getPeer() };
    m.send ({ 100, 60 }, false);
    m.send ({ 100, 60 }, true);
    m.send ({ 130, 60 }, true);
    m.send ({ 130, 60 }, false);
    EXPECT_EQ (selects, 0);  // it was a drag, though nothing could carry it
    window.removeFromDesktop();
}

TEST (FxKnobHit, OnlyTheRoundFaceTakesClicks)
{
    nolvui::fx::FxKnob k;
    k.setBounds (0, 0, 80, 90);
    // Without a face size the whole bounds take clicks.
    EXPECT_TRUE (k.hitTest (1, 1));
    EXPECT_TRUE (k.hitTest (79, 89));

    struct Case { double face; int art; double axisTop; float radius; };
    const Case cases[] = {
        { 40, 0, 45, 23.8f },     // 0.545 x 40 + max(1.2, 2)
        { 40, 5, 45, 25.38f },    // distortion: 0.502 x 40 + 2 + 1.5 x clamp(0.8, 2.2, 3)
        { 80, 1, 40, 46.0f },     // 0.545 x 80 + 2.4
        { 150, 4, 40, 81.8f },    // 75.3 + 2 + 1.5 x 3
    };
    for (const auto& c : cases)
    {
        k.getProperties().set (nolvui::props::fxFace, c.face);
        k.getProperties().set (nolvui::props::fxArt, c.art);
        k.getProperties().set (nolvui::props::fxAxisTop, c.axisTop);
        EXPECT_NEAR (nolvui::fx::FxKnob::hitRadius ((float) c.face, c.art), c.radius, 1.0e-3f);
        const int r = (int) std::floor (c.radius);
        const int ax = 40, ay = (int) c.axisTop;
        // Along the axis row and column: inside at the radius, outside just past it.
        EXPECT_TRUE (k.hitTest (ax + r, ay)) << c.face << " " << c.art;
        EXPECT_FALSE (k.hitTest (ax + r + 1, ay)) << c.face << " " << c.art;
        EXPECT_TRUE (k.hitTest (ax, ay - r)) << c.face << " " << c.art;
        EXPECT_FALSE (k.hitTest (ax, ay - r - 1)) << c.face << " " << c.art;
        // A far corner of the bounds is off a face smaller than the knob.
        if (c.radius < 40.0f)
        {
            EXPECT_FALSE (k.hitTest (0, 89));
        }
    }
    // The axis defaults to the top when only the face is given.
    k.getProperties().remove (nolvui::props::fxArt);
    k.getProperties().remove (nolvui::props::fxAxisTop);
    k.getProperties().set (nolvui::props::fxFace, 40.0);
    EXPECT_TRUE (k.hitTest (40, 20));
    EXPECT_FALSE (k.hitTest (40, 30));
}
