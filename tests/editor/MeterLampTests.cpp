// The small meters and lamps: the mod-wheel bar's segments, the arpeggiator lamp's easing and
// picture, the EQ band lamps' cells and colours, the arpeggiator backdrop's caption.
#include "tests/editor/DisplaySupport.h"

#include "ui/displays/ArpLed.h"
#include "ui/displays/ArpPanel.h"
#include "ui/displays/EqBandLamps.h"
#include "ui/displays/ModWheelMeter.h"

using displaytest::LivePlugin;

namespace
{
const juce::Colour kUnlit (0xff3a1216);
const juce::Colour kLit (0xffff6a7a);
} // namespace

TEST (ModWheelMeter, SegmentGeometryAndPartlyLitSegment)
{
    // 80 x 15, as the editor sizes it: segments 4.45 x 6, 6.05 apart, the first at x = 4.5.
    const auto seg = nolvui::displays::ModWheelMeter::segmentsFor (80, 15);
    EXPECT_NEAR (seg.width, 4.45f, 1e-4);
    EXPECT_NEAR (seg.height, 6.0f, 1e-5);
    EXPECT_NEAR (seg.pitch, 6.05f, 1e-4);
    EXPECT_EQ (seg.firstX, 4.5f);
    EXPECT_LE (nolvui::displays::ModWheelMeter::segmentsFor (26, 15).width, 0.0f);   // 26 px or narrower: no segments

    // Each segment's middle pixel (x = 4.5 + i 6.05 + 2, y = 8): lit, partly lit or dark.
    nolvui::displays::ModWheelMeter meter;
    meter.setSize (80, 15);
    struct Case { float value; int fullyLit; float partial; };
    const Case cases[] = { { 0.0f, 0, 0.0f }, { 0.5f, 6, 0.0f }, { 0.54f, 6, 0.48f }, { 1.0f, 12, 0.0f } };
    for (const auto& c : cases)
    {
        meter.setValue (c.value);
        ASSERT_EQ (meter.position(), c.value);
        const auto img = displaytest::paintAt (meter);
        for (int i = 0; i < 12; ++i)
        {
            auto expected = i < c.fullyLit ? kLit : kUnlit;
            if (i == c.fullyLit && c.partial > 0.0f)
                expected = kUnlit.overlaidWith (kLit.withAlpha (c.partial));
            EXPECT_TRUE (displaytest::pixelNear (img, (int) (4.5f + 6.05f * (float) i + 2.0f), 8, expected, 2))
                << "value " << c.value << " segment " << i;
        }
    }

    // The poll's rule: clamped, and changes of 0.0001 or less are ignored.
    EXPECT_TRUE (meter.setValue (0.0f));
    EXPECT_FALSE (meter.setValue (0.00009f));
    EXPECT_TRUE (meter.setValue (0.3f));
    EXPECT_EQ (meter.position(), 0.3f);
    EXPECT_TRUE (meter.setValue (7.0f));
    EXPECT_EQ (meter.position(), 1.0f);
    EXPECT_TRUE (meter.setValue (-1.0f));
    EXPECT_EQ (meter.position(), 0.0f);
    EXPECT_EQ (meter.getTooltip(), nolvui::displays::ModWheelMeter::kTooltip);

    // Too narrow for segments: the bezel alone, nothing drawn where segments would start.
    meter.setSize (26, 15);
    meter.setValue (1.0f);
    const auto narrow = displaytest::paintAt (meter);
    EXPECT_TRUE (displaytest::pixelNear (narrow, 8, 8, juce::Colour (0xff070202), 1));
    EXPECT_GT (narrow.getPixelAt (1, 8).getRed(), 0x80);   // the bezel's cream edge
}

