#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class NolvBassSynthAudioProcessor;

// The plug-in's editor window. It reads and writes only the processor's shared members and the
// parameters through the value-tree state; the processor keeps no pointer to it.
class NolvBassSynthAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit NolvBassSynthAudioProcessorEditor (NolvBassSynthAudioProcessor&);
    ~NolvBassSynthAudioProcessorEditor() override;

    void resized() override;

private:
    NolvBassSynthAudioProcessor& processor;
    juce::GenericAudioProcessorEditor generic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvBassSynthAudioProcessorEditor)
};
