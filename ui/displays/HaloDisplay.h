#pragma once
// The halo section's animated picture of the resonator's eight partials: glowing spots on a
// horizontal line from 150 Hz to 6 kHz (logarithmic), placed at the partials of the note the
// resonator follows, sized and lit by its level, drifting gently over time. Opaque: it paints
// the section's inset under itself. Polls on a 33 ms timer; repaints every tick while the
// resonator is audible, otherwise only on a visible change. Ignores the mouse. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIds.h"
#include "processor/EngineShared.h"

struct HaloDisplayProbe;

namespace nolvui::displays
{
class HaloDisplay : public juce::Component,
                    public juce::Timer
{
public:
    HaloDisplay (const nolvprocessor::EngineShared& shared, juce::AudioProcessorValueTreeState& apvts);
    ~HaloDisplay() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // One poll at the current millisecond counter; pollAt takes the counter as given.
    void poll();
    void pollAt (double nowMs);

    // The section's inset in this display's coordinates, which the backdrop continues (the layout
    // sets it; the next paint shows it).
    void setInset (juce::Rectangle<float> inset) noexcept { insetArea = inset; }

private:
    friend struct ::HaloDisplayProbe;   // tests watch the clock, the note and what each poll took

    float param (nolvparams::ParamId) const;

    juce::Rectangle<float> insetArea;
    const nolvprocessor::EngineShared& shared;                    // what the render thread publishes
    juce::AudioProcessorValueTreeState& apvts;     // the parameters it shows (and sets)
    float noteFreq = 55.0f;             // Hz, the fundamental of the pictured partials
    double animTime = 0.0;              // seconds of animation
    double lastPollMs = 0.0;            // the millisecond counter at the last poll; 0 before the first
    // What the last repaint was for (-1 before the first).
    float lastLevel = -1.0f, lastAmount = -1.0f, lastTone = -1.0f, lastRes = -1.0f, lastFreq = -1.0f;
    int lastOn = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HaloDisplay)
};
} // namespace nolvui::displays
