// Output stage: scope ring, bass-mono high-pass on the side signal, soft clipper; tail length.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::prepareOutput (double) {}
void NolvBassSynthAudioProcessor::runOutputStage (juce::AudioBuffer<float>&, int) {}
double NolvBassSynthAudioProcessor::getTailLengthSeconds() const { return 0.5; }
