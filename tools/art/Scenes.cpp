// The main panel's background, the about panel's rear-panel backdrop and the maker's logo.
#include "tools/art/Pictures.h"

#include <cmath>

namespace nolvart
{
juce::Image panelBackground()
{
    // Dark oxblood lacquer over brushed metal: faint streaks, a warm lift in the middle and
    // darker edges, so the panel's own drawing stands out on it.
    juce::Image img (juce::Image::RGB, 3312, 2480, true);
    brushedFill (img, img.getBounds(), juce::Colour (0xff2e0f0a), 0.14f, 0.03f, 5);
    {
        juce::Graphics g (img);
        juce::ColourGradient lift (juce::Colour (0xff5a1c12).withAlpha (0.35f), 1656.0f, 1100.0f,
                                   juce::Colours::transparentBlack, 1656.0f + 1900.0f, 1100.0f, true);
        g.setGradientFill (lift);
        g.fillAll();
    }
    vignette (img, 0.55f);
    return img;
}

namespace
{
// Printed legends in light paint on the dark panel, the size and look of the about panel's
// own socket labels once the picture is scaled to the panel.
void label (juce::Graphics& g, const Faces& faces, const juce::String& text,
            juce::Rectangle<float> area, float height)
{
    g.setFont (faces.font (faces.medium, height, 0.2f));
    g.setColour (juce::Colour (0xffb9bcc2));
    g.drawText (text, area, juce::Justification::centred, false);
}

void jackSocket (juce::Graphics& g, juce::Point<float> c, float r)
{
    // Hex nut, then the socket's dark hole.
    juce::Path hex;
    hex.addPolygon (c, 6, r, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (hex, juce::AffineTransform::translation (3.0f, 5.0f));
    juce::ColourGradient nut (juce::Colour (0xffd8dade), c.x - r, c.y - r, juce::Colour (0xff5c6066), c.x + r, c.y + r, false);
    g.setGradientFill (nut);
    g.fillPath (hex);
    g.setColour (juce::Colour (0xff2a2c30));
    g.strokePath (hex, juce::PathStrokeType (2.0f));
    g.setColour (juce::Colour (0xff101112));
    g.fillEllipse (juce::Rectangle<float> (1.1f * r, 1.1f * r).withCentre (c));
    g.setColour (juce::Colour (0xff050505));
    g.fillEllipse (juce::Rectangle<float> (0.55f * r, 0.55f * r).withCentre (c));
}
} // namespace

juce::Image rearPanel (const Faces& faces)
{
    // Dark painted steel. The about panel scales this picture to cover its 1080 x 904 area (a
    // factor of 904 / 1200, about 70 px cut from each side) and writes "L OUT", "R OUT" and
    // "MIDI" in light paint at 65.58 %, 75.62 % and 90.05 % of its width, 75.24 % down: in this
    // picture that is x = 1033, 1177 and 1384 at y = 903 to 934, so the sockets sit right under
    // those places. The middle stays bare for the rating plate the panel draws there.
    juce::Image img (juce::Image::RGB, 1620, 1200, true);
    brushedFill (img, img.getBounds(), juce::Colour (0xff2b2c30), 0.10f, 0.035f, 21);
    juce::Graphics g (img);

    // Folded edge and corner screws.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (img.getBounds().toFloat().reduced (6.0f), 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRect (img.getBounds().toFloat().reduced (11.0f), 2.0f);
    // Screws far enough down that the about panel's close key (top right) leaves them clear.
    for (auto p : { juce::Point<float> (118, 84), { 1502, 84 }, { 118, 1116 }, { 1502, 1116 } })
        screw (g, p, 17.0f, 0.6f, juce::Colour (0xff8c9096));

    // Vent slots along the top.
    for (int i = 0; i < 26; ++i)
    {
        const juce::Rectangle<float> slot (172.0f + (float) i * 50.0f, 120.0f, 22.0f, 200.0f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.fillRoundedRectangle (slot.translated (2.0f, 3.0f), 11.0f);
        g.setColour (juce::Colour (0xff060607));
        g.fillRoundedRectangle (slot, 11.0f);
    }

    // The socket row: legends on the labels' line, the parts beneath them.
    const float legendY = 903.0f, legendH = 31.0f, yRow = 1012.0f;
    const auto legendAt = [&] (const char* text, float centreX)
    { label (g, faces, text, { centreX - 90.0f, legendY, 180.0f, legendH }, 13.3f); };

    // Power inlet: a dark keyed socket with three pins.
    {
        const float cx = 250.0f;
        juce::Path inlet;
        inlet.startNewSubPath (cx - 70, yRow - 60);
        inlet.lineTo (cx + 70, yRow - 60);
        inlet.lineTo (cx + 70, yRow + 30);
        inlet.lineTo (cx + 40, yRow + 64);
        inlet.lineTo (cx - 40, yRow + 64);
        inlet.lineTo (cx - 70, yRow + 30);
        inlet.closeSubPath();
        g.setColour (juce::Colour (0xff4a4c52));
        g.fillPath (inlet, juce::AffineTransform::scale (1.12f, 1.12f, cx, yRow));
        g.setColour (juce::Colour (0xff0a0a0b));
        g.fillPath (inlet);
        g.setColour (juce::Colour (0xffa9acb0));
        for (float dx : { -35.0f, 0.0f, 35.0f })
            g.fillRoundedRectangle (cx + dx - 5, dx == 0.0f ? yRow - 28 : yRow - 5, 10, 32, 3);
        legendAt ("AC IN", cx);
    }
    // Red rocker switch.
    {
        const float cx = 450.0f;
        const juce::Rectangle<float> bezel (cx - 50, yRow - 68, 100, 140);
        g.setColour (juce::Colour (0xff0c0c0d));
        g.fillRoundedRectangle (bezel, 10);
        juce::ColourGradient rocker (juce::Colour (0xffe03030), 0, bezel.getY() + 15, juce::Colour (0xff6a0c0c),
                                     0, bezel.getBottom() - 15, false);
        g.setGradientFill (rocker);
        g.fillRoundedRectangle (bezel.reduced (13, 15), 6);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawLine (cx, yRow - 42, cx, yRow - 16, 5);
        g.drawEllipse (juce::Rectangle<float> (24, 24).withCentre ({ cx, yRow + 32 }), 4);
        legendAt ("POWER", cx);
    }
    // Fuse holder.
    {
        const juce::Point<float> c (640, yRow);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (juce::Rectangle<float> (92, 92).withCentre (c.translated (3, 5)));
        g.setColour (juce::Colour (0xff4a4c50));
        g.fillEllipse (juce::Rectangle<float> (92, 92).withCentre (c));
        g.setColour (juce::Colour (0xff1c1d1f));
        g.fillEllipse (juce::Rectangle<float> (68, 68).withCentre (c));
        g.setColour (juce::Colour (0xff050505));
        g.drawLine (c.x - 22, c.y, c.x + 22, c.y, 8);
        legendAt ("FUSE T1A", c.x);
    }
    // Two jack sockets and the five-pin DIN socket, under the about panel's own labels.
    jackSocket (g, { 1033, yRow }, 44);
    jackSocket (g, { 1177, yRow }, 44);
    {
        const juce::Point<float> c (1384, yRow);
        g.setColour (juce::Colour (0xff8a8e94));
        g.fillEllipse (juce::Rectangle<float> (140, 140).withCentre (c));
        g.setColour (juce::Colour (0xff111213));
        g.fillEllipse (juce::Rectangle<float> (114, 114).withCentre (c));
        g.setColour (juce::Colour (0xffc9b37a));
        for (int i = 0; i < 5; ++i)
        {
            const auto a = juce::degreesToRadians (-90.0f + 45.0f * (float) i) - juce::MathConstants<float>::halfPi;
            const auto p = c + juce::Point<float> (std::cos (a), std::sin (a)) * 34.0f;
            g.fillEllipse (juce::Rectangle<float> (12, 12).withCentre (p));
        }
        g.setColour (juce::Colour (0xff8a8e94));
        g.fillRect (c.x - 9, c.y + 46, 18.0f, 13.0f);
    }
    return img;
}

juce::Image logo (const Faces& faces)
{
    // White artwork whose shape is all in the alpha channel: a ring holding a saw wave, and the
    // maker's name beneath.
    juce::Image img (juce::Image::ARGB, 1500, 1080, true);
    juce::Graphics g (img);
    g.setColour (juce::Colours::white);
    const juce::Point<float> c (750.0f, 420.0f);
    g.drawEllipse (juce::Rectangle<float> (560, 560).withCentre (c), 44.0f);
    juce::Path saw;
    saw.startNewSubPath (c.x - 190, c.y + 90);
    saw.lineTo (c.x - 40, c.y - 110);
    saw.lineTo (c.x - 40, c.y + 90);
    saw.lineTo (c.x + 110, c.y - 110);
    saw.lineTo (c.x + 110, c.y + 90);
    saw.lineTo (c.x + 190, c.y - 10);
    g.strokePath (saw, juce::PathStrokeType (40.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    g.setFont (faces.font (faces.bold, 230.0f, 0.32f));
    g.drawText ("TOLM", juce::Rectangle<float> (0, 760, 1500, 260), juce::Justification::centred, false);
    return img;
}
} // namespace nolvart
