// The faceplate geometry: the worked example of a 1080 x 904 page (faces, displays, knob areas,
// the layout that wins against the maker's mark, knob boxes and margins), the name tables, the
// fall-backs and the rules every layout keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/fx/FxPanel.h"
#include "ui/toolkit/FxArt.h"
#include "ui/toolkit/Fonts.h"

namespace
{
using R = juce::Rectangle<float>;

// Rectangles compared to the two decimals the worked example gives.
void expectNear (R actual, R expected, float tol = 0.011f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tol) << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), tol) << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tol) << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tol) << actual.toString();
}

R grownMark (R face, int unit)
{
    const auto& f = nolvui::fx::faceOf (unit);
    const auto m = 0.015f * (1.0f - f.left - f.right) * face.getWidth();
    return nolvui::fx::FxPanel::makerMark (face, unit).expanded (m);
}

R leftOf (R area, R mark) { return { area.getX(), area.getY(), mark.getX() - area.getX(), area.getHeight() }; }
R above (R area, R mark) { return { area.getX(), area.getY(), area.getWidth(), mark.getY() - area.getY() }; }
} // namespace

TEST (FxFaceplateLayout, WorkedExampleAt1080By904)
{
    auto& art = nolvui::FxArt::get();
    ASSERT_EQ (art.faceplate()[nolvfx::kFxDelay].getWidth(), 1240);
    ASSERT_EQ (art.faceplate()[nolvfx::kFxDelay].getHeight(), 827);
    ASSERT_EQ (art.faceplate()[nolvfx::kFxDistortion].getBounds(), juce::Rectangle<int> (0, 0, 1184, 1240));
    ASSERT_EQ (art.faceplate()[nolvfx::kFxCompressor].getBounds(), juce::Rectangle<int> (0, 0, 1240, 854));

    // Delay: face, display, on/off square, knob area and the mark it meets.
    const auto delay = nolvui::fx::FxPanel::faceRect (1080, 904, nolvfx::kFxDelay);
    expectNear (delay, { 236, 195.72f, 821, 547.55f });
    EXPECT_EQ (nolvui::fx::FxPanel::displayRect (delay, nolvfx::kFxDelay), R (439, 256, 415, 124));
    EXPECT_NEAR (nolvui::fx::FxPanel::lampSquare (delay, nolvfx::kFxDelay).getWidth(), 82.13f, 0.01f);
    const auto area = nolvui::fx::FxPanel::knobArea (delay, nolvfx::kFxDelay);
    expectNear (area, { 296.92f, 488.42f, 699.16f, 196.88f });
    const auto mark = grownMark (delay, nolvfx::kFxDelay);
    expectNear (mark, { 961.09f, 665.38f, 53.30f, 30.56f });
    EXPECT_TRUE (mark.intersects (area));

    // Cut at the mark's left K = 45.01, cut at its top K = 47.38, which wins.
    EXPECT_NEAR (nolvui::fx::FxPanel::placeIn (leftOf (area, mark), nolvfx::kFxDelay).knobSize, 45.01f, 0.01f);
    const auto top = nolvui::fx::FxPanel::placeIn (above (area, mark), nolvfx::kFxDelay);
    EXPECT_NEAR (top.knobSize, 47.38f, 0.01f);
    const auto P = nolvui::fx::FxPanel::place (delay, nolvfx::kFxDelay);
    EXPECT_EQ (P.knobSize, top.knobSize);
    // The row and its group captions fit above the mark.
    EXPECT_LE (P.groups.front().area.getBottom(), mark.getY() + 0.01f);
    ASSERT_EQ (P.placed.size(), 7u);
    const auto& main = P.placed[0];
    EXPECT_TRUE (main.main);
    expectNear (main.box, { 297.79f, 488.42f, 85.29f, 80.32f });
    EXPECT_EQ (main.pad, 12);
    // The knob component's bounds: the rounded box grown by its margin.
    const auto r = main.box.toNearestInt();
    EXPECT_EQ (r.expanded (main.pad), juce::Rectangle<int> (286, 476, 109, 104));
    for (size_t i = 1; i < P.placed.size(); ++i)
        EXPECT_EQ (P.placed[i].pad, 11) << "small knob " << i;

    // Distortion: the whole-area layout stands and is centred vertically (moved down by 40).
    const auto dist = nolvui::fx::FxPanel::faceRect (1080, 904, nolvfx::kFxDistortion);
    expectNear (dist, { 255.49f, 60, 782.01f, 819 });
    EXPECT_EQ (nolvui::fx::FxPanel::displayRect (dist, nolvfx::kFxDistortion), R (455, 165, 384, 115));
    const auto distArea = nolvui::fx::FxPanel::knobArea (dist, nolvfx::kFxDistortion);
    const auto whole = nolvui::fx::FxPanel::placeIn (distArea, nolvfx::kFxDistortion);
    const auto D = nolvui::fx::FxPanel::place (dist, nolvfx::kFxDistortion);
    EXPECT_NEAR (D.knobSize, 87.86f, 0.01f);
    EXPECT_EQ (D.knobSize, whole.knobSize);
    expectNear (D.placed[0].box, { 396.71f, 579.56f, 131.79f, 131.79f });
    EXPECT_EQ (D.placed[0].pad, 17);
    // The main knob stands at the top of its row, so its shift is the move of the whole layout.
    EXPECT_FLOAT_EQ (D.placed[0].box.getY() - distArea.getY(), 40.0f);
    const auto bottom = D.groups.front().area.getBottom();
    EXPECT_NEAR (distArea.getBottom() - bottom, 40.0f, 1.0f);

    // Compressor: the layout cut at the mark's left wins (71.75 against 55.72).
    const auto comp = nolvui::fx::FxPanel::faceRect (1080, 904, nolvfx::kFxCompressor);
    const auto compArea = nolvui::fx::FxPanel::knobArea (comp, nolvfx::kFxCompressor);
    const auto compMark = grownMark (comp, nolvfx::kFxCompressor);
    EXPECT_NEAR (nolvui::fx::FxPanel::placeIn (leftOf (compArea, compMark), nolvfx::kFxCompressor).knobSize, 71.75f, 0.01f);
    EXPECT_NEAR (nolvui::fx::FxPanel::placeIn (above (compArea, compMark), nolvfx::kFxCompressor).knobSize, 55.72f, 0.01f);
    EXPECT_NEAR (nolvui::fx::FxPanel::place (comp, nolvfx::kFxCompressor).knobSize, 71.75f, 0.01f);
}

