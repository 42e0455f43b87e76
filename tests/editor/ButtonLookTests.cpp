// Key caps, lamps and engraved labels as the look-and-feel paints them from property keys.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/editor/EditorSupport.h"
#include "ui/toolkit/ButtonPainters.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/Palette.h"

namespace
{
// Builds a property set from a braced list, so the layout helpers can be asked without making a
// component. A name listed twice keeps its last value.
juce::NamedValueSet props (std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    juce::NamedValueSet p;
    for (const auto& [k, v] : entries)
        p.set (k, v);
    return p;
}

// The image starts fully transparent, so a pixel nothing was drawn on keeps alpha 0; countLit and
// the comparisons with a blank image rely on that.
juce::Image paint (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, true);
    return img;
}

// Exact comparison with no tolerance. The bounds are compared first, so the loops can use a's
// coordinates to read b.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Counts the pixels that received any coverage at all, whatever their colour: black ink counts as
// much as red, and only alpha 0 is left out.
int countLit (const juce::Image& img, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += img.getPixelAt (x, y).getAlpha() > 0;
    return n;
}
} // namespace

TEST (LampLook, LampAndCaptionBoxFollowTheKeysOrTheirDefaults)
{
    struct Case { const char* what; juce::NamedValueSet p; float w, h; juce::Rectangle<float> lamp; };
    const auto d = 46.0f / 1.75f;
    // The expected boxes follow one sum. A caption takes its box (12 px by default) and 2 px more
    // off the height, and the diameter is the smaller side of what is left divided by 1.75, at
    // most 52. In the first case 60 - 12 - 2 = 46 gives 26.29, centred at y 23; with a 20 px
    // caption box 57 - 20 - 2 = 35 gives 20, centred at 17.5. At height 14 nothing is left, so the
    // diameter is 0 rather than negative.
    const Case cases[] = {
        { "captioned, no layout keys", props ({ { "fxLamp", 0 }, { "fxCaption", "SYNC" } }), 60, 60,
          { 30 - d / 2, 23 - d / 2, d, d } },
        { "plain lamp, capped at 52", props ({ { "fxLamp", 3 } }), 200, 120, { 74, 34, 52, 52 } },
        { "plain lamp, narrow", props ({ { "fxLamp", 3 } }), 35, 120, { 7.5f, 50, 20, 20 } },
        { "layout keys", props ({ { "fxLamp", 0 }, { "fxCaption", "PING-PONG" }, { "fxLampD", 30.0 }, { "fxLampAxisY", 20.0 } }),
          80, 70, { 25, 5, 30, 30 } },
        { "no room above the caption", props ({ { "fxLamp", 1 }, { "fxCaption", "X" } }), 50, 14, { 25, 0, 0, 0 } },
        { "taller caption box", props ({ { "fxLamp", 1 }, { "fxCaption", "X" }, { "fxCaptionBoxH", 20.0 } }), 50, 57,
          { 25 - 35.0f / 3.5f, 17.5f - 35.0f / 3.5f, 20, 20 } },
    };
    for (const auto& c : cases)
    {
        const auto r = nolvui::lampArea (c.p, c.w, c.h);
        EXPECT_NEAR (r.getX(), c.lamp.getX(), 1e-4) << c.what;
        EXPECT_NEAR (r.getY(), c.lamp.getY(), 1e-4) << c.what;
        EXPECT_NEAR (r.getWidth(), c.lamp.getWidth(), 1e-4) << c.what;
        EXPECT_NEAR (r.getHeight(), c.lamp.getHeight(), 1e-4) << c.what;
    }

    EXPECT_EQ (nolvui::captionBox (props ({}), 60, 60), juce::Rectangle<int> (0, 48, 60, 12));
    // A fractional height comes out in whole pixels: 12.5 becomes 13, so the box starts at 60 - 13
    // = 47. A height beyond the component's is cut to it, as 100 is to 40 in the next check.
    EXPECT_EQ (nolvui::captionBox (props ({ { "fxCaptionBoxH", 12.5 } }), 60, 60), juce::Rectangle<int> (0, 47, 60, 13));
    EXPECT_EQ (nolvui::captionBox (props ({ { "fxCaptionBoxH", 100.0 } }), 60, 40), juce::Rectangle<int> (0, 0, 60, 40));
}

