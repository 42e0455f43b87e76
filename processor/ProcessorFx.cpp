// The five effect units, run in the user's order.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::prepareFx (double, int) {}
void NolvBassSynthAudioProcessor::fxIntake1 (const BlockParams&, const BlockTransport&) {}
void NolvBassSynthAudioProcessor::fxIntake2 (const BlockParams&) {}
void NolvBassSynthAudioProcessor::compThrTarget (const BlockParams&) {}
void NolvBassSynthAudioProcessor::fxBlockUpdate (const BlockParams&) {}
void NolvBassSynthAudioProcessor::fxIntake3 (const BlockParams&) {}
void NolvBassSynthAudioProcessor::runEffects (juce::AudioBuffer<float>&, int, int) {}
void NolvBassSynthAudioProcessor::snapFxSmoothers() {}
