/*
 * Paints a rounded panel, shaded from top to bottom and outlined, then writes the caption in its
 * top left corner.
 */
#include "ui/displays/ArpPanel.h"

#include "ui/toolkit/Fonts.h"

namespace nolvui::displays
{
void ArpPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The 2 px margin keeps the 1.2 px outline, which straddles the edge, from being clipped;
    // below 4 px the size stops at 0 and cannot go negative.
    const auto W = juce::jmax (0.0f, w - 4.0f), H = juce::jmax (0.0f, h - 4.0f);
    const juce::Rectangle<float> body { 2.0f, 2.0f, W, H };
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff160404), 2.0f + W * 0.5f, 2.0f,
                                             juce::Colour (0xff060101), 2.0f + W * 0.5f, 2.0f + H, false));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (juce::Colour (0xff5e1818));
    g.drawRoundedRectangle (body, 4.0f, 1.2f);

    g.setColour (juce::Colour (0xd9ff2840));
    g.setFont (nolvFont (10.0f, false));
    g.drawText ("ARPEGGIATOR", juce::Rectangle<float> (12.0f, 8.0f, juce::jmax (w - 24.0f, 0.0f), juce::jmax (h - 16.0f, 0.0f)),
                juce::Justification::topLeft, true);
}
} // namespace nolvui::displays
