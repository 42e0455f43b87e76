// Contact sheet of the toolkit's second part: every knob look and the panel fader at 1x and 2x,
// the eight knob materials large and small, meters at four values, a tooltip placed beside a
// control, and the shared widgets. Written to build/tests/editor/snapshots/widget-sheet.png.
#include <juce_audio_utils/juce_audio_utils.h>

#include "tests/editor/EditorSupport.h"
#include "ui/toolkit/ClearButton.h"
#include "ui/toolkit/EnumTag.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FxKnobPainter.h"
#include "ui/toolkit/LabeledKeyboard.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/NolvScrollBarLookAndFeel.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PresetWindow.h"
#include "ui/toolkit/TabButton.h"
#include "ui/toolkit/TooltipPlacement.h"
#include "ui/toolkit/ValueMeter.h"
#include "ui/toolkit/ValueWindow.h"

namespace
{
// Draws one line of text in a box 14 px high, left-aligned, and cut off at w because ellipses are
// turned off. The colour and font stay set on g afterwards, so code that draws after a caption has
// to set its own.
void caption (juce::Graphics& g, const juce::String& text, float x, float y, float w = 200.0f)
{
    g.setColour (nolvui::kPanelCaptionInk);
    g.setFont (nolvui::nolvFont (11.0f, true));
    g.drawText (text, juce::Rectangle<float> (x, y, w, 14), juce::Justification::centredLeft, false);
}

// Paints a component at (x, y) with the given scale, as a window on a display of that scale would.
void place (juce::Graphics& g, juce::Component& c, float x, float y, float scale)
{
    // Restores the transform and clip when the function returns, so that one placement does not
    // shift or crop the next.
    juce::Graphics::ScopedSaveState s (g);
    // Scales first, then moves: a component point p lands at x + scale * p. A knob 64 px wide
    // placed at x = 16 with scale 2 therefore covers 16 to 144.
    g.addTransform (juce::AffineTransform::scale (scale).translated (x, y));
    // Comes after the transform, so the bounds are in the component's own units. Anything painted
    // outside them is cut off, as it would be on screen.
    g.reduceClipRegion (c.getLocalBounds());
    c.paintEntireComponent (g, true);
}

// One cell of the knob section: the caption, the properties that select the look, and the slider's
// size at 1x.
struct Look
{
    const char* name;
    // Copied into the slider's property set before it is painted. An empty list shows what the
    // look-and-feel draws without any key.
    std::vector<std::pair<const char*, juce::var>> keys;
    int w, h;
};
} // namespace

