/*
 * Paints a cross from two diagonals, its colour chosen by the button's state, with pressed going
 * before highlighted.
 */
#include "ui/toolkit/ClearButton.h"

#include "ui/toolkit/Palette.h"

namespace nolvui
{
void ClearButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (down ? juce::Colours::white : highlighted ? kRed.brighter (0.4f) : juce::Colour (0x99ff6070));
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto i = 0.3f * w; // the same inset on all sides, from the width
    // A 20 by 20 button gets a cross from 6 to 14. At 20 by 10 the height left is negative and
    // becomes 0, so the cross flattens to a line.
    const auto left = i, top = i, right = i + juce::jmax (0.0f, w - 2 * i), bottom = i + juce::jmax (0.0f, h - 2 * i);
    g.drawLine (left, top, right, bottom, 1.4f);
    g.drawLine (right, top, left, bottom, 1.4f);
}
} // namespace nolvui
