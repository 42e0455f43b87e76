// Tooltip placement: the pure choice over the candidate table and obstacles, and the look-and-
// feel's walk from the hovered control to the window marked as the tooltip's space.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/TooltipHost.h"
#include "ui/toolkit/TooltipPlacement.h"

using R = juce::Rectangle<int>;

TEST (TooltipPlacement, CandidateTableOrderAndIntegerShifts)
{
    const R target (300, 100, 40, 40);
    const auto c = nolvui::candidates (80, 30, target, { 320, 125 });
    ASSERT_EQ (c.size(), 112u);
    // Gap 8, shift 0: right and left centred on the target, below and above centred on the mouse.
    EXPECT_EQ (c[0], R (348, 105, 80, 30));
    EXPECT_EQ (c[1], R (212, 105, 80, 30));
    EXPECT_EQ (c[2], R (280, 148, 80, 30));
    EXPECT_EQ (c[3], R (280, 62, 80, 30));
    // Shift -1: -90 / 4 truncates to -22, -80 / 3 to -26.
    EXPECT_EQ (c[4], R (348, 83, 80, 30));
    EXPECT_EQ (c[6], R (254, 148, 80, 30));
    // Shift +1 follows; the last is gap 72, shift 3, above.
    EXPECT_EQ (c[8], R (348, 127, 80, 30));
    EXPECT_EQ (c[111], R (360, -2, 80, 30));
}

TEST (TooltipPlacement, ChoosesTheLeastCoveringThenTheNearestThenTheEarliest)
{
    const R area (0, 0, 1080, 904);
    const R target (300, 100, 40, 40);
    const juce::Point<int> mouse (320, 120);
    struct Case { const char* what; std::vector<R> obstacles; R expected; };
    const Case cases[] = {
        { "free on the right: right edge + 8, centred", {}, R (348, 105, 80, 30) },
        { "a sibling on the right: left of the control", { R (345, 60, 200, 120) }, R (212, 105, 80, 30) },
        // Thin bars block every gap-8 position; gap 22 on the right covers nothing and wins.
        { "every gap-8 position covered", { R (350, 0, 2, 300), R (288, 0, 2, 300), R (150, 150, 350, 2), R (150, 88, 350, 2) },
          R (362, 105, 80, 30) },
        // Siblings level with the control on both sides: the position below, as near as any.
        { "right and left blocked", { R (342, 60, 300, 85), R (0, 60, 298, 85) }, R (280, 148, 80, 30) },
        // Everything overlaps something: the least overlap wins even if farther away.
        { "least overlap", { R (340, 80, 400, 300), R (0, 80, 300, 300), R (200, 141, 300, 100), R (200, 0, 300, 99) },
          R (0, 0, 0, 0) },
    };
    for (const auto& c : cases)
    {
        const auto got = nolvui::place (80, 30, mouse, area, target, c.obstacles);
        if (c.expected.isEmpty())
        {
            // Worked out by brute force over the table: the candidate with the smallest overlap.
            juce::int64 best = std::numeric_limits<juce::int64>::max();
            for (const auto& cand : nolvui::candidates (80, 30, target, mouse))
            {
                const auto k = nolvui::constrained (cand, area);
                if (k.intersects (target))
                    continue;
                juce::int64 overlap = 0;
                for (const auto& o : c.obstacles)
                    overlap += (juce::int64) k.getIntersection (o).getWidth() * k.getIntersection (o).getHeight();
                best = juce::jmin (best, overlap);
            }
            juce::int64 overlap = 0;
            for (const auto& o : c.obstacles)
                overlap += (juce::int64) got.getIntersection (o).getWidth() * got.getIntersection (o).getHeight();
            EXPECT_EQ (overlap, best) << c.what;
            EXPECT_GT (best, 0) << c.what;
        }
        else
        {
            EXPECT_EQ (got, c.expected) << c.what << ": got " << got.toString();
        }
    }
}

