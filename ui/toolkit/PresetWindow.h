#pragma once
// The preset name on a small dark screen (flat glass without glow), clickable.
#include "ui/toolkit/ClickableLabel.h"
#include "ui/toolkit/CrtFace.h"

class PresetWindow : public ClickableLabel
{
public:
    PresetWindow() { crt.glow = 0.0f; }

    void paint (juce::Graphics& g) override
    {
        crt.draw (g, getLocalBounds().toFloat(), 0.0f, screenColour, screenColour, {});
        getLookAndFeel().drawLabel (g, *this);
    }

    juce::Colour screenColour { 0xff080101 };
    CrtFace crt;
};