TEST (LampLook, StylesOutsideTheTableClampAndALampNeverShowsItsButtonText)
{
    nolvui::NolvLookAndFeel lnf;
    // Paints a fresh, switched-on button for each call, so no property is left over from an
    // earlier picture. The look is detached only after painting, since the picture depends on it.
    const auto lampButton = [&] (juce::var style, bool caption, const juce::String& text)
    {
        juce::TextButton b (text);
        b.setLookAndFeel (&lnf);
        b.setBounds (0, 0, 64, 64);
        b.setToggleState (true, juce::dontSendNotification);
        b.getProperties().set ("fxLamp", style);
        if (caption)
            b.getProperties().set ("fxCaption", "SYNC");
        auto img = paint (b);
        b.setLookAndFeel (nullptr);
        return img;
    };
    // Style 7 must look like 4 and -1 like 0, the two ends of the range. The third check shows
    // that neighbouring styles do differ, without which the first two would prove little.
    EXPECT_TRUE (samePixels (lampButton (7, true, ""), lampButton (4, true, "")));
    EXPECT_TRUE (samePixels (lampButton (-1, true, ""), lampButton (0, true, "")));
    EXPECT_FALSE (samePixels (lampButton (1, true, ""), lampButton (0, true, "")));
    // The button's own text is never drawn on a lamp, captioned or not.
    EXPECT_TRUE (samePixels (lampButton (2, false, "SHOUT"), lampButton (2, false, "")));
    EXPECT_TRUE (samePixels (lampButton (2, true, "SHOUT"), lampButton (2, true, "")));
    // The caption sits in the 12 px box at the bottom.
    const auto captioned = lampButton (2, true, "");
    const auto bare = lampButton (2, false, "");
    EXPECT_FALSE (samePixels (captioned, bare));

    // A lamp of diameter 0 paints nothing.
    juce::Image img (juce::Image::ARGB, 20, 20, true);
    {
        // The inner scope ends the Graphics before the image's pixels are read.
        juce::Graphics g (img);
        nolvui::drawUnitLamp (g, { 10, 10, 0, 0 }, 2, true, true);
    }
    EXPECT_EQ (countLit (img, img.getBounds()), 0);
}

