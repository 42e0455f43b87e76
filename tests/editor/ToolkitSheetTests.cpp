// Contact sheet of the toolkit's first part: every embedded picture over a checkerboard, every
// lamp style and key-cap state, engraved labels, the four font functions and the screen glass.
// Written to build/tests/editor/snapshots/toolkit-sheet.png for a developer to look at.
#include <juce_gui_basics/juce_gui_basics.h>

#include <BinaryData.h>

#include "tests/editor/EditorSupport.h"
#include "ui/toolkit/ButtonPainters.h"
#include "ui/toolkit/CrtFace.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FxArt.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/Palette.h"

namespace
{
// Writes one line in a box 16 pixels high, cutting text that doesn't fit without an ellipsis. It
// leaves its colour and font set in g, so whoever draws next must set their own.
void caption (juce::Graphics& g, const juce::String& text, float x, float y, float w = 300.0f)
{
    g.setColour (nolvui::kPanelCaptionInk);
    g.setFont (nolvui::nolvFont (12.0f, true));
    g.drawText (text, juce::Rectangle<float> (x, y, w, 16), juce::Justification::centredLeft, false);
}

// Draws the picture scaled to the given height over a checkerboard, so transparency shows.
float picture (juce::Graphics& g, const juce::Image& image, const juce::String& name, float x, float y, float h)
{
    // An image that failed to decode has no size to scale by, so its name goes on the sheet as
    // MISSING. The 200 returned keeps a gap in the row for it.
    if (! image.isValid())
    {
        caption (g, name + ": MISSING", x, y);
        return 200.0f;
    }
    // Width follows from the height and the image's own proportions: a 400x200 image at h = 170 is
    // drawn 340 wide.
    const auto w = h * (float) image.getWidth() / (float) image.getHeight();
    // The picture starts 18 pixels down, which leaves the 16-pixel caption above it and 2 to
    // spare.
    g.fillCheckerBoard ({ x, y + 18, w, h }, 12.0f, 12.0f, juce::Colour (0xff7a7a7a), juce::Colour (0xffa8a8a8));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, { x, y + 18, w, h }, juce::RectanglePlacement::stretchToFit);
    caption (g, name + juce::String::formatted ("  %dx%d", image.getWidth(), image.getHeight()), x, y, w + 60);
    return w;
}

// The decoder is picked from the data itself, so JPEG and PNG both go through here. Data that
// can't be decoded gives an invalid image, which picture() reports.
juce::Image resource (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

// Calls the look-and-feel directly instead of painting the component, so hover and pressed states
// can be shown with no mouse involved. The look-and-feel draws from the button's own top left
// corner, hence the moved origin, which the saved state puts back on return.
void button (juce::Graphics& g, nolvui::NolvLookAndFeel& lnf, juce::TextButton& b, float x, float y, bool over, bool down)
{
    juce::Graphics::ScopedSaveState s (g);
    g.setOrigin (juce::Point<float> (x, y).roundToInt());
    lnf.drawButtonBackground (g, b, {}, over, down);
    lnf.drawButtonText (g, b, over, down);
}
} // namespace