TEST (FxFaceplateLayout, NameTablesAndFallBacks)
{
    // The record is the unit's description's; units are clamped.
    EXPECT_EQ (&nolvui::fx::faceOf (nolvfx::kFxDistortion), &nolvfx::kFxUnits[nolvfx::kFxDistortion].plate);
    EXPECT_EQ (&nolvui::fx::faceOf (-3), &nolvui::fx::faceOf (nolvfx::kFxDelay));
    EXPECT_EQ (&nolvui::fx::faceOf (9), &nolvui::fx::faceOf (nolvfx::kNumFxUnits - 1));

    EXPECT_STREQ (nolvui::fx::FxPanel::unitTitle (nolvfx::kFxChorus), "DRIFT");
    EXPECT_STREQ (nolvui::fx::FxPanel::effectType (nolvfx::kFxCompressor), "COMPRESSOR");
    EXPECT_STREQ (nolvui::fx::FxPanel::groupName (nolvfx::kFxDelay, 2), "STEREO");
    EXPECT_STREQ (nolvui::fx::FxPanel::groupName (nolvfx::kFxDistortion, 9), "");   // group clamped to 3
    EXPECT_STREQ (nolvui::fx::FxPanel::groupName (nolvfx::kFxReverb, 9), "OUT");

    // Group fonts: the chorus and reverb engrave in the serif face; kerning by unit, any unit
    // above 3 taking 0.16 and a negative one the delay's 0.22.
    struct Case { int unit; float kerning; bool serif; };
    for (const auto c : { Case { 0, 0.22f, false }, Case { 1, 0.30f, true }, Case { 2, 0.36f, false }, Case { 3, 0.20f, true },
                          Case { 4, 0.16f, false }, Case { 7, 0.16f, false }, Case { -1, 0.22f, false } })
    {
        const auto f = nolvui::fx::FxPanel::groupFont (c.unit, 11.0f);
        EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), c.kerning) << c.unit;
        EXPECT_FLOAT_EQ (f.getHeight(), 11.0f) << c.unit;
        const auto expected = c.serif ? nolvui::nolvFontSerif (11.0f) : nolvui::nolvFont (11.0f, true);
        EXPECT_EQ (f.getTypefaceName(), expected.getTypefaceName()) << c.unit;
        EXPECT_EQ (f.getTypefaceStyle(), expected.getTypefaceStyle()) << c.unit;
    }
}

