// The rotary and linear slider looks: which painter a slider gets from its keys, and the frame
// key of the distortion unit's bitmap knobs.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/editor/ToolkitProbes.h"
#include "ui/toolkit/FxArt.h"
#include "ui/toolkit/FxKnobPainter.h"
#include "ui/toolkit/NolvLookAndFeel.h"

namespace
{
// JUCE measures rotary angles clockwise from twelve o'clock, so 1.2 pi to 2.8 pi is a 288 degree
// sweep with its gap at the bottom; position 0.5 lands on 2 pi, straight up.
constexpr float kStart = juce::MathConstants<float>::pi * 1.2f, kEnd = juce::MathConstants<float>::pi * 2.8f;

// Calls the look's painter directly, with no window or parent. The slider serves as a carrier for
// the property keys, while geometry and position come from the arguments.
juce::Image rotary (nolvui::NolvLookAndFeel& lnf, int size, float pos, std::initializer_list<std::pair<const char*, juce::var>> keys,
                    float scale = 1.0f)
{
    juce::Slider s;
    for (const auto& [k, v] : keys)
        s.getProperties().set (k, v);
    juce::Image img (juce::Image::ARGB, (int) std::ceil ((float) size * scale), (int) std::ceil ((float) size * scale), true);
    juce::Graphics g (img);
    // The painter still receives logical units; the physical size reaches it through the context's
    // transform. That is how a 60 px knob at scale 2 ends up with a 151 px frame instead of a 75
    // px one.
    g.addTransform (juce::AffineTransform::scale (scale));
    lnf.drawRotarySlider (g, 0, 0, size, size, pos, kStart, kEnd, s);
    return img;
}

// Exact comparison without tolerance, so both pictures must come from the same drawing steps with
// the same float inputs. The loop runs over the bounds of a, so pass images of equal size.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (SliderLook, DistortionKnobFramesAreKeyedByPhysicalSizeAndQuantisedPosition)
{
    nolvui::NolvLookAndFeel lnf;
    auto& art = nolvui::FxArt::get();
    ASSERT_TRUE (art.knobMain()[nolvfx::kFxDistortion].isValid());
    struct Case { int width; float scale, pos; bool main; int size, step; };
    // Size is width / art scale x display scale, rounded and held to 16..512: 60 / 0.7962 x 2 =
    // 150.7 gives 151, and 8 / 0.7732 = 10.3 is raised to 16. Step is position x 127 rounded: 0.25
    // gives 31.75, so 32.
    const Case cases[] = {
        { 478, 1.0f, 0.5f, true, 512, 64 },    // art 600 px: capped at 512; 63.5 rounds to 64
        { 60, 2.0f, 1.0f, true, 151, 127 },    // 75.4 px at scale 2
        { 60, 1.0f, 0.0f, false, 78, 0 },      // small knob art: 60 / 0.7732
        { 8, 1.0f, 0.25f, false, 16, 32 },     // at least 16 px
    };
    for (const auto& c : cases)
    {
        rotary (lnf, c.width, c.pos, { { "fxArt", c.main ? 4 : 5 } }, c.scale);
        // Must stop the test here: on an empty cache max_element returns end(), which the checks
        // below would dereference.
        ASSERT_FALSE (FxArtProbe::frames().empty());
        const auto count = FxArtProbe::frames().size();
        // The newest frame (a miss appends, a hit only raises its use) has the expected key.
        const auto newest = std::max_element (FxArtProbe::frames().begin(), FxArtProbe::frames().end(),
                                              [] (const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        EXPECT_EQ (newest->size, c.size) << c.width;
        EXPECT_EQ (newest->step, c.step) << c.width;
        EXPECT_EQ (newest->main, c.main);
        EXPECT_EQ (newest->image.getWidth(), c.size);
        // The same knob painted again hits its frame; a move smaller than 1/127 does too.
        rotary (lnf, c.width, c.pos + 0.002f, { { "fxArt", c.main ? 4 : 5 } }, c.scale);
        EXPECT_EQ (FxArtProbe::frames().size(), count);
    }
}

TEST (SliderLook, PanelRolesSwitchToTheLargeTickCountFromRadiusSeventeen)
{
    nolvui::NolvLookAndFeel lnf;
    // The reference picture: calls drawFxKnob with the values the look is expected to derive from
    // a panelRole, so a match pins face diameter, pointer angle, material, tick set and dimming
    // together.
    const auto direct = [] (int size, float diameterFactor, int material, bool main, bool dim)
    {
        juce::Image img (juce::Image::ARGB, size, size, true);
        juce::Graphics g (img);
        // Size 37 gives radius 16.5 and size 38 gives exactly 17, the two sides of the switch that
        // the first two expectations check.
        const auto R = (float) size / 2.0f - 2.0f;
        nolvui::drawFxKnob (g, { (float) size / 2.0f, (float) size / 2.0f }, diameterFactor * R, kStart + 0.3f * (kEnd - kStart),
                    material, main, dim);
        return img;
    };
    EXPECT_TRUE (samePixels (rotary (lnf, 37, 0.3f, { { "panelRole", 1 } }), direct (37, 1.68f, 6, false, false)));
    EXPECT_TRUE (samePixels (rotary (lnf, 38, 0.3f, { { "panelRole", 1 } }), direct (38, 1.68f, 6, true, false)));
    EXPECT_TRUE (samePixels (rotary (lnf, 38, 0.3f, { { "panelRole", 2 } }), direct (38, 1.4f, 7, true, false)));
    EXPECT_TRUE (samePixels (rotary (lnf, 38, 0.3f, { { "panelRole", 5 }, { "noEffect", true } }), direct (38, 1.4f, 7, true, true)));
    // A vector effect knob without fxFace and fxAxisTop: face width / 1.2, axis at 0.6 x face.
    const auto vectorKnob = rotary (lnf, 60, 0.3f, { { "fxArt", 3 } });
    // For width 60 the defaults work out to a face of 60 / 1.2 = 50 and an axis at 0.6 x 50 = 30,
    // spelled out here as keys.
    const auto explicitKeys = rotary (lnf, 60, 0.3f, { { "fxArt", 3 }, { "fxFace", 50.0 }, { "fxAxisTop", 30.0 } });
    EXPECT_TRUE (samePixels (vectorKnob, explicitKeys));
}

TEST (SliderLook, NoEffectDimsRoleKnobsButNotTheDefaultKnobOrWaveSelectors)
{
    nolvui::NolvLookAndFeel lnf;
    // Paints the same knob with and without noEffect and returns true when the key changes no
    // pixel, so EXPECT_FALSE below means the knob is dimmed.
    const auto both = [&] (std::initializer_list<std::pair<const char*, juce::var>> keys)
    {
        std::vector<std::pair<const char*, juce::var>> dimmed (keys);
        dimmed.push_back ({ "noEffect", true });
        juce::Slider a, b;
        for (const auto& [k, v] : keys)
            a.getProperties().set (k, v);
        for (const auto& [k, v] : dimmed)
            b.getProperties().set (k, v);
        juce::Image ia (juce::Image::ARGB, 60, 60, true), ib (juce::Image::ARGB, 60, 60, true);
        juce::Graphics ga (ia), gb (ib);
        lnf.drawRotarySlider (ga, 0, 0, 60, 60, 0.4f, kStart, kEnd, a);
        lnf.drawRotarySlider (gb, 0, 0, 60, 60, 0.4f, kStart, kEnd, b);
        return samePixels (ia, ib);
    };
    EXPECT_TRUE (both ({}));
    EXPECT_TRUE (both ({ { "waveIcons", true } }));
    // waveIcons wins over panelRole: the same role without it, two lines down, does dim.
    EXPECT_TRUE (both ({ { "panelRole", 1 }, { "waveIcons", true } }));
    EXPECT_FALSE (both ({ { "panelRole", 0 } }));
    EXPECT_FALSE (both ({ { "panelRole", 1 } }));
    EXPECT_FALSE (both ({ { "fxArt", 0 } })); // the meter at intensity 0.3
}

TEST (SliderLook, PanelFaderOnlyForVerticalSlidersWithTheKey)
{
    nolvui::NolvLookAndFeel lnf;
    juce::LookAndFeel_V4 base;
    const auto paint = [] (juce::LookAndFeel& lf, juce::Slider::SliderStyle style, bool key)
    {
        juce::Slider s (style, juce::Slider::NoTextBox);
        // The stock V4 painter derives its thumb radius from the component's own size, not from
        // the rectangle passed to drawLinearSlider, so the slider needs real bounds.
        s.setSize (30, 120);
        if (key)
            s.getProperties().set ("panelSlider", true);
        juce::Image img (juce::Image::ARGB, 30, 120, true);
        juce::Graphics g (img);
        // The slider is never given lf as its own look, so colours it looks up come from the
        // default look in both paintings, and differences come from the painter. Thumb position 60
        // of 120 is halfway up.
        lf.drawLinearSlider (g, 0, 0, 30, 120, 60.0f, 0.0f, 120.0f, style, s);
        return img;
    };
    EXPECT_TRUE (samePixels (paint (lnf, juce::Slider::LinearHorizontal, true), paint (base, juce::Slider::LinearHorizontal, true)));
    EXPECT_TRUE (samePixels (paint (lnf, juce::Slider::LinearBarVertical, true), paint (base, juce::Slider::LinearBarVertical, true)));
    EXPECT_TRUE (samePixels (paint (lnf, juce::Slider::LinearVertical, false), paint (base, juce::Slider::LinearVertical, false)));
    const auto fader = paint (lnf, juce::Slider::LinearVertical, true);
    // Shows that the key does take effect on a vertical slider; without this the three equalities
    // above would also hold for a look that ignored it.
    EXPECT_FALSE (samePixels (fader, paint (base, juce::Slider::LinearVertical, true)));
    // The red value line runs from the bottom up to the thumb; above the thumb only the groove.
    const auto below = fader.getPixelAt (15, 110), above = fader.getPixelAt (15, 20);
    EXPECT_GT (below.getRed(), 200);
    EXPECT_LT (above.getRed(), 60);
}
