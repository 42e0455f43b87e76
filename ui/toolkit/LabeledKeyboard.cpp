#include "ui/toolkit/LabeledKeyboard.h"

#include "ui/toolkit/Fonts.h"

namespace nolvui
{
LabeledKeyboard::LabeledKeyboard (juce::MidiKeyboardState& keyboardState, Orientation keyOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyOrientation)
{
    // The framework labels C keys too, an octave lower ("C3" for note 60); its label is hidden so
    // that each C shows one name, ours.
    setColour (textLabelColourId, juce::Colours::transparentBlack);
}

void LabeledKeyboard::drawWhiteNote (int midiNote, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                     bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (midiNote, g, area, isDown, isOver, lineColour, textColour);
    if (midiNote % 12 != 0)
        return;
    g.setColour (juce::Colour (0xff5a3a20));
    g.setFont (nolvFont (9.5f, false));
    g.drawText ("C" + juce::String (midiNote / 12 - 1), area.reduced (2.0f, 4.0f).toNearestInt(),
                juce::Justification::centredBottom, false);
}
} // namespace nolvui
