#pragma once
// The right-click menu of a knob or fader: the parameter's MIDI-learn state, arming and forgetting
// controllers, and a dialog for typing a value. It listens to the presses on every knob and fader
// that names its parameter. Message thread only; the menu and the dialog are asynchronous and do
// nothing once the editor is gone.
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/MidiLearn.h"

namespace nolvui::editor
{
class ParamMenu : public juce::MouseListener
{
public:
    enum ParamMenuId
    {
        paramMenuLearn = 1,
        paramMenuForget = 2,
        paramMenuEnterValue = 3
    };

    // editor: the window the menu and the dialog answer to (their answers check it is still there).
    ParamMenu (nolvprocessor::MidiLearn&, juce::AudioProcessorValueTreeState&, juce::Component& editor);

    // A popup click on a knob or fader that names its parameter opens its menu.
    void mouseDown (const juce::MouseEvent&) override;

    void showMidiLearnMenu (const juce::String& paramID);
    juce::PopupMenu buildParamMenu (const juce::String& paramID) const;   // what showMidiLearnMenu shows
    void applyParamMenuChoice (const juce::String& paramID, int itemId);
    void enterValuePrompt (const juce::String& paramID);
    // The value dialog's "Set": false (nothing set) for an unknown ID, text that does not begin
    // with a number, or a value that is not finite.
    bool setTypedValue (const juce::String& paramID, const juce::String& typed);
    static juce::String valuePromptMessage (const juce::String& parameterName, const juce::NormalisableRange<float>&);

private:
    nolvprocessor::MidiLearn& learn;
    juce::AudioProcessorValueTreeState& apvts;
    juce::Component& editor;
};
} // namespace nolvui::editor
