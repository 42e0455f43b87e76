/*
 * Draws a rounded track and, over it, a thumb that brightens on hover and more when pressed.
 */
#include "ui/toolkit/NolvScrollBarLookAndFeel.h"

#include "ui/toolkit/Palette.h"

namespace nolvui
{
void NolvScrollBarLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                              bool vertical, int thumbStart, int thumbSize, bool over, bool down)
{
    // Half the bar's thickness, which makes the ends fully round.
    const auto r = (float) (vertical ? width : height) / 2.0f;
    g.setColour (kInner.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle ((float) x, (float) y, (float) width, (float) height, r);
    // With no thumb to show, the track stands alone.
    if (thumbSize <= 0)
        return;
    // Inset by half a pixel all round: a bar 7 wide with a thumb size of 22 gives 6 x 21.
    const auto thumb = vertical
        ? juce::Rectangle<float> ((float) x + 0.5f, (float) thumbStart + 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, thumbSize - 1))
        : juce::Rectangle<float> ((float) thumbStart + 0.5f, (float) y + 0.5f, (float) juce::jmax (0, thumbSize - 1), (float) juce::jmax (0, height - 1));
    g.setColour (down ? kRed.brighter (0.35f) : over ? kRed.brighter (0.18f) : kRed);
    g.fillRoundedRectangle (thumb, r);
}
} // namespace nolvui
