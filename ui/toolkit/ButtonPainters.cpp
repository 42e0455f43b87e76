/*
 * Draws button faces, round lamps and engraved text from stacked layers, and computes where a lamp
 * button puts its lamp and caption. The painters work from back to front, so the order of the
 * drawing calls decides what stays visible. lampArea() and captionBox() draw nothing; they read
 * the same caption height with the same default of 12, which keeps the lamp's space and the
 * caption's box in step.
 */
#include "ui/toolkit/ButtonPainters.h"

#include <cmath>
#include <iterator>

#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui
{
void nolvPaintButton (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool highlighted, bool down,
                      bool amber)
{
    // Half a pixel in on each side, so that the 1-pixel outline drawn along r stays inside area.
    const juce::Rectangle<float> r (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                                    juce::jmax (0.0f, area.getHeight() - 1.0f));
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    g.setColour (juce::Colour (0x73000000));
    // The shadow sits closer under a pressed button (0.5 instead of 1.2), which makes the face
    // look pushed in.
    g.fillRoundedRectangle (r.translated (0.0f, down ? 0.5f : 1.2f), 3.5f);

    // Off buttons look alike whether red or amber.
    const juce::uint32 stops[3][3] = { { 0xff2b1311, 0xff1c0b09, 0xff120504 },
                                       { 0xffe62d49, 0xffc41e3a, 0xff7c0c1d },
                                       { 0xfff2c060, 0xffe0a040, 0xff8a5a12 } };
    // Row 0 is off, 1 is red, 2 is amber; each row runs from top to bottom colour.
    const juce::uint32* family = stops[on ? (amber ? 2 : 1) : 0];
    const juce::Colour top (family[0]), middle (family[1]), bottom (family[2]);
    juce::ColourGradient body (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false);
    body.addColour (0.5, middle);
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, 3.5f);

    // Highlighting changes the gloss of an off button only. Pressing cuts whatever was chosen to
    // 40 %, so a lit button drops from 0.4 to 0.16.
    auto gloss = on ? 0.4f : (highlighted ? 0.16f : 0.08f);
    if (down)
        gloss *= 0.4f;
    g.setColour (juce::Colours::white.withAlpha (gloss));
    g.fillRoundedRectangle (r.getX() + 2.2f, r.getY() + 1.2f, juce::jmax (0.0f, r.getWidth() - 4.4f),
                            juce::jmax (1.4f, 0.16f * r.getHeight()), 1.75f);

    g.setColour (juce::Colour (0xcc000000));
    g.drawRoundedRectangle (r, 3.5f, 1.0f);

    // The uint8 cast picks the withAlpha() that takes 0 to 255; the float one expects 0 to 1.
    const auto rim = on ? juce::Colour (amber ? 0x8cffe0a0 : 0x8cff7080)
                        : kText.withAlpha ((juce::uint8) (highlighted ? 0x8c : 0x4c));
    g.setColour (rim);
    g.drawRoundedRectangle (r.getX() + 1.4f, r.getY() + 1.4f, juce::jmax (0.0f, r.getWidth() - 2.8f),
                            juce::jmax (0.0f, r.getHeight() - 2.8f), 2.7f, 0.9f);
}

void drawUnitLamp (juce::Graphics& g, juce::Rectangle<float> area, int style, bool on, bool highlighted)
{
    // An index out of range takes the nearest look: -1 gives 0, and 9 gives 4 with the five looks
    // in the table.
    const auto& R = styles[juce::jlimit (0, (int) std::size (styles) - 1, style)];
    const auto lit = juce::Colour (R.lit);
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto c = area.getCentre();
    const juce::Rectangle<float> Q (c.x - s / 2, c.y - s / 2, s, s);
    // A lamp without room (diameter 0) shows nothing; its outline alone would leave a dot.
    if (s <= 0.0f)
        return;

    if (on)
    {
        // The glow fades to nothing at 0.85 s from the centre, exactly the radius of the ellipse
        // filled below (0.5 s + 0.35 s), so no edge shows. It therefore reaches 0.35 s beyond the
        // lamp's circle: 14 px on each side for a 40 px lamp.
        juce::ColourGradient halo (lit.withAlpha ((juce::uint8) 0x73), c.x, c.y, lit.withAlpha ((juce::uint8) 0),
                                   c.x + 0.85f * s, c.y, true);
        g.setGradientFill (halo);
        g.fillEllipse (Q.expanded (0.35f * s));
    }

    g.setColour (juce::Colour (0x8c000000));
    g.fillEllipse (Q.getX(), Q.getY() + 0.05f * s, s, s);

    juce::ColourGradient bezel (juce::Colour (R.bezelTop), c.x, Q.getY(), juce::Colour (R.bezelBottom), c.x, Q.getBottom(), false);
    g.setGradientFill (bezel);
    g.fillEllipse (Q);
    g.setColour (juce::Colour (0xd9000000));
    g.drawEllipse (Q, juce::jmax (0.04f * s, 0.8f));

    // The lens keeps 66 % of the diameter, and m is the width of the dark ring around it. For s =
    // 50, i is 8.5, L is 33 and the ring's disc is 36.5 across.
    const auto i = 0.17f * s, L = juce::jmax (0.0f, s - 2 * i), m = 0.035f * s;
    const juce::Rectangle<float> lens (Q.getX() + i, Q.getY() + i, L, L);
    g.setColour (juce::Colour (0xe6000000));
    g.fillEllipse (lens.getX() - m, lens.getY() - m, juce::jmax (0.0f, L + 2 * m), juce::jmax (0.0f, L + 2 * m));

    if (on)
    {
        // The bright spot lies up and left of the centre by a tenth of the lens. The gradient ends
        // at the corner of the lens's square, outside the circle, so the glass keeps some of the
        // white right to its edge.
        juce::ColourGradient glass (juce::Colours::white.interpolatedWith (lit, 0.25f), c.x - 0.1f * L, c.y - 0.1f * L,
                                    lit, lens.getRight(), lens.getBottom(), true);
        g.setGradientFill (glass);
    }
    else
    {
        juce::ColourGradient glass (juce::Colour (R.dark).withMultipliedBrightness (0.8f), c.x, lens.getY(),
                                    juce::Colour (0xff050505), c.x, lens.getBottom(), false);
        g.setGradientFill (glass);
    }
    g.fillEllipse (lens);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0x8c : 0x24)));
    g.fillEllipse (lens.getX() + 0.22f * L, lens.getY() + 0.15f * L, (on ? 0.32f : 0.20f) * L, (on ? 0.22f : 0.13f) * L);

    if (highlighted)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
        g.drawEllipse (Q.getX() + 0.5f, Q.getY() + 0.5f, juce::jmax (0.0f, s - 1), juce::jmax (0.0f, s - 1), 1.0f);
    }
}