TEST (ArpLed, EasesToItsTargetOnSixteenMillisecondTicksAndTurnsBackMidway)
{
    nolvui::displays::ArpLed led;
    led.setSize (18, 18);
    EXPECT_FALSE (led.isTimerRunning());
    led.setLit (false);                  // no change: no fade
    EXPECT_FALSE (led.isTimerRunning());

    led.setLit (true);
    ASSERT_TRUE (led.isTimerRunning());
    EXPECT_EQ (led.getTimerInterval(), 16);
    led.timerCallback();
    EXPECT_NEAR (led.brightness(), 0.22f, 1e-6);
    int ticks = 1;
    while (led.isTimerRunning() && ticks < 100)
    {
        led.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (ticks, 22);               // about 0.35 s
    EXPECT_EQ (led.brightness(), 1.0f);         // snapped exactly

    // Off again, then on before the fade ends: it turns back from where it is.
    led.setLit (false);
    for (int i = 0; i < 5; ++i)
        led.timerCallback();
    const auto midway = led.brightness();
    EXPECT_NEAR (midway, std::pow (0.78f, 5.0f), 1e-5);
    led.setLit (true);
    EXPECT_TRUE (led.isTimerRunning());
    led.timerCallback();
    EXPECT_NEAR (led.brightness(), midway + (1.0f - midway) * 0.22f, 1e-6);
    while (led.isTimerRunning())
        led.timerCallback();
    EXPECT_EQ (led.brightness(), 1.0f);

    // Dark, then one tick lit: glow, hot core and bright specular from the first tick.
    nolvui::displays::ArpLed dark;
    dark.setSize (18, 18);
    const auto off = displaytest::paintAt (dark, 4.0f);
    dark.setLit (true);
    dark.timerCallback();
    const auto first = displaytest::paintAt (dark, 4.0f);
    // At 4x, R = 34 px and the bezel's outline ends 32 px from the centre: beyond it only the glow.
    EXPECT_EQ (off.getPixelAt (3, 36).getAlpha(), 0);
    EXPECT_GT (first.getPixelAt (3, 36).getAlpha(), 0);
    EXPECT_GT (first.getPixelAt (36, 36).getRed(), off.getPixelAt (36, 36).getRed() + 40);   // the lens lights
    dark.stopTimer();

    // Dark, one tick (0.22), three ticks (0.53) and fully lit side by side, for a look.
    juce::Image row (juce::Image::ARGB, 4 * 120, 120, true);
    {
        juce::Graphics g (row);
        g.fillAll (juce::Colour (0xff0d0202));
        int k = 0;
        for (int fadeTicks : { 0, 1, 3, 22 })
        {
            nolvui::displays::ArpLed lamp;
            lamp.setSize (18, 18);
            lamp.setLit (fadeTicks > 0);
            for (int t = 0; t < fadeTicks; ++t)
                lamp.timerCallback();
            lamp.stopTimer();
            g.drawImageAt (displaytest::paintAt (lamp, 6.0f), 120 * k++ + 6, 6);
        }
    }
    editortest::writeSnapshot (row, "arp-led-levels");
}

TEST (EqBandLamps, LampsSitUnderTheirCellsInTheBandsBrightenedColour)
{
    nolvui::displays::EqBandLamps lamps;
    lamps.setSize (8 * 27, 11);
    for (int i = 0; i < 8; ++i)
    {
        const auto r = lamps.lampBounds (i, 11.0f);
        EXPECT_EQ (r, juce::Rectangle<float> (27.0f * (float) i + 3.0f, 3.0f, 17.0f, 5.0f)) << i;
    }
    lamps.setCells (30, 4);   // wider cells: the lamp stops growing at 18
    EXPECT_EQ (lamps.lampBounds (1, 11.0f), juce::Rectangle<float> (34.0f + 15.0f - 9.0f, 3.0f, 18.0f, 5.0f));
    lamps.setCells (23, 4);

    // Each lit colour moves 37.5 % towards white (truncated): band 0 0xffb41c33 -> (208, 113, 127).
    EXPECT_EQ (nolvui::displays::EqBandLamps::litColour (0), juce::Colour (0xffb41c33));
    EXPECT_EQ (nolvui::displays::EqBandLamps::litColour (7), juce::Colour (0xffe0a852));
    EXPECT_EQ (nolvui::displays::EqBandLamps::litColour (12), nolvui::displays::EqBandLamps::litColour (7));
    lamps.setBandOn (0, true);
    lamps.setBandOn (5, true);
    lamps.setBandOn (9, true);   // ignored
    const auto img = displaytest::paintAt (lamps);
    EXPECT_TRUE (displaytest::pixelNear (img, 11, 5, juce::Colour (208, 113, 127), 1));
    const auto c5 = nolvui::displays::EqBandLamps::litColour (5);
    const auto up = [] (int v) { return (juce::uint8) (v + 0.375 * (255 - v)); };
    EXPECT_TRUE (displaytest::pixelNear (img, 5 * 27 + 11, 5, juce::Colour (up (c5.getRed()), up (c5.getGreen()), up (c5.getBlue())), 1));
    EXPECT_TRUE (displaytest::pixelNear (img, 27 + 11, 5, juce::Colour (0xff140505), 1));   // band 1 off
    EXPECT_EQ (img.getPixelAt (25, 5).getAlpha(), 0);                                       // the gap between cells
    EXPECT_EQ (img.getPixelAt (11, 2).getAlpha(), 0x4c);                                    // the lit lamp's halo
    EXPECT_EQ (img.getPixelAt (27 + 11, 1).getAlpha(), 0);                                  // none round an unlit one
}

TEST (ArpPanel, CaptionIsCutWithAnEllipsisWhenThePanelIsNarrow)
{
    // Where the caption's ink ends in the caption row.
    const auto inkEnd = [] (int width)
    {
        nolvui::displays::ArpPanel panel;
        panel.setSize (width, 60);
        const auto img = displaytest::paintAt (panel);
        int last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 9; y < 18; ++y)
                if (img.getPixelAt (x, y).getRed() > 0x90)
                    last = x;
        return last;
    };
    const auto wide = inkEnd (220);
    EXPECT_GT (wide, 40);
    EXPECT_LT (wide, 220 - 12);
    const auto narrow = inkEnd (60);   // 36 px for the caption: cut, and kept inside its box
    EXPECT_GT (narrow, 12);
    EXPECT_LT (narrow, 60 - 12);
    EXPECT_LT (narrow, wide);
}

