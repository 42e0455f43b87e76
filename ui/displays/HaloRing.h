#pragma once
// A glow and a thin ring behind the halo AMOUNT knob: larger and warmer with the amount,
// brighter with the resonator's current level, faint while the unit is off. The editor window
// places it behind the knob, in the knob's parent, with the knob's bounds grown by 16 px; it
// ignores the mouse. Polls on a 33 ms timer and repaints only on a visible change. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/EngineShared.h"

struct HaloRingProbe;

namespace nolvui::displays
{
class HaloRing : public juce::Component,
                 public juce::Timer
{
public:
    HaloRing (juce::Slider& amountKnob, const nolvprocessor::EngineShared& shared, juce::AudioProcessorValueTreeState& apvts);
    ~HaloRing() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // What the ring looks like for a knob position (0..1 after clamping), the unit's switch and
    // the resonator's level, around a knob face of radius R0.
    struct Look
    {
        float intensity = 0;     // I
        float outerRadius = 0;   // Rr: where the glow fades out
        float glowStop = 0;      // where the glow starts to fade, as a fraction of Rr
        juce::Colour glow;       // at its full alpha (0.8 I)
        juce::Colour ring;       // the ring's colour at its alpha
        float ringRadius = 0;
    };
    static Look lookFor (float amount, bool on, float level, float R0);

private:
    friend struct ::HaloRingProbe;   // tests watch what each tick took

    juce::Component::SafePointer<juce::Slider> knob;   // the AMOUNT knob; nothing is drawn once it is gone
    const nolvprocessor::EngineShared& shared;                    // what the render thread publishes
    juce::AudioProcessorValueTreeState& apvts;     // the parameters it shows (and sets)
    // What the last repaint was for: knob proportion, resonator level, switch (-1 before the first).
    float lastAmount = -1.0f;
    float lastLevel = -1.0f;
    int lastOn = -1;

    struct Reading
    {
        float amount;   // knob proportion, not clamped
        bool on;
        float level;
    };
    Reading read() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HaloRing)
};
} // namespace nolvui::displays