void nolvEngraveText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification, juce::Colour colour, float alpha)
{
    g.setFont (font);
    // The dark passes and the ink are 1.5 px either side of the text's place at the editor's own
    // size, which reads as an engraved edge. Scaled up, the same offset in canvas units grows
    // with the scale until the dark copy stands apart from the ink (3 px up and left at 200 %):
    // above scale 1 the offset stays 1.5 device pixels. Below 1 it shrinks with the text as
    // before.
    const auto step = 1.5f / juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The saved state is restored after each pass, so the translations do not add up.
    const auto pass = [&] (float offset, juce::Colour c)
    {
        juce::Graphics::ScopedSaveState state (g);
        if (offset != 0.0f)
            g.addTransform (juce::AffineTransform::translation (offset, offset));
        g.setColour (c);
        g.drawText (text, area, justification, false);
    };
    // The ink goes last and lies down and right of the text's place, so it covers the dark copies
    // except along their upper left edges.
    pass (-step, juce::Colour (0xeb000000));
    pass (0.0f, juce::Colour (0xf0000000));
    // An opaque colour at alpha 0.5 gives 255 * 0.5 * 0.95 = 121. The limit matters for an alpha
    // above 1: 1.2 would give 291, which does not fit the uint8 and would wrap to a faint ink.
    const auto a = juce::jlimit (0, 255, juce::roundToInt ((float) colour.getAlpha() * alpha * 0.95f));
    pass (step, colour.withAlpha ((juce::uint8) a));
}

namespace
{
double number (const juce::NamedValueSet& p, const char* key, double fallback)
{
    const auto* v = p.getVarPointer (key);
    return v != nullptr ? (double) *v : fallback;
}
} // namespace

juce::Rectangle<float> lampArea (const juce::NamedValueSet& p, float w, float h)
{
    // The caption box lies at the bottom, so its height and a gap of 2 come off the height, and
    // the lamp is centred in what is left from y = 0 down.
    const auto top = p.contains (props::fxCaption) ? (float) number (p, props::fxCaptionBoxH, 12.0) + 2.0f : 0.0f;
    const auto free = juce::jmax (0.0f, h - top);
    // A diameter given as a property is taken as it is, without the cap of 52. Otherwise, an 80 by
    // 84 button with a default caption has 70 free, so D is 70 / 1.75 = 40 and the lamp lands at
    // (20, 15).
    const auto D = p.contains (props::fxLampD) ? (float) number (p, props::fxLampD, 0.0)
                                               : juce::jmin (juce::jmin (free, w) / 1.75f, 52.0f);
    const auto cy = p.contains (props::fxLampAxisY) ? (float) number (p, props::fxLampAxisY, 0.0) : free / 2.0f;
    return { w / 2.0f - D / 2.0f, cy - D / 2.0f, D, D };
}

juce::Rectangle<int> captionBox (const juce::NamedValueSet& p, int w, int h)
{
    // Halves round up (12.5 gives 13), unlike juce::roundToInt.
    const auto box = juce::jmin ((int) std::lround (number (p, props::fxCaptionBoxH, 12.0)), h);
    // A button lower than its caption gives it the whole height: h = 8 with a box of 12 yields y =
    // 0 and height 8.
    return { 0, h - box, w, box };
}
} // namespace nolvui