// The only assertion is that the image file exists; the drawing itself is there to be judged by
// eye. The knob and fader rows flow from x and y, the materials and meters hang from top, and the
// rest uses fixed coordinates under a shifted origin.
TEST (WidgetSheet, KnobsFadersMaterialsMetersTooltipAndWidgets)
{
    // Declared before the components that use it, so it outlives them. Each one is also detached
    // with setLookAndFeel (nullptr) once it has been painted.
    nolvui::NolvLookAndFeel lnf;
    juce::Image sheet (juce::Image::ARGB, 1500, 1140, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1a0606));

    // The knob looks at 1x (top row) and 2x (below), at value 0.62 and at no effect.
    const Look looks[] = {
        { "vector fx (delay main)", { { "fxArt", 0 }, { "fxFace", 52.0 }, { "fxAxisTop", 40.0 } }, 80, 80 },
        { "vector fx (chorus small)", { { "fxArt", 3 } }, 60, 70 },
        { "bitmap fx (dist main)", { { "fxArt", 4 }, { "fxPad", 12 } }, 80, 80 },
        { "bitmap fx (dist small)", { { "fxArt", 5 }, { "fxPad", 10 } }, 64, 64 },
        { "panel wave icons", { { "panelRole", 1 }, { "waveIcons", true } }, 64, 64 },
        { "large (role 0)", { { "panelRole", 0 } }, 80, 80 },
        { "role 1", { { "panelRole", 1 } }, 56, 56 },
        { "role 2", { { "panelRole", 2 } }, 44, 44 },
        { "role 1 no effect", { { "panelRole", 1 }, { "noEffect", true } }, 56, 56 },
        { "plain wave icons", { { "waveIcons", true } }, 56, 56 },
        { "default", {}, 56, 56 },
    };
    caption (g, "KNOB LOOKS at value 0.62, 1x above 2x", 16, 4, 300);
    float x = 16, y = 20;
    for (const auto& look : looks)
    {
        // A cell is as wide as its 2x picture. The tenth look starts at 1400 and would end at
        // 1512, so it wraps to x = 16, y = 290.
        if (x + (float) look.w * 2.0f > 1480.0f)
        {
            x = 16;
            // The 2x picture starts 110 below the row and is at most 160 high (80 at 2x), which
            // adds up to 270.
            y += 270;
        }
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        s.setLookAndFeel (&lnf);
        s.setSize (look.w, look.h);
        // Takes 62 % of whatever range the slider has; a new juce::Slider runs from 0 to 10, so
        // this is 6.2.
        s.setValue (s.getMinimum() + 0.62 * (s.getMaximum() - s.getMinimum()));
        for (const auto& [k, v] : look.keys)
            s.getProperties().set (k, v);
        caption (g, look.name, x, y, 160);
        place (g, s, x, y + 18, 1.0f);
        place (g, s, x, y + 110, 2.0f);
        s.setLookAndFeel (nullptr);
        x += (float) look.w * 2.0f + 24.0f;
    }

    // Faders at 1x and 2x, and a fader without the key (the base look) for comparison.
    caption (g, "PANEL FADERS 1x, 2x; base fader", x, y, 300);
    // Carries on at the x and y where the last knob ended. The values are 0.25, 0.55 and 0.85 of
    // the range. Faders 0 and 1 have the panelSlider key and appear at both scales; fader 2 has no
    // key and appears at 1x only.
    for (int i = 0; i < 3; ++i)
    {
        juce::Slider f (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        f.setLookAndFeel (&lnf);
        f.setSize (24, 110);
        f.setValue (f.getMinimum() + (0.25 + 0.3 * i) * (f.getMaximum() - f.getMinimum()));
        if (i < 2)
            f.getProperties().set ("panelSlider", true);
        place (g, f, x + (float) i * 40.0f, y + 20, 1.0f);
        if (i < 2)
            place (g, f, x + 130.0f + (float) i * 60.0f, y + 20, 2.0f);
        f.setLookAndFeel (nullptr);
    }
    // With the knobs wrapped once, y is 290 and top is 560. Adding a look that starts another row
    // moves everything below down by 270, and the sheet's height has to allow for it.
    const float top = y + 270; // below the knob rows

    // The eight materials, large (main) and small, pointer at 1 o'clock.
    caption (g, "MATERIALS 0..7: main, small, small dimmed", 16, top, 400);
    for (int m = 0; m < 8; ++m)
    {
        const auto cx = 56.0f + (float) m * 80.0f;
        // The last two arguments are the main and dimmed flags, and together they give the three
        // rows named in the caption. The angle 0.5 is in radians, about 29 degrees clockwise from
        // the top.
        nolvui::drawFxKnob (g, { cx, top + 60 }, 60, 0.5f, m, true, false);
        nolvui::drawFxKnob (g, { cx, top + 130 }, 40, 0.5f, m, false, false);
        nolvui::drawFxKnob (g, { cx, top + 190 }, 40, 0.5f, m, false, true);
        g.setColour (nolvui::kPanelCaptionDim);
        g.setFont (nolvui::nolvFont (10.0f, false));
        g.drawText (juce::String (m), juce::Rectangle<float> (cx - 10, top + 215, 20, 12), juce::Justification::centred, false);
    }

    // Meters at 0, 0.025, 0.5 and 1 for every style, under layer + knob + over layer.
    caption (g, "METERS 0 / 0.025 / 0.5 / 1, styles 0..4 (2 is the wider ring)", 700, top, 500);
    const float values[] = { 0.0f, 0.025f, 0.5f, 1.0f };
    for (int style = 0; style < 5; ++style)
        for (int v = 0; v < 4; ++v)
        {
            // Odd styles go in the right block, and each pair of styles takes one row. Style 3 at
            // v = 2 is centred at x = 740 + 152 + 340 = 1232, y = top + 150.
            const juce::Point<float> c (740.0f + (float) v * 76.0f + (float) (style % 2) * 340.0f, top + 60.0f + (float) (style / 2) * 90.0f);
            // The order matters: the under layer, then the cast, then the knob, then the over
            // layer, because each is painted on top of what came before.
            nolvui::drawValueMeter (g, c, 48, -2.4f, 2.4f, values[v], style, nolvui::MeterLayer::under, 1.0f);
            nolvui::castOntoMeter (g, c, 48, style);
            // Maps the value onto the meter's own arc of -2.4 to 2.4, so pointer and meter agree:
            // 0.5 gives 0, straight up. Style 2 is shown with material 7, the others with the
            // material of their own number.
            nolvui::drawFxKnob (g, c, 48, -2.4f + 4.8f * values[v], style == 2 ? 7 : style, true, false);
            nolvui::drawValueMeter (g, c, 48, -2.4f, 2.4f, values[v], style, nolvui::MeterLayer::over, 1.0f);
        }
    caption (g, "style 0 at intensity 0.3 (no effect):", 1080, top + 200, 300);
    for (int v = 0; v < 4; ++v)
    {
        // Uses the space to the right of style 4, which sits alone in the third row.
        const juce::Point<float> c (1120.0f + (float) v * 76.0f, top + 240.0f);
        nolvui::drawValueMeter (g, c, 48, -2.4f, 2.4f, values[v], 0, nolvui::MeterLayer::under, 0.3f);
        nolvui::castOntoMeter (g, c, 48, 0);
        nolvui::drawFxKnob (g, c, 48, -2.4f + 4.8f * values[v], 0, true, false);
        nolvui::drawValueMeter (g, c, 48, -2.4f, 2.4f, values[v], 0, nolvui::MeterLayer::over, 0.3f);
    }

    // The rest sits below the meters.
    juce::Graphics::ScopedSaveState lower (g);
    // The code below is laid out from y = 840; this moves that line to top + 290. With top at 560
    // the shift is 10 px down.
    g.setOrigin ({ 0, (int) top + 290 - 840 });

    // A tooltip placed beside a control, clear of its neighbour on the right.
    caption (g, "TOOLTIP beside a control (a sibling on the right)", 16, 840, 400);
    {
        const juce::Rectangle<int> area (16, 860, 560, 160);
        g.setColour (juce::Colour (0xff2a0c09));
        g.fillRect (area);
        // The control ends at x = 490 and the sibling starts at 498, so there is no room for a
        // tooltip between them. The slider below is painted at the control's position and size,
        // and the two must stay equal.
        const juce::Rectangle<int> control (430, 900, 60, 60), sibling (498, 880, 70, 100);
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        s.setLookAndFeel (&lnf);
        s.setSize (60, 60);
        s.getProperties().set ("panelRole", 1);
        place (g, s, 430, 900, 1.0f);
        s.setLookAndFeel (nullptr);
        g.setColour (juce::Colour (0x40f1e5c9));
        g.drawRect (sibling);
        caption (g, "sibling", 502, 884, 60);
        const juce::String tip ("Cutoff: where the filter starts to take away the highs. Drag up to open it.");
        const auto size = nolvui::tooltipSize (tip, area);
        // This is the toolkit's placement function, not the painting helper above. The point {
        // 460, 930 } is the centre of the control.
        const auto bounds = nolvui::place (size.x, size.y, { 460, 930 }, area, control, { sibling });
        juce::Graphics::ScopedSaveState st (g);
        // drawTooltip takes only a width and height and draws from 0, 0, so the origin moves to
        // the chosen bounds.
        g.setOrigin (bounds.getPosition());
        lnf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
    }

    // Widgets: value tags, a value box, the preset window, tabs, the clear cross, scroll bars, keyboard.
    caption (g, "WIDGETS", 620, 840);
    {
        juce::Slider wave;
        wave.setRange (0, 4, 1);
        wave.setValue (2);
        // The range of 0 to 4 in steps of 1 keeps the index inside the five names; change both
        // together. The function is set before the tag is built, because the tag takes its text on
        // construction.
        wave.textFromValueFunction = [] (double v) { const char* n[] = { "SAW", "SQUARE", "TRIANGLE", "SINE", "PULSE" }; return juce::String (n[(int) v]); };
        nolvui::EnumTag tag (wave, 10.0f);
        tag.setSize (90, 16);
        place (g, tag, 620, 862, 1.0f);
        place (g, tag, 720, 856, 2.0f);
        juce::Slider freq;
        freq.setRange (20, 20000);
        // Set after the range: in the default range of 0 to 10 the value would be clamped to 10.
        // It shows as "1.25 kHz".
        freq.setValue (1250);
        freq.textFromValueFunction = [] (double v) { return juce::String (v / 1000.0, 2) + " kHz"; };
        nolvui::ValueWindow box (freq, 10.0f);
        box.setSize (80, 18);
        place (g, box, 920, 860, 1.0f);

        nolvui::PresetWindow preset;
        preset.setLookAndFeel (&lnf);
        preset.setSize (220, 26);
        preset.setText ("DEEP SUB 04", juce::dontSendNotification);
        preset.setJustificationType (juce::Justification::centred);
        preset.setFont (nolvui::nolvFont (13.0f, true));
        preset.setColour (juce::Label::textColourId, nolvui::kPanelHeaderInk);
        place (g, preset, 620, 900, 1.0f);
        preset.setLookAndFeel (nullptr);

        const char* names[] = { "KEYS", "FX", "CLIP", "EQ" };
        for (int i = 0; i < 4; ++i)
        {
            nolvui::TabButton tab (names[i]);
            tab.setSize (64, 26);
            tab.setToggleState (i == 1, juce::dontSendNotification);
            juce::Graphics::ScopedSaveState st (g);
            g.setOrigin ({ 620 + i * 70, 940 });
            // Called directly because hover and press arrive as arguments, so no mouse is needed.
            // FX is shown switched on and CLIP hovered.
            tab.paintButton (g, i == 2, false);
        }
        for (int i = 0; i < 3; ++i)
        {
            nolvui::ClearButton clear;
            clear.setSize (16, 16);
            juce::Graphics::ScopedSaveState st (g);
            g.setOrigin ({ 920 + i * 24, 945 });
            // From left to right: at rest, hovered, pressed.
            clear.paintButton (g, i == 1, i == 2);
        }

        nolvui::NolvScrollBarLookAndFeel bars;
        juce::ScrollBar bar (true);
        for (int i = 0; i < 3; ++i)
        {
            juce::Graphics::ScopedSaveState st (g);
            g.setOrigin ({ 1010 + i * 14, 860 });
            // The thumb is 40 long and starts at 20, 40 and 60 in a track of 110; the bars are at
            // rest, hovered and pressed.
            bars.drawScrollbar (g, bar, 0, 0, 7, 110, true, 20 + i * 20, 40, i == 1, i == 2);
        }
    }
    {
        juce::MidiKeyboardState state;
        // Holds one C down, so a pressed key is shown together with its label.
        state.noteOn (1, 36, 1.0f);
        nolvui::LabeledKeyboard keys (state, juce::MidiKeyboardComponent::horizontalKeyboard);
        keys.setAvailableRange (24, 71);
        keys.setKeyWidth (18.0f);
        // Notes 24 to 71 are four octaves, which makes 28 white keys, so the whole range fits at
        // 18 px a key.
        keys.setSize (28 * 18, 70);
        keys.setLowestVisibleKey (24);
        place (g, keys, 620, 1000, 1.0f);
        caption (g, "keyboard: C labels from the octave of note 24 (C1)", 620, 1075, 400);
    }

    const auto file = editortest::writeSnapshot (sheet, "widget-sheet");
    EXPECT_TRUE (file.existsAsFile());
}