TEST (KeyCapLook, OffAmberEqualsOffRedAndTinyCapsPaintNothingButTheirText)
{
    // The image stays 60 x 30 whatever the size of the cap, so the counts below also catch paint
    // that lands outside a tiny cap.
    const auto cap = [] (bool on, bool amber, float w, float h)
    {
        juce::Image img (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (img);
        nolvui::nolvPaintButton (g, { 0, 0, w, h }, on, false, false, amber);
        return img;
    };
    // Amber matters only while the cap is on: off, both kinds must match to the pixel, and on,
    // they must differ.
    EXPECT_TRUE (samePixels (cap (false, true, 60, 30), cap (false, false, 60, 30)));
    EXPECT_FALSE (samePixels (cap (true, true, 60, 30), cap (true, false, 60, 30)));
    // A cap 1 px wide or 0.8 px high is too small to draw, even when it is on.
    EXPECT_EQ (countLit (cap (true, false, 1, 30), { 0, 0, 60, 30 }), 0);
    EXPECT_EQ (countLit (cap (true, false, 60, 0.8f), { 0, 0, 60, 30 }), 0);

    // A lit red cap is red in its middle; off it is near black.
    const auto lit = cap (true, false, 60, 30).getPixelAt (30, 16);
    EXPECT_GT (lit.getRed(), 150);
    EXPECT_LT (lit.getGreen(), 80);
    EXPECT_LT (cap (false, false, 60, 30).getPixelAt (30, 16).getRed(), 60);

    nolvui::NolvLookAndFeel lnf;
    juce::TextButton b ("ON");
    b.setLookAndFeel (&lnf);
    // The same limit reached through the look-and-feel. Only the background is drawn here, so the
    // button's text cannot add to the count.
    b.setBounds (0, 0, 1, 20);
    juce::Image img (juce::Image::ARGB, 1, 20, true);
    {
        juce::Graphics g (img);
        lnf.drawButtonBackground (g, b, {}, false, false);
    }
    EXPECT_EQ (countLit (img, img.getBounds()), 0);
    b.setLookAndFeel (nullptr);
}

TEST (EngravedLabel, InkFadesWhenDisabledOrAtAlphaZeroWhileTheDarkPassesStay)
{
    nolvui::NolvLookAndFeel lnf;
    juce::Label label ({}, "RESONANCE");
    label.setLookAndFeel (&lnf);
    label.setBounds (0, 0, 120, 24);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.getProperties().set ("engraved", true);

    // Returns the strongest red found in the picture, from 0 to 255, as the measure of how bright
    // the ink is.
    const auto brightest = [] (const juce::Image& img)
    {
        int best = 0;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
            {
                // The ink as it shows: red weighted by coverage (black passes count 0).
                const auto c = img.getPixelAt (x, y);
                // White at alpha 128 counts 255 * 128 / 255 = 128, and opaque black counts 0.
                best = juce::jmax (best, (int) c.getRed() * (int) c.getAlpha() / 255);
            }
        return best;
    };
    const auto enabled = paint (label);
    label.setEnabled (false);
    const auto disabled = paint (label);
    // The disabled ink has to be weaker than the enabled ink yet stay above 60, so it fades
    // without vanishing.
    EXPECT_GT (brightest (enabled), 200);
    EXPECT_LT (brightest (disabled), brightest (enabled));
    EXPECT_GT (brightest (disabled), 60);

    // Alpha 0: only the two black passes remain, and they still draw.
    juce::Image img (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (img);
        nolvui::nolvEngraveText (g, "RESONANCE", juce::Font (14.0f), { 0, 0, 120, 24 }, juce::Justification::centred,
                         juce::Colours::white, 0.0f);
    }
    // The two measures together tell the passes apart: countLit sees the black coverage, while a
    // brightest value of 0 shows that no ink was laid over it.
    EXPECT_GT (countLit (img, img.getBounds()), 30);
    EXPECT_EQ (brightest (img), 0);

    // A label without the key is the base look's label.
    juce::Label plain ({}, "PLAIN");
    plain.setBounds (0, 0, 120, 24);
    // Declared after plain and so destroyed before it; plain has to be using another look by then,
    // which the switch to lnf sees to.
    juce::LookAndFeel_V4 base;
    plain.setLookAndFeel (&base);
    const auto byBase = paint (plain);
    plain.setLookAndFeel (&lnf);
    const auto byOurs = paint (plain);
    // Makes sure the base look drew something, so that the equal counts at the end are not those
    // of two blank pictures.
    EXPECT_FALSE (samePixels (byBase, juce::Image (juce::Image::ARGB, 120, 24, true)));
    plain.setLookAndFeel (nullptr);
    label.setLookAndFeel (nullptr);
    // Same drawing, but our default label ink is the dark red, not the base look's white.
    EXPECT_EQ (lnf.findColour (juce::Label::textColourId), nolvui::kText);
    // The inks differ in colour, so samePixels cannot be used; equal numbers of covered pixels
    // stand for the same drawing.
    EXPECT_EQ (countLit (byOurs, byOurs.getBounds()), countLit (byBase, byBase.getBounds()));
}

TEST (EngravedLabel, TheDarkEdgeStaysAThinEdgeAtEveryScale)
{
    // A knob caption on the wooden case, painted at the UI scales: the dark passes sit up-left of
    // the ink by about 3 device pixels at scale 1, and must stay an edge, not become a separate
    // dark copy of the word beside it as the editor is scaled up.
    struct Scene final : juce::Component
    {
        Scene()
        {
            // The caption has no look of its own and takes this one from its parent.
            setLookAndFeel (&lnf);
            caption.getProperties().set ("engraved", true);
            caption.setColour (juce::Label::textColourId, nolvui::kPanelCaptionInk);
            caption.setFont (juce::Font (13.0f, juce::Font::bold));
            caption.setJustificationType (juce::Justification::centred);
            caption.setBorderSize ({});
            addAndMakeVisible (caption);
            setBounds (0, 0, 120, 30);
            caption.setBounds (getLocalBounds());
        }
        // lnf is a member and is destroyed before the Component base, so the base must stop
        // referring to it here.
        ~Scene() override { setLookAndFeel (nullptr); }
        // An opaque ground of one known colour, against which each pixel can be sorted as lighter
        // or darker.
        void paint (juce::Graphics& g) override { g.fillAll (kWood); }

        const juce::Colour kWood { 0xff6b3410 };
        nolvui::NolvLookAndFeel lnf;
        juce::Label caption { {}, "RESONANCE" };
    } scene;

    // The wood's brightness is about 0.27, so ink counts from about 0.52 up and dark from about
    // 0.12 down. Antialiased pixels in between belong to neither box.
    const auto wood = scene.kWood.getPerceivedBrightness();
    for (const float scale : { 1.0f, 1.25f, 2.0f, 3.0f, 5.0f })
    {
        // The snapshot is scaled itself, 240 x 60 at scale 2, so the distances measured in it are
        // device pixels.
        const auto img = scene.createComponentSnapshot (scene.getLocalBounds(), true, scale);
        juce::Rectangle<int> ink, dark;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
            {
                const auto b = img.getPixelAt (x, y).getPerceivedBrightness();
                const juce::Rectangle<int> px (x, y, 1, 1);
                if (b > wood + 0.25f)
                    ink = ink.isEmpty() ? px : ink.getUnion (px);
                else if (b < wood - 0.15f)
                    dark = dark.isEmpty() ? px : dark.getUnion (px);
            }
        SCOPED_TRACE (scale);
        // Whole scales only: the name is made from the scale cast to int, so 1.25 would overwrite
        // the picture for 1.
        if (scale == 1.0f || scale == 2.0f || scale == 3.0f)
            editortest::writeSnapshot (img, "engraved-caption-x" + juce::String ((int) scale));
        // An empty box has no edges to measure, so the test stops here instead of comparing
        // meaningless positions.
        ASSERT_FALSE (ink.isEmpty());
        ASSERT_FALSE (dark.isEmpty());
        // How far the dark passes reach beyond the ink, up and to the left, in device pixels.
        EXPECT_GE (ink.getX() - dark.getX(), 2);
        // The upper limit is what catches an offset that grows with the scale: 3 px at scale 1
        // would become 15 at scale 5.
        EXPECT_LE (ink.getX() - dark.getX(), 4);
        EXPECT_GE (ink.getY() - dark.getY(), 2);
        EXPECT_LE (ink.getY() - dark.getY(), 4);
    }
}
