#include "ui/toolkit/PresetWindow.h"

namespace nolvui
{
namespace
{
juce::Rectangle<int> textAreaOf (juce::Label& label)
{
    return label.getLookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
}
} // namespace

void PresetWindow::paint (juce::Graphics& g)
{
    crt.draw (g, getLocalBounds().toFloat(), 0.0f, screenColour, screenColour, {});

    // The framework's label drawing fits as many lines as the height holds: two lines of 12 px
    // text in the 26 px screen, squeezed to about 7 px and unreadable. One line instead, squeezed
    // no further than the label's minimum horizontal scale (the framework's 0.7 when unset),
    // then ending in an ellipsis. Colours, outline and the disabled alpha as a label's.
    auto& lf = getLookAndFeel();
    const float alpha = isEnabled() ? 1.0f : 0.5f;
    g.fillAll (findColour (juce::Label::backgroundColourId));
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (lf.getLabelFont (*this));
    g.drawFittedText (getText(), textAreaOf (*this), getJustificationType(), 1, getMinimumHorizontalScale());
    g.setColour (findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (getLocalBounds());
}

bool PresetWindow::fitsAtFullWidth()
{
    return getLookAndFeel().getLabelFont (*this).getStringWidthFloat (getText().trim())
           <= (float) textAreaOf (*this).getWidth();
}

juce::String PresetWindow::getTooltip()
{
    return fitsAtFullWidth() ? ClickableLabel::getTooltip() : getText();
}
} // namespace nolvui