TEST (ToolkitSheet, PicturesLampsKeysLabelsFontsAndScreens)
{
    nolvui::NolvLookAndFeel lnf;
    // Every block below sits at fixed coordinates. The last row of swatches ends at y = 1310, so
    // anything added under it needs a taller sheet.
    juce::Image sheet (juce::Image::ARGB, 1340, 1330, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2a0c09));

    // Pictures.
    auto& art = nolvui::FxArt::get();
    // x runs along the row: each picture returns the width it took, and 18 pixels of gap are added
    // before the next.
    float x = 20;
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        x += picture (g, art.faceplate()[u], nolvui::FxArt::unitName (u), x, 10, 200) + 18;
    x = 20;
    x += picture (g, art.knobMain()[nolvfx::kFxDistortion], "knobMain[2]", x, 250, 170) + 18;
    x += picture (g, art.knobSmall()[nolvfx::kFxDistortion], "knobSmall[2]", x, 250, 170) + 18;
    x += picture (g, resource (BinaryData::panel_bg_jpg, BinaryData::panel_bg_jpgSize), "panel_bg", x, 250, 170) + 18;
    x += picture (g, resource (BinaryData::rear_panel_jpg, BinaryData::rear_panel_jpgSize), "rear_panel", x, 250, 170) + 18;
    picture (g, resource (BinaryData::logo_png, BinaryData::logo_pngSize), "logo", x, 250, 170);

    // Lamps: each style off, on, off under the mouse, on under the mouse.
    caption (g, "LAMP STYLES 0..4: off, on, off+hover, on+hover", 20, 460, 500);
    // The column number holds both flags: odd columns are on, and columns 2 and 3 are under the
    // mouse. Column 3 is therefore on and hovered.
    for (int s = 0; s < 5; ++s)
        for (int state = 0; state < 4; ++state)
            nolvui::drawUnitLamp (g, { 30.0f + (float) state * 64.0f, 490.0f + (float) s * 64.0f, 44, 44 }, s, state % 2 == 1, state >= 2);

    // Captioned lamp buttons as the look-and-feel draws them.
    caption (g, "CAPTIONED LAMPS (styles 0..4)", 320, 460);
    for (int s = 0; s < 5; ++s)
    {
        juce::TextButton b ("hidden text");
        b.setSize (70, 70);
        // Styles 0, 2 and 4 are shown on, 1 and 3 off.
        b.setToggleState (s % 2 == 0, juce::dontSendNotification);
        b.getProperties().set ("fxLamp", s);
        b.getProperties().set ("fxCaption", s == 0 ? "PING-PONG" : "SYNC");
        // The backing square is filled for every style, but with zero alpha for all except style
        // 1, where it stays visible.
        g.setColour (juce::Colour (0xff555555).withAlpha (s == 1 ? 1.0f : 0.0f)); // style 1's ink is dark
        g.fillRect (320.0f + (float) s * 80.0f, 490.0f, 70.0f, 70.0f);
        button (g, lnf, b, 320.0f + (float) s * 80.0f, 490, false, false);
    }

    // Key caps: off, on, hover, down; red, amber, panel keys; three heights.
    caption (g, "KEY CAPS: red off/on/hover/down, amber off/on, panel off, amber down", 320, 580, 600);
    const float heights[3] = { 10, 20, 30 };
    for (int row = 0; row < 3; ++row)
    {
        // The rows below fill these fields by position, so a change in their order must be made
        // there too.
        struct Key { bool on, amber, panel, over, down; const char* text; };
        const Key keys[] = { { false, false, false, false, false, "OFF" }, { true, false, false, false, false, "ON" },
                             { false, false, false, true, false, "HOVER" }, { true, false, false, true, true, "DOWN" },
                             { false, true, false, false, false, "AMB" }, { true, true, false, false, false, "LFO" },
                             { false, false, true, false, false, "PANEL" }, { true, true, false, true, true, "ENV" } };
        // The bound is the number of entries in keys and has to change with it.
        for (int k = 0; k < 8; ++k)
        {
            // A new button for each cell, so no toggle state or property carries over from the one
            // before.
            juce::TextButton b (keys[k].text);
            b.setSize (72, (int) heights[row]);
            b.setToggleState (keys[k].on, juce::dontSendNotification);
            if (keys[k].amber) b.getProperties().set ("amberButton", true);
            if (keys[k].panel) b.getProperties().set ("panelButton", true);
            button (g, lnf, b, 320.0f + (float) k * 80.0f, 610.0f + (float) row * 40.0f, keys[k].over, keys[k].down);
        }
    }

    // Engraved labels on a panel tone.
    caption (g, "ENGRAVED LABELS: enabled, disabled, caption font, serif", 320, 740, 500);
    g.setColour (juce::Colour (0xff5a1c12));
    g.fillRect (320, 760, 640, 60);
    const std::pair<juce::String, bool> labels[] = { { "CUTOFF", true }, { "RESONANCE", false } };
    float lx = 330;
    for (const auto& [text, enabled] : labels)
    {
        juce::Label l ({}, text);
        // The label has no parent to take a look-and-feel from, so without this it would be drawn
        // by the default one.
        l.setLookAndFeel (&lnf);
        l.setBounds (0, 0, 140, 40);
        l.setFont (nolvui::nolvCaptionFont());
        l.setJustificationType (juce::Justification::centred);
        l.setColour (juce::Label::textColourId, nolvui::kPanelCaptionInk);
        l.getProperties().set ("engraved", true);
        l.setEnabled (enabled);
        juce::Graphics::ScopedSaveState s (g);
        // The label's bounds stay at 0, 0; the moved origin alone places it on the sheet.
        g.setOrigin ({ (int) lx, 770 });
        l.paintEntireComponent (g, true);
        l.setLookAndFeel (nullptr);
        lx += 150;
    }
    nolvui::nolvEngraveText (g, "HALO", nolvui::nolvHeaderFont(), { 640, 770, 140, 40 }, juce::Justification::centred, nolvui::kHaloHeaderInk, 1.0f);
    auto serif = nolvui::nolvFontSerif (10.0f);
    // Sets the final height, so the 10 passed above doesn't decide the size drawn.
    serif.setHeight (18.0f);
    nolvui::nolvEngraveText (g, "Timing", serif, { 790, 770, 160, 40 }, juce::Justification::centred, juce::Colour (0xfff4ead4), 1.0f);

    // The four font functions.
    caption (g, "FONTS", 20, 830);
    // The serif entry needs a lambda because its height is changed after the font is made.
    const std::pair<const char*, juce::Font> fonts[] = {
        { "nolvFont(13, false)", nolvui::nolvFont (13.0f, false) }, { "nolvFont(13, true)", nolvui::nolvFont (13.0f, true) },
        { "nolvFontSerif(16)", [] { auto f = nolvui::nolvFontSerif (10.0f); f.setHeight (16.0f); return f; }() },
        { "nolvCaptionFont()", nolvui::nolvCaptionFont() }, { "nolvHeaderFont()", nolvui::nolvHeaderFont() } };
    float fy = 855;
    for (const auto& [name, font] : fonts)
    {
        g.setColour (nolvui::kPanelCaptionDim);
        g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain));
        g.drawText (name, juce::Rectangle<float> (20, fy, 160, 22), juce::Justification::centredLeft, false);
        g.setColour (nolvui::kPanelHeaderInk);
        g.setFont (font);
        g.drawText ("FILTER ENVELOPE 0123456789 Glide Drive", juce::Rectangle<float> (185, fy, 420, 22),
                    juce::Justification::centredLeft, false);
        fy += 28;
    }

    // Screen glass: a display with a trace, the preset window's flat glass, and an exclusion.
    caption (g, "SCREENS: glow 1 with trace, glow 0 (preset window), exclusion at the label", 20, 1010, 700);
    // Each face keeps a cached picture for the size it was rendered at, and its own glow, so the
    // three examples use separate objects.
    nolvui::CrtFace screen, flat, excluded;
    flat.setGlow (0.0f);
    screen.draw (g, { 20, 1035, 300, 160 }, 3, juce::Colour (0xff080101), juce::Colour (0xff080101), {});
    juce::Path wave;
    for (int i = 0; i <= 120; ++i)
    {
        // A sine that dies away around y = 1115, the middle of the glass. At i = 15 the sine is
        // about 1 and the decay about 0.84, so the point lies some 42 pixels above the middle. At
        // i = 120 x is 312, still inside the right edge at 320.
        const auto px = 30.0f + (float) i * 2.35f, py = 1115.0f - 50.0f * std::sin ((float) i * 0.105f) * std::exp (-(float) i * 0.012f);
        if (i == 0) wave.startNewSubPath (px, py); else wave.lineTo (px, py);
    }
    screen.strokeTrace (g, wave, juce::Colour (0xffe0a040), juce::PathStrokeType (1.6f), {});
    flat.draw (g, { 340, 1035, 300, 40 }, 0, juce::Colour (0xff080101), juce::Colour (0xff080101), {});
    g.setColour (nolvui::kPanelHeaderInk);
    g.setFont (nolvui::nolvFont (13.0f, true));
    g.drawText ("INIT", juce::Rectangle<float> (340, 1035, 300, 40), juce::Justification::centred, false);
    juce::RectangleList<float> ex;
    // The same box as the "1.2 kHz" label drawn last. The glass and the trace both get this list,
    // so move all of them together.
    ex.add ({ 560, 1105, 70, 20 });
    excluded.draw (g, { 340, 1095, 300, 100 }, 3, juce::Colour (0xff0e0606), juce::Colour (0xff060202), ex);
    juce::Path eq;
    eq.startNewSubPath (345, 1160);
    // The control points on either side of (490, 1110) are level with it, so the two curves meet
    // in a smooth, flat peak.
    eq.cubicTo (420, 1160, 450, 1110, 490, 1110);
    eq.cubicTo (530, 1110, 560, 1150, 635, 1150);
    excluded.strokeTrace (g, eq, juce::Colour (0xffd42339), juce::PathStrokeType (1.6f), ex);
    g.setColour (nolvui::kFxInk);
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::bold));
    g.drawText ("1.2 kHz", juce::Rectangle<float> (560, 1105, 70, 20), juce::Justification::centred, false);

    // Palette swatches.
    caption (g, "PALETTE", 20, 1215);
    const juce::Colour swatches[] = { nolvui::kSurface, nolvui::kWoodHi, nolvui::kWoodMid, nolvui::kWoodLo, nolvui::kRed, nolvui::kText, nolvui::kBodyDk, nolvui::kInner, nolvui::kPanelHeaderInk,
                                      nolvui::kHaloHeaderInk, nolvui::kPanelCaptionInk, nolvui::kPanelCaptionDim, nolvui::kEnumTagInk, nolvui::kEnumTagDim,
                                      nolvui::kBtnTextOff, nolvui::kRulerBarInk, nolvui::kNavNoteInk, nolvui::kRulerBeatInk, nolvui::kFxTint, nolvui::kFxAmber,
                                      nolvui::kFxInk, nolvui::kFxGrid };
    int i = 0;
    for (const auto& c : swatches)
    {
        g.setColour (c);
        // Swatches are 34 pixels apart, so the 22 here end at x = 764; the sheet has room for 38
        // in one row.
        g.fillRect (20.0f + (float) (i++) * 34.0f, 1240.0f, 30.0f, 30.0f);
    }
    for (int b = 0; b < 8; ++b)
    {
        g.setColour (nolvui::kBandColors[b]);
        g.fillRect (20.0f + (float) b * 34.0f, 1280.0f, 30.0f, 30.0f);
    }

    // The only check is that the picture was written. A change in how something looks won't fail
    // the test and has to be seen on the sheet.
    const auto file = editortest::writeSnapshot (sheet, "toolkit-sheet");
    EXPECT_TRUE (file.existsAsFile());
}
