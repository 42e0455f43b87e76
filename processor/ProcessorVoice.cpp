// Voice: oscillators, sub, noise, unison, envelopes, LFO, mod wheel, output gain and pan.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::constructVoice() {}
void NolvBassSynthAudioProcessor::prepareVoice (double, int) {}
void NolvBassSynthAudioProcessor::voiceIntake1 (const BlockParams&) {}
void NolvBassSynthAudioProcessor::lfoTempoSync (const BlockParams&, const BlockTransport&) {}
void NolvBassSynthAudioProcessor::voiceIntake2 (const BlockParams&) {}
void NolvBassSynthAudioProcessor::unisonBlockStep (const BlockParams&)
{
    if (! smoothersPrimed)
        snapSmoothersToTargets();
}
void NolvBassSynthAudioProcessor::outputTargets (const BlockParams&) {}
float NolvBassSynthAudioProcessor::renderVoiceSample (const BlockTransport&) { return 0.0f; }
float NolvBassSynthAudioProcessor::ampStage (float x) { return x; }
void NolvBassSynthAudioProcessor::panAndWrite (float x, float* left, float* right, int i)
{
    left[i] = x;
    if (right != nullptr)
        right[i] = x;
}
void NolvBassSynthAudioProcessor::publishVoiceMeters() {}
void NolvBassSynthAudioProcessor::snapVoiceSmoothers() {}
