#pragma once
// The preset name on a small dark screen (flat glass without glow), clickable.
#include "ui/toolkit/ClickableLabel.h"
#include "ui/toolkit/CrtFace.h"

struct PresetWindowProbe;

namespace nolvui
{
class PresetWindow : public ClickableLabel
{
public:
    PresetWindow() { crt.setGlow (0.0f); }

    // The screen, then the text as the look-and-feel draws a label, but always on one line.
    void paint (juce::Graphics& g) override;

    // A name that does not fit the screen at full width is squeezed and, past the squeeze,
    // cut with an ellipsis: then the whole text is the tooltip.
    juce::String getTooltip() override;
    bool fitsAtFullWidth();

private:
    friend struct ::PresetWindowProbe;   // tests read the glass's glow

    juce::Colour screenColour { 0xff080101 };
    CrtFace crt;
};
} // namespace nolvui
