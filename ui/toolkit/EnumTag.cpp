/*
 * Keeps a label's text equal to a slider's value text and paints it on a rounded pill. The
 * constructor registers as a listener and fills in the first text; after that each value callback
 * ends in refresh(), which callers can also use for changes the slider did not announce. The
 * slider is held through a pointer that turns null when it is deleted, so either may go first.
 */
#include "ui/toolkit/EnumTag.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace nolvui
{
EnumTag::EnumTag (juce::Slider& s, float size) : slider (&s), fontSize (size)
{
    // Clicks pass through to what lies below (the knob).
    setInterceptsMouseClicks (false, false);
    setJustificationType (juce::Justification::centred);
    setFont (nolvFont (fontSize, true).withExtraKerningFactor (0.06f));
    setColour (juce::Label::textColourId, kEnumTagInk);
    s.addListener (this);
    refresh();
}

EnumTag::~EnumTag()
{
    if (slider != nullptr)
        slider->removeListener (this);
}

void EnumTag::refresh()
{
    if (slider == nullptr)
        return;
    // Comparing first avoids a needless label update and repaint.
    const auto text = slider->getTextFromValue (slider->getValue());
    if (text != getText())
        setText (text, juce::dontSendNotification);
}

void EnumTag::sliderValueChanged (juce::Slider*) { refresh(); }

void EnumTag::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The text gets 4 px on each side, up to the tag's width: a text 30 wide in a tag 60 wide
    // makes a pill of 38 starting at x = 11.
    if (fullWidth)
        pillWidth = w;
    else if (getText().isNotEmpty())
        pillWidth = juce::jmin (getFont().getStringWidthFloat (getText()) + 8.0f, w);

    const juce::Rectangle<float> pill (w / 2.0f - pillWidth / 2.0f, 0.0f, pillWidth, h);
    g.setColour (juce::Colour (0x9e000000));
    g.fillRoundedRectangle (pill, 2.5f);
    if (pill.getRight() - 2.0f > pill.getX() + 2.0f)
    {
        g.setColour (juce::Colour (0x80000000));
        g.fillRect (pill.getX() + 2.0f, (float) (int) pill.getY() + 1.0f, pill.getWidth() - 4.0f, 1.0f);
    }
    g.setColour (juce::Colour (0x29f1e5c9));
    // Inset by half a pixel so that the 0.8 px outline stays inside the bounds.
    g.drawRoundedRectangle (pill.getX() + 0.5f, pill.getY() + 0.5f, juce::jmax (0.0f, pill.getWidth() - 1.0f),
                            juce::jmax (0.0f, pill.getHeight() - 1.0f), 2.5f, 0.8f);
    g.setFont (getFont());
    g.setColour (findColour (juce::Label::textColourId));
    g.drawText (getText(), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace nolvui