TEST (MetersAndLamps, ContactSheetAgainstALiveProcessor)
{
    // The meters as the editor's poll feeds them from a processor playing a held note with the
    // mod wheel half up and the EQ's default bands. The beat lamps follow a step sequence given
    // by hand (the engine does not publish the arpeggiator's step): step 1 fading out, 2 lit.
    LivePlugin live;
    juce::MidiBuffer wheel;
    wheel.addEvent (juce::MidiMessage::controllerEvent (1, 1, 70), 0);
    live.plugin->processBlock (live.buffer, wheel);
    live.runFor (0.6, 40);
    auto& shared = live.plugin->shared();

    juce::Component sheet;
    sheet.setSize (300, 120);
    struct Back : juce::Component { void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff0d0202)); } } back;
    back.setBounds (sheet.getLocalBounds());
    sheet.addAndMakeVisible (back);
    nolvui::displays::ModWheelMeter meter;
    meter.setBounds (10, 10, 80, 15);
    sheet.addAndMakeVisible (meter);
    nolvui::displays::EqBandLamps lamps;
    lamps.setBounds (10, 36, 8 * 27, 11);
    sheet.addAndMakeVisible (lamps);
    nolvui::displays::ArpPanel panel;
    panel.setBounds (10, 56, 200, 56);
    sheet.addAndMakeVisible (panel);
    std::array<nolvui::displays::ArpLed, 4> leds;
    for (int k = 0; k < 4; ++k)
    {
        leds[(size_t) k].setBounds (24 + 26 * k, 80, 18, 18);
        sheet.addAndMakeVisible (leds[(size_t) k]);
    }

    // The editor's poll, once.
    meter.setValue (shared.modWheelShown.load());
    for (int b = 0; b < 8; ++b)
        lamps.setBandOn (b, live.plugin->apvts().getRawParameterValue ("eqOn" + juce::String (b))->load() > 0.5f);
    const auto poll = [&] (int step)
    {
        for (int k = 0; k < 4; ++k)
            leds[(size_t) k].setLit (step >= 0 && step % 4 == k);
    };
    const auto ticks = [&] (int n)
    {
        for (auto& led : leds)
            for (int i = 0; i < n && led.isTimerRunning(); ++i)
                led.timerCallback();
    };
    poll (1);
    ticks (30);
    poll (6);
    ticks (4);
    EXPECT_EQ (leds[0].brightness(), 0.0f);
    EXPECT_GT (leds[1].brightness(), 0.3f);
    EXPECT_LT (leds[1].brightness(), 0.5f);
    EXPECT_GT (leds[2].brightness(), 0.5f);

    EXPECT_NEAR (meter.position(), 70.0f / 127.0f, 0.01f);
    EXPECT_FALSE (lamps.isBandOn (0));
    EXPECT_TRUE (lamps.isBandOn (3));
    EXPECT_FALSE (lamps.isBandOn (7));
    editortest::writeSnapshot (displaytest::paintAt (sheet, 3.0f), "meters-and-lamps");
}