TEST (FxFaceplateLayout, DisplayRectIsWholeOrEmpty)
{
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        const auto d = nolvui::fx::FxPanel::displayRect (nolvui::fx::FxPanel::faceRect (1080, 904, u), u);
        EXPECT_FALSE (d.isEmpty()) << u;
        EXPECT_EQ (d, d.toNearestInt().toFloat()) << u;
        // A display keeps clear of the on/off lamp's square in the plate's corner.
        EXPECT_FALSE (d.intersects (nolvui::fx::FxPanel::lampSquare (nolvui::fx::FxPanel::faceRect (1080, 904, u), u))) << u;
    }
    // A face whose display band is under 40 px gets no display.
    EXPECT_EQ (nolvui::fx::FxPanel::displayRect ({ 0, 0, 300, 120 }, 0), R());
    EXPECT_FALSE (nolvui::fx::FxPanel::displayRect ({ 0, 0, 600, 400 }, 0).isEmpty());
}

TEST (FxFaceplateLayout, EveryUnitsRowKeepsItsRules)
{
    const size_t knobs[nolvfx::kNumFxUnits] = { 7, 5, 4, 7, 6 };
    for (const auto size : { juce::Point<float> (1080, 904), juce::Point<float> (860, 700), juce::Point<float> (1400, 1100) })
        for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        {
            const auto face = nolvui::fx::FxPanel::faceRect (size.x, size.y, u);
            const auto P = nolvui::fx::FxPanel::place (face, u);
            SCOPED_TRACE (juce::String (u) + " at " + size.toString());
            ASSERT_EQ (P.placed.size(), knobs[u]);
            for (const auto& k : P.placed)
            {
                EXPECT_GE (k.pad, 0);
                EXPECT_FLOAT_EQ (k.size, k.main ? 1.5f * P.knobSize : P.knobSize);
                // The caption sits under the knob's face box.
                EXPECT_GT (k.label.getY(), k.box.getBottom());
            }
            // Only the delay has switch columns (SYNC, PING-PONG) and a lamp diameter of its own.
            EXPECT_EQ (! P.switchArea1.isEmpty(), u == nolvfx::kFxDelay);
            EXPECT_EQ (! P.switchArea2.isEmpty(), u == nolvfx::kFxDelay);
            if (u != nolvfx::kFxDelay)
                EXPECT_EQ (P.lampDiameter, 52.0f);
            else
                EXPECT_LT (P.lampDiameter, 52.0f);

            // When the grown mark misses the knob area the layout is that of the whole area.
            const auto area = nolvui::fx::FxPanel::knobArea (face, u);
            if (! grownMark (face, u).intersects (area))
            {
                const auto whole = nolvui::fx::FxPanel::placeIn (area, u);
                EXPECT_EQ (P.knobSize, whole.knobSize);
                EXPECT_EQ (P.placed[0].box, whole.placed[0].box);
            }
            // Whatever won, no knob face or caption reaches the printed mark itself.
            const auto mark = nolvui::fx::FxPanel::makerMark (face, u);
            for (const auto& k : P.placed)
            {
                EXPECT_FALSE (k.box.intersects (mark));
                EXPECT_FALSE (k.label.intersects (mark));
            }
        }
}

TEST (FxFaceplateLayout, DistortionIsCentredOthersStartAtTheTop)
{
    const R area (100, 100, 800, 400);
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        const auto P = nolvui::fx::FxPanel::placeIn (area, u);
        const auto& main = *std::find_if (P.placed.begin(), P.placed.end(), [] (const auto& k) { return k.main; });
        const auto leftover = area.getBottom() - P.groups.front().area.getBottom();
        if (u == nolvfx::kFxDistortion)
            EXPECT_FLOAT_EQ (main.box.getY() - area.getY(), std::floor ((leftover + main.box.getY() - area.getY()) / 2));
        else
            EXPECT_NEAR (main.box.getY() + main.axisOffset - (float) main.pad, area.getY() + 0.6f * main.size, 0.01f) << u;
    }
}

TEST (FxFaceplateLayout, AnAreaTooShortGivesTheSixtiethTry)
{
    // 30 px leave the distortion's row no height at all: every try overruns, K shrinks 59 times
    // and the last layout is returned, running past the area's bottom.
    const R area (0, 0, 1000, 30);
    const auto P = nolvui::fx::FxPanel::placeIn (area, nolvfx::kFxDistortion);
    // Captions at the clamped height 17: box 23, group caption 17, so the knob height is -13.
    const auto first = 0.74f * (30.0f - 23.0f - 3.0f - 17.0f);
    EXPECT_NEAR (P.knobSize, first * std::pow (0.97f, 59.0f), 1.0e-4f);
    EXPECT_GT (P.groups.front().area.getBottom(), area.getBottom());
}
