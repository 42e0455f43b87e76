// Plug-in state and user preset files.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::loadUserPresets() {}
void NolvBassSynthAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void NolvBassSynthAudioProcessor::setStateInformation (const void*, int) {}
