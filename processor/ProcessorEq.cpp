// The eight-band EQ.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::prepareEq (double) {}
void NolvBassSynthAudioProcessor::eqUpdate() {}
void NolvBassSynthAudioProcessor::runEq (juce::AudioBuffer<float>&, int) {}
