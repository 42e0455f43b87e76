// Halo: the eight-partial resonator after the amplitude stage.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::prepareHalo (double) {}
void NolvBassSynthAudioProcessor::haloIntake2 (const BlockParams&, const BlockTransport&) {}
float NolvBassSynthAudioProcessor::haloSample (float x) { return x; }
void NolvBassSynthAudioProcessor::publishHaloMeters() {}
void NolvBassSynthAudioProcessor::snapHaloSmoothers() {}
