/*
 * Draws a tab as a key cap with its name centred on top; the toggle state picks white text or the
 * caption ink, which hovering raises from alpha 219 to 255.
 */
#include "ui/toolkit/TabButton.h"

#include "ui/toolkit/ButtonPainters.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace nolvui
{
void TabButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    nolvPaintButton (g, getLocalBounds().toFloat(), getToggleState(), highlighted, down, false);
    g.setFont (nolvFont (12.0f, true).withExtraKerningFactor (0.1f));
    g.setColour (getToggleState() ? juce::Colours::white : kPanelCaptionInk.withAlpha ((juce::uint8) (highlighted ? 255 : 219)));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace nolvui
