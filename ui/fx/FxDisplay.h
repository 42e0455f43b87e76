#pragma once
// The small live screen set into an effect unit's faceplate. One class serves every unit, drawing
// the screen its description names: it polls the unit's parameters and the meter values the
// render thread publishes for it every 33 ms while visible, keeps decaying peaks of the meters,
// and repaints only when something it shows has moved. Message thread only; the meters are read
// without locks, each as one load.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParamIds.h"
#include "processor/EngineShared.h"
#include "ui/toolkit/CrtFace.h"

namespace nolvui::fx
{
class FxDisplay : public juce::Component, private juce::Timer
{
public:
    FxDisplay (const nolvprocessor::EngineShared& shared, juce::AudioProcessorValueTreeState& apvts, int unit);  // a unit number
    ~FxDisplay() override;

    // One poll step: meters, held values, the parameter hash, and a repaint when needed.
    void poll();

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;

    // What the last polls left, for tests and for the pictures.
    float level (int k) const { return levels[juce::jlimit (0, 3, k)]; }
    float heldGainReduction() const { return gainReduction; }
    float phase() const { return chorusPhase; }
    float sweep() const { return chorusSweep; }
    int cycle() const { return chorusCycle; }
    float delayTime() const { return delaySeconds; }
    int repaintsRequested() const { return repaintCount; }

private:
    void timerCallback() override;
    float param (nolvparams::ParamId) const;  // the parameter's plain value; 0 when the tree lacks it
    bool on() const;

    void paintDelay (juce::Graphics&, juce::Rectangle<float> box);
    void paintChorus (juce::Graphics&, juce::Rectangle<float> box);
    void paintReverb (juce::Graphics&, juce::Rectangle<float> box);
    void paintDistortion (juce::Graphics&, juce::Rectangle<float> box);
    void paintCompressor (juce::Graphics&, juce::Rectangle<float> box);

    const nolvprocessor::EngineShared& shared;                    // what the render thread publishes
    juce::AudioProcessorValueTreeState& apvts;     // the parameters it shows (and sets)
    int unit;                   // a unit number
    CrtFace crt;
    float levels[4] {};         // held meter values 0..3 (peak, then x 0.8 per poll)
    float gainReduction = 0;    // held compressor gain reduction, dB (x 0.86 per poll)
    float chorusPhase = 0;      // the chorus LFO phase, 0 <= p < 1
    float delaySeconds = 0.3f;  // the delay time the render thread used, seconds
    float chorusSweep = 0;      // where the phase dots are across two LFO cycles, 0..1
    float lastChorusPhase = -1; // negative: no phase seen yet
    int chorusCycle = 0;        // which of two LFO cycles runs, 0 or 1
    struct Band
    {
        float x = 0, y = 0, w = 0, h = 0, amplitude = 0;
    } chorusBand;               // the chorus waves' band, written and read in one paint
    juce::uint32 shownHash = 0;
    float shown[7] { -1, -1, -1, -1, -1, -1, -1 };  // levels[4], gainReduction, chorusPhase, delaySeconds
    int repaintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxDisplay)
};
} // namespace nolvui::fx
