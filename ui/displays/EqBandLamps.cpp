/*
 * Draws a row of eight lamps from stored on/off flags. setBandOn changes a flag and asks for a
 * repaint, and paint later walks the row, taking each rectangle from lampBounds and each lit
 * colour from litColour. The cell width and gap held by the component decide the geometry, so they
 * must match the pitch of whatever the lamps sit under.
 */
#include "ui/displays/EqBandLamps.h"

namespace nolvui::displays
{
namespace
{
const juce::Colour base[EqBandLamps::kBands] = {
    juce::Colour (0xffb41c33), juce::Colour (0xffc62038), juce::Colour (0xffd42339), juce::Colour (0xffe03a2e),
    juce::Colour (0xffee5626), juce::Colour (0xfff57324), juce::Colour (0xffef8e36), juce::Colour (0xffe0a852)
};

// Each channel moved 37.5 % of the way to full, truncated.
juce::Colour brightened (juce::Colour c)
{
    // For example, red 0xb4 (180) becomes 180 + 0.375 x 75 = 208. A full channel stays at 255, so
    // the cast can't overflow.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) ((float) v + 0.375f * (255.0f - (float) v)); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}
} // namespace

void EqBandLamps::setBandOn (int band, bool isOn)
{
    // The range test comes first because it guards the array index. An unchanged flag returns
    // early, so repeated pushes of the same state cost no repaint.
    if (band < 0 || band >= kBands || on[(size_t) band] == isOn)
        return;
    on[(size_t) band] = isOn;
    repaint();
}

juce::Colour EqBandLamps::litColour (int band)
{
    return base[juce::jlimit (0, kBands - 1, band)];
}

juce::Rectangle<float> EqBandLamps::lampBounds (int band, float height) const
{
    // A lamp is 6 px narrower than its cell but at most 18 px wide, centred in the cell. With 23
    // px cells and 4 px gaps, band 2 gets a 17 px lamp at x = 54 + 11.5 - 8.5 = 57.
    const auto lw = (float) juce::jmin (cellWidth - 6, 18);
    const auto x = (float) (band * (cellWidth + cellGap)) + (float) cellWidth / 2.0f - lw / 2.0f;
    return { x, (height - 5.0f) / 2.0f, lw, 5.0f };
}

void EqBandLamps::paint (juce::Graphics& g)
{
    for (int i = 0; i < kBands; ++i)
    {
        const auto lamp = lampBounds (i, (float) getHeight());
        const auto x = lamp.getX(), y = lamp.getY(), lw = lamp.getWidth();
        if (on[(size_t) i])
        {
            // The order matters: the translucent halo, 1.5 px larger on each side, goes under the
            // lamp, and the 1 px highlight goes on top.
            const auto bright = brightened (litColour (i));
            g.setColour (bright.withAlpha ((juce::uint8) 0x4c));
            g.fillRoundedRectangle (x - 1.5f, y - 1.5f, juce::jmax (lw + 3.0f, 0.0f), 8.0f, 3.0f);
            g.setColour (bright);
            g.fillRoundedRectangle (lamp, 1.5f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
            g.fillRect (x + 1.0f, y, juce::jmax (lw - 2.0f, 0.0f), 1.0f);
        }
        else
        {
            g.setColour (juce::Colour (0xff140505));
            g.fillRoundedRectangle (lamp, 1.5f);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
            g.fillRect (x + 1.0f, y, juce::jmax (lw - 2.0f, 0.0f), 1.0f);
            g.setColour (juce::Colour (0x24f1e5c9));
            g.drawRoundedRectangle (x - 0.5f, y - 0.5f, juce::jmax (lw + 1.0f, 0.0f), 6.0f, 1.8f, 0.8f);
        }
    }
}
} // namespace nolvui::displays
