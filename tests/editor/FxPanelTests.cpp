// The FX page's backdrop: the chain column's arrows where the rows' geometry puts them, the
// faceplate's shadow built once per unit and size, the clamped unit, and the CLOSE key.
#include <gtest/gtest.h>

#include "EditorSupport.h"
#include "ui/fx/FXPanel.h"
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
    EXPECT_FLOAT_EQ (FXPanel::chainRowHeight (904), 110.0f);
    EXPECT_FLOAT_EQ (FXPanel::chainRowPitch (904), 177.0f);

    FXPanel panel;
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
    FXPanel shortPanel;
    shortPanel.setBounds (0, 0, 1080, 300);
    const auto small = paint (shortPanel);
    const auto h = FXPanel::chainRowHeight (300), pitch = FXPanel::chainRowPitch (300);
    EXPECT_LT (pitch - std::trunc (h) - 6.0f, 8.0f);
    for (int y = 62; y < 290; ++y)
        EXPECT_FALSE (isArrowInk (small.getPixelAt (116, y))) << y;
}

TEST (FxPanelPaint, ShadowIsBuiltOncePerUnitAndSize)
{
    FXPanel panel;
    panel.setBounds (0, 0, 1080, 904);
    paint (panel);
    paint (panel);
    EXPECT_EQ (panel.shadowBuilds(), 1);
    panel.shownUnit = 2;
    paint (panel);
    EXPECT_EQ (panel.shadowBuilds(), 2);
    panel.setBounds (0, 0, 1000, 850);
    paint (panel);
    paint (panel);
    EXPECT_EQ (panel.shadowBuilds(), 3);

    // A unit above 4 is the compressor, ink included.
    panel.shownUnit = 4;
    const auto four = paint (panel);
    panel.shownUnit = 7;
    const auto seven = paint (panel);
    bool same = true;
    for (int y = 0; y < four.getHeight() && same; y += 3)
        for (int x = 0; x < four.getWidth() && same; x += 3)
            same = four.getPixelAt (x, y) == seven.getPixelAt (x, y);
    EXPECT_TRUE (same);
}

TEST (FxPanelPaint, CloseKeySitsTopRightAndCallsItsHook)
{
    NolvLookAndFeel lnf;
    FXPanel panel;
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
