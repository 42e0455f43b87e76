#pragma once

namespace nolvengine
{
// The voice's values of one sample for the stages after it (render thread only), filled by
// Voice::renderControl() (renderControlSegment() for a whole segment) and Voice::ampStage(). A
// header of its own: the filter stage's inline segment loop indexes arrays of it, so it must be
// complete there, without the filter pulling in the voice.
struct VoiceSample
{
    // Modulation (render).
    float lfoDepthNow = 0.0f;           // LFO depth D after the mod wheel
    float lfoSmoothed = 0.0f;           // the LFO output L
    float lfoFilterMult = 1.0f;         // cutoff multiplier m
    float modWheelCutoffScale = 0.0f;   // mod-wheel cutoff term w = modWheelCutoffScale * smoothed cutoff
    float filterEnvLevel = 0.0f;
    float filterEnvAmtNow = 0.0f;       // smoothed "filterEnvAmt"
    float filterEnvVelScale = 1.0f;     // velocity scale of the filter envelope depth
    float accentAmount = 0.0f;          // an accented clip note's extra sweep, 0..1
    float voiceBaseFreq = 220.0f;       // base frequency fb (Hz)
    float voicePreFilter = 0.0f;        // the oscillator, sub and noise sum
    float lfoAmpMult = 1.0f;            // the LFO's gain factor (amplitude stage)
    float lfoPanOffset = 0.0f;          // the LFO's pan offset (pan)
    // Amplitude stage (ampStage).
    float voiceSignal = 0.0f;           // the filtered voice before its gain
    float voiceOutGain = 0.0f;          // envelope * output * trim * LFO amp
    float ampEnvLevel = 0.0f;           // the amplitude envelope, worked out over the segment (renderSegment)
};
} // namespace nolvengine