TEST (TooltipPlacement, AreaEdgesFallbackAndTheMouseTarget)
{
    const R area (0, 0, 1080, 904);
    // A control filling the window: every candidate touches it, so 14 px right of the mouse,
    // centred on it, kept inside.
    EXPECT_EQ (nolvui::place (80, 30, { 500, 400 }, area, area, {}), R (514, 385, 80, 30));
    EXPECT_EQ (nolvui::place (80, 30, { 1070, 5 }, area, area, {}), R (1000, 0, 80, 30));

    // Near the right edge the right-hand position is pushed inside the area, onto the control,
    // and rejected; the left one is taken.
    EXPECT_EQ (nolvui::place (80, 30, { 1050, 400 }, area, R (1030, 380, 40, 40), {}), R (942, 385, 80, 30));

    // Wider than the area: cut to its width, starting at its left edge.
    const R narrow (10, 0, 200, 600);
    const auto wide = nolvui::constrained (R (150, 300, 260, 30), narrow);
    EXPECT_EQ (wide, R (10, 300, 200, 30));

    // No control under the mouse: a 2 x 2 target at the mouse, and obstacles do not count.
    EXPECT_EQ (nolvui::place (80, 30, { 400, 300 }, area, std::nullopt, { R (0, 0, 1080, 904) }), R (409, 285, 80, 30));
}

TEST (TooltipPlacement, LongTipsWrapIntoBalancedLinesWithinThreeHundredPixels)
{
    const juce::String tip ("Sets how far the filter opens above the keyboard pitch. Higher values brighten the "
                            "sound. Hold shift for fine steps, double-click to return to the default. The envelope and "
                            "the keyboard move it further.");
    const auto layout = nolvui::tooltipLayout (tip);
    EXPECT_GT (layout.getNumLines(), 2);
    EXPECT_LE (layout.getWidth(), 300.0f);
    float shortest = 1e9f, longest = 0.0f;
    for (int i = 0; i < layout.getNumLines() - 1; ++i) // the last line may run short
    {
        const auto w = layout.getLine (i).getLineBoundsX().getLength();
        shortest = juce::jmin (shortest, w);
        longest = juce::jmax (longest, w);
    }
    EXPECT_LT (longest - shortest, 0.3f * longest);

    const auto size = nolvui::tooltipSize (tip, R (0, 0, 1080, 904));
    EXPECT_EQ (size.x, (int) std::ceil (layout.getWidth() + 18.0f) + 1);
    EXPECT_EQ (size.y, (int) std::ceil (layout.getHeight() + 12.0f) + 1);
    EXPECT_EQ (nolvui::tooltipSize (tip, R (0, 0, 120, 30)), juce::Point<int> (120, 30));
}

namespace
{
// Stands in for the editor window: the marker says "place tooltips in my coordinates".
struct TipSpace final : juce::Component, nolvui::NolvTooltipHost
{
};

struct TipSlider final : juce::Slider
{
    TipSlider() { setTooltip ("Cutoff frequency"); }
};
} // namespace

TEST (TooltipLook, PlacesBesideTheHoveredControlInTheMarkedWindowAvoidingSiblings)
{
    nolvui::NolvLookAndFeel lnf;
    TipSpace space;
    space.setBounds (0, 0, 600, 400);
    juce::Component panel;              // as wide as the window: never an obstacle
    panel.setBounds (0, 40, 600, 360);
    space.addAndMakeVisible (panel);
    TipSlider knob;
    knob.setBounds (200, 60, 50, 50);   // (200, 100) in the window
    panel.addAndMakeVisible (knob);
    juce::Label neighbour;
    neighbour.setBounds (255, 40, 120, 90);  // to the knob's right, in the window (255, 80)
    panel.addAndMakeVisible (neighbour);
    juce::Label hidden;
    hidden.setBounds (60, 40, 130, 90);      // left of it, but not visible
    panel.addChildComponent (hidden);

    space.addToDesktop (0);
    space.setVisible (true);
    auto* peer = space.getPeer();
    ASSERT_NE (peer, nullptr);
    // Move the main mouse source over the knob through the window's own peer.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 225.0f, 125.0f }, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &knob);

    const auto size = nolvui::tooltipSize ("Cutoff frequency", space.getLocalBounds());
    const auto bounds = lnf.getTooltipBounds ("Cutoff frequency", { 225, 125 }, space.getLocalBounds());
    // The right is covered by the neighbour; the left is free (the hidden label does not count).
    EXPECT_EQ (bounds, R (200 - 8 - size.x, 100 + 25 - size.y / 2, size.x, size.y));

    // The same control in a window without the marker: placed around the mouse.
    juce::Component plain;
    plain.setBounds (0, 0, 600, 400);
    space.removeChildComponent (&panel);
    plain.addAndMakeVisible (panel);
    const auto atMouse = lnf.getTooltipBounds ("Cutoff frequency", { 225, 125 }, space.getLocalBounds());
    EXPECT_EQ (atMouse, nolvui::place (size.x, size.y, { 225, 125 }, space.getLocalBounds(), std::nullopt, {}));
    plain.removeChildComponent (&panel);
    space.removeFromDesktop();
}
