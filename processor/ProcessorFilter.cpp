// Ladder filter and saturator.
#include "processor/PluginProcessor.h"

// Here the filter stage passes sound through unchanged: filterAndSaturate returns the sample it
// gets, and the prepare, intake, cutoff and snap hooks do nothing, so their call order has no
// effect on the output.
void NolvBassSynthAudioProcessor::buildSatCurveInitial() {}
void NolvBassSynthAudioProcessor::prepareFilter (double) {}
void NolvBassSynthAudioProcessor::filterIntake1 (const BlockParams&) {}
void NolvBassSynthAudioProcessor::filterIntake2 (const BlockParams&) {}
void NolvBassSynthAudioProcessor::satMixTarget (const BlockParams&) {}
void NolvBassSynthAudioProcessor::voiceBlockConstants() {}
void NolvBassSynthAudioProcessor::advanceCutoff() {}
float NolvBassSynthAudioProcessor::filterAndSaturate (float x) { return x; }
void NolvBassSynthAudioProcessor::snapFilterSmoothers() {}
