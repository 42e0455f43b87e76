#include "ui/editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

NolvBassSynthAudioProcessorEditor::NolvBassSynthAudioProcessorEditor (NolvBassSynthAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), generic (p)
{
    addAndMakeVisible (generic);
    setSize (1080, 904);
}

NolvBassSynthAudioProcessorEditor::~NolvBassSynthAudioProcessorEditor() = default;

void NolvBassSynthAudioProcessorEditor::resized()
{
    generic.setBounds (getLocalBounds());
}
