// The main panel's background, the about panel's rear-panel backdrop and the maker's logo.
#include "tools/art/Pictures.h"

#include <cmath>

namespace art
{
juce::Image panelBackground()
{
    // Dark oxblood lacquer over brushed metal: faint streaks, a warm lift in the middle and
    // darker edges, so the panel's own drawing stands out on it.
    juce::Image img (juce::Image::RGB, 3312, 2480, true);
    artkit::brushedFill (img, img.getBounds(), juce::Colour (0xff2e0f0a), 0.14f, 0.03f, 5);
    {
        juce::Graphics g (img);
        juce::ColourGradient lift (juce::Colour (0xff5a1c12).withAlpha (0.35f), 1656.0f, 1100.0f,
                                   juce::Colours::transparentBlack, 1656.0f + 1900.0f, 1100.0f, true);
        g.setGradientFill (lift);
        g.fillAll();
    }
    artkit::vignette (img, 0.55f);
    return img;
}

namespace
{
void label (juce::Graphics& g, const artkit::Faces& faces, const juce::String& text,
            juce::Rectangle<float> area, float height)
{
    g.setFont (faces.font (faces.semi, height, 0.14f));
    g.setColour (juce::Colour (0xff202226));
    g.drawText (text, area, juce::Justification::centred, false);
}

void jackSocket (juce::Graphics& g, juce::Point<float> c, float r)
{
    // Hex nut, then the socket's dark hole.
    juce::Path hex;
    hex.addPolygon (c, 6, r, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillPath (hex, juce::AffineTransform::translation (3.0f, 5.0f));
    juce::ColourGradient nut (juce::Colour (0xffe8eaee), c.x - r, c.y - r, juce::Colour (0xff6c7076), c.x + r, c.y + r, false);
    g.setGradientFill (nut);
    g.fillPath (hex);
    g.setColour (juce::Colour (0xff3a3c40));
    g.strokePath (hex, juce::PathStrokeType (2.0f));
    g.setColour (juce::Colour (0xff101112));
    g.fillEllipse (juce::Rectangle<float> (1.1f * r, 1.1f * r).withCentre (c));
    g.setColour (juce::Colour (0xff050505));
    g.fillEllipse (juce::Rectangle<float> (0.55f * r, 0.55f * r).withCentre (c));
}
} // namespace

juce::Image rearPanel (const artkit::Faces& faces)
{
    juce::Image img (juce::Image::RGB, 1620, 1200, true);
    artkit::brushedFill (img, img.getBounds(), juce::Colour (0xffb4b7bc), 0.07f, 0.03f, 21);
    juce::Graphics g (img);

    // Folded edge and corner screws.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawRect (img.getBounds().toFloat().reduced (6.0f), 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawRect (img.getBounds().toFloat().reduced (11.0f), 2.0f);
    for (auto p : { juce::Point<float> (46, 46), { 1574, 46 }, { 46, 1154 }, { 1574, 1154 } })
        artkit::screw (g, p, 17.0f, 0.6f, juce::Colour (0xff8c9096));

    // Vent slots along the top.
    for (int i = 0; i < 26; ++i)
    {
        const juce::Rectangle<float> slot (150.0f + (float) i * 51.0f, 120.0f, 22.0f, 200.0f);
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.fillRoundedRectangle (slot.translated (2.0f, 3.0f), 11.0f);
        g.setColour (juce::Colour (0xff0c0d0e));
        g.fillRoundedRectangle (slot, 11.0f);
    }

    // Printed line in the middle.
    g.setFont (faces.font (faces.bold, 40.0f, 0.3f));
    g.setColour (juce::Colour (0xff202226));
    g.drawText ("NOLV BASS SYNTH", juce::Rectangle<float> (150, 420, 1320, 60), juce::Justification::centredLeft, false);
    g.setFont (faces.font (faces.medium, 22.0f, 0.3f));
    g.drawText ("MONOPHONIC BASS SYNTHESIZER  -  TOLM", juce::Rectangle<float> (150, 480, 1320, 36),
                juce::Justification::centredLeft, false);
    g.fillRect (150.0f, 540.0f, 1320.0f, 3.0f);

    const auto yRow = 860.0f;
    // Power inlet: a dark keyed socket with three pins.
    {
        juce::Path inlet;
        inlet.startNewSubPath (150, yRow - 70);
        inlet.lineTo (290, yRow - 70);
        inlet.lineTo (290, yRow + 30);
        inlet.lineTo (260, yRow + 70);
        inlet.lineTo (180, yRow + 70);
        inlet.lineTo (150, yRow + 30);
        inlet.closeSubPath();
        g.setColour (juce::Colour (0xff3c3e42));
        g.fillPath (inlet, juce::AffineTransform::scale (1.12f, 1.12f, 220.0f, yRow));
        g.setColour (juce::Colour (0xff0e0f10));
        g.fillPath (inlet);
        g.setColour (juce::Colour (0xffa9acb0));
        for (float x : { 185.0f, 220.0f, 255.0f })
            g.fillRoundedRectangle (x - 5, x == 220.0f ? yRow - 30 : yRow - 5, 10, 34, 3);
        label (g, faces, "AC IN", { 130, yRow + 100, 180, 40 }, 26);
    }
    // Red rocker switch.
    {
        const juce::Rectangle<float> bezel (360, yRow - 80, 110, 160);
        g.setColour (juce::Colour (0xff121314));
        g.fillRoundedRectangle (bezel, 10);
        juce::ColourGradient rocker (juce::Colour (0xffe03030), 0, bezel.getY() + 15, juce::Colour (0xff6a0c0c),
                                     0, bezel.getBottom() - 15, false);
        g.setGradientFill (rocker);
        g.fillRoundedRectangle (bezel.reduced (14, 16), 6);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawLine (415, yRow - 50, 415, yRow - 20, 5);
        g.drawEllipse (juce::Rectangle<float> (26, 26).withCentre ({ 415, yRow + 36 }), 4);
        label (g, faces, "POWER", { 335, yRow + 100, 160, 40 }, 26);
    }
    // Fuse holder.
    {
        const juce::Point<float> c (580, yRow);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (96, 96).withCentre (c.translated (3, 5)));
        g.setColour (juce::Colour (0xff1a1b1c));
        g.fillEllipse (juce::Rectangle<float> (96, 96).withCentre (c));
        g.setColour (juce::Colour (0xff2e3033));
        g.fillEllipse (juce::Rectangle<float> (70, 70).withCentre (c));
        g.setColour (juce::Colour (0xff0a0a0a));
        g.drawLine (c.x - 24, c.y, c.x + 24, c.y, 8);
        label (g, faces, "FUSE T1A", { 500, yRow + 100, 160, 40 }, 26);
    }
    // Two jack sockets.
    jackSocket (g, { 820, yRow }, 46);
    label (g, faces, "OUT L", { 740, yRow + 100, 160, 40 }, 26);
    jackSocket (g, { 1010, yRow }, 46);
    label (g, faces, "OUT R", { 930, yRow + 100, 160, 40 }, 26);
    // Five-pin DIN socket.
    {
        const juce::Point<float> c (1300, yRow);
        g.setColour (juce::Colour (0xff9a9ea4));
        g.fillEllipse (juce::Rectangle<float> (150, 150).withCentre (c));
        g.setColour (juce::Colour (0xff141516));
        g.fillEllipse (juce::Rectangle<float> (122, 122).withCentre (c));
        g.setColour (juce::Colour (0xffc9b37a));
        for (int i = 0; i < 5; ++i)
        {
            const auto a = juce::degreesToRadians (-90.0f + 45.0f * (float) i) - juce::MathConstants<float>::halfPi;
            const auto p = c + juce::Point<float> (std::cos (a), std::sin (a)) * 36.0f;
            g.fillEllipse (juce::Rectangle<float> (13, 13).withCentre (p));
        }
        g.setColour (juce::Colour (0xff9a9ea4));
        g.fillRect (c.x - 9, c.y + 50, 18.0f, 14.0f);
        label (g, faces, "MIDI IN", { 1220, yRow + 100, 160, 40 }, 26);
    }
    return img;
}

juce::Image logo (const artkit::Faces& faces)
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
} // namespace art
