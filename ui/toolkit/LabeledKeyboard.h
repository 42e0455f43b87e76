#pragma once
// The on-screen keyboard with an octave label on every C ("C4" for note 60, "C-1" for note 0).
#include <juce_audio_utils/juce_audio_utils.h>

namespace nolvui
{
class LabeledKeyboard : public juce::MidiKeyboardComponent
{
public:
    LabeledKeyboard (juce::MidiKeyboardState& keyboardState, Orientation keyOrientation);

    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
};
} // namespace nolvui
