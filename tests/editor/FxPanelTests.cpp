// The FX page's backdrop: the chain column's arrows where the rows' geometry puts them, the
// faceplate's shadow built once per unit and size, the clamped unit, and the CLOSE key.
#include <gtest/gtest.h>

#include "EditorSupport.h"
#include "ui/fx/FxPanel.h"
#include "ui/toolkit/NolvLookAndFeel.h"

namespace
{
juce::Image paint (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, true);
    return img;
}

// The arrows' ink (0xff5e1818), also where a 1.4 px shaft covers a pixel column only partly.
bool isArrowInk (juce::Colour c) { return c.getRed() > 0x30 && c.getRed() - c.getGreen() > 0x1c; }
} // namespace

TEST (FxPanelPaint, ChainArrowsFollowTheRows)
{
    EXPECT_FLOAT_EQ (nolvui::fx::FxPanel::chainRowHeight (904), 110.0f);
    EXPECT_FLOAT_EQ (nolvui::fx::FxPanel::chainRowPitch (904), 177.0f);

    nolvui::fx::FxPanel panel;
    panel.setBounds (0, 0, 1080, 904);
    const auto img = paint (panel);
    // Arrows from y 175 to 236, 352 to 413, 529 to 590, 706 to 767: shaft, then the tip.
    for (const int a : { 175, 352, 529, 706 })
    {
        EXPECT_TRUE (isArrowInk (img.getPixelAt (116, a + 10))) << a;
        EXPECT_TRUE (isArrowInk (img.getPixelAt (116, a + 58))) << a;   // inside the tip
        EXPECT_FALSE (isArrowInk (img.getPixelAt (116, a - 8))) << a;   // the row's place above
        EXPECT_FALSE (isArrowInk (img.getPixelAt (112, a + 10))) << a;  // beside the shaft
    }

    // A short panel: rows closer than 8 px get no arrows.
    nolvui::fx::FxPanel shortPanel;
    shortPanel.setBounds (0, 0, 1080, 300);
    const auto small = paint (shortPanel);
    const auto h = nolvui::fx::FxPanel::chainRowHeight (300), pitch = nolvui::fx::FxPanel::chainRowPitch (300);
    EXPECT_LT (pitch - std::trunc (h) - 6.0f, 8.0f);
    for (int y = 62; y < 290; ++y)
        EXPECT_FALSE (isArrowInk (small.getPixelAt (116, y))) << y;
}

TEST (FxPanelPaint, ShadowIsBuiltOncePerUnitAndSize)
{
    nolvui::fx::FxPanel panel;
    panel.setBounds (0, 0, 1080, 904);
    paint (panel);
    paint (panel);
    EXPECT_EQ (panel.shadowBuilds(), 1);
    panel.showUnit (nolvfx::kFxDistortion);
    paint (panel);
    EXPECT_EQ (panel.shadowBuilds(), 2);
    panel.setBounds (0, 0, 1000, 850);
    paint (panel);
    paint (panel);
    EXPECT_EQ (panel.shadowBuilds(), 3);

    // A unit above the last is the last, ink included.
    panel.showUnit (nolvfx::kNumFxUnits - 1);
    const auto last = paint (panel);
    panel.showUnit (7);
    const auto seven = paint (panel);
    bool same = true;
    for (int y = 0; y < last.getHeight() && same; y += 3)
        for (int x = 0; x < last.getWidth() && same; x += 3)
            same = last.getPixelAt (x, y) == seven.getPixelAt (x, y);
    EXPECT_TRUE (same);
}

TEST (FxPanelPaint, CloseKeySitsTopRightAndCallsItsHook)
{
    nolvui::NolvLookAndFeel lnf;
    nolvui::fx::FxPanel panel;
    panel.setLookAndFeel (&lnf);
    panel.setBounds (0, 0, 1080, 904);
    int closes = 0;
    auto* close = dynamic_cast<juce::TextButton*> (panel.getChildComponent (0));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getButtonText(), "CLOSE");
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (984, 16, 80, 30));
    close->triggerClick();  // no hook yet: nothing happens
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    panel.onClose = [&] { ++closes; };
    close->triggerClick();
    for (int i = 0; i < 20 && closes == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (closes, 1);
    panel.setLookAndFeel (nullptr);
}

TEST (FxPanelPaint, EveryTitleClearsTheDisplayRecessAtScaleOneAndTwo)
{
    // The plate's printed title and effect type sit left of the display's recess. The recess is
    // the display grown by 11 px, its soft shadows reaching about 1 px beyond that on the left;
    // the lettering must end a visible gap before it. Looked for in the painted page by the
    // plate's ink (the colour the group captions share).
    constexpr float kClearance = 10.0f;   // canvas pixels between the last letter and the recess
    const juce::uint32 inks[nolvfx::kNumFxUnits] = { 0xffeee3cb, 0xff17171a, 0xfff1e4c8, 0xfff4ead4, 0xfff6f4ef };
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        nolvui::fx::FxPanel panel;
        panel.setBounds (0, 0, 1080, 904);
        panel.showUnit (u);
        const auto face = nolvui::fx::FxPanel::faceRect (1080.0f, 904.0f, u);
        const auto recess = nolvui::fx::FxPanel::displayRect (face, u).expanded (11.0f);
        const auto& f = nolvui::fx::faceOf (u);
        const float innerLeft = face.getX() + f.left * face.getWidth();
        const auto ink = juce::Colour (inks[u]);

        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (nolvui::fx::FxPanel::unitTitle (u)) + " at scale " + juce::String (scale));
            const auto img = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
            int rightmost = -1, found = 0;
            const int x0 = (int) std::ceil (innerLeft * scale), x1 = (int) std::floor ((recess.getX() - 2.5f) * scale);
            for (int y = (int) (recess.getY() * scale); y < (int) (recess.getBottom() * scale); ++y)
                for (int x = x0; x < x1; ++x)
                {
                    const auto c = img.getPixelAt (x, y);
                    if (std::abs (c.getRed() - ink.getRed()) < 40 && std::abs (c.getGreen() - ink.getGreen()) < 40
                        && std::abs (c.getBlue() - ink.getBlue()) < 40)
                    {
                        rightmost = juce::jmax (rightmost, x);
                        ++found;
                    }
                }
            // The title, the recess and the plate around them, for looking at.
            const auto band = face.withRight (recess.getRight() + 20.0f).withBottom (recess.getBottom() + 20.0f);
            editortest::writeSnapshot (panel.createComponentSnapshot (band.getSmallestIntegerContainer(), true, scale),
                                       juce::String ("fx-title-") + juce::String (u) + "-x" + juce::String ((int) scale));
            ASSERT_GT (found, 200 * scale * scale) << "the title's ink is there";
            const float gap = recess.getX() - 1.1f - (float) (rightmost + 1) / scale;
            EXPECT_GE (gap, kClearance) << "the lettering ends at x " << (rightmost + 1) / scale
                                        << ", the recess begins at " << recess.getX() - 1.1f;
        }
    }
}
