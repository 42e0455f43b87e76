#pragma once
// One of the arpeggiator's four beat lamps: a round lens in a metal bezel that fades towards its
// target state on a 16 ms timer, which runs only while it fades. Whoever shows it sets the target;
// the editor builds no arpeggiator display today, so only its tests do. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui::displays
{
class ArpLed : public juce::Component,
               public juce::Timer
{
public:
    static constexpr int kFadeTickMs = 16;
    static constexpr float kEase = 0.22f;    // share of the remaining distance covered per tick
    static constexpr float kSnap = 0.005f;   // closer than this to the target ends the fade

    ArpLed() = default;

    // The state to fade towards; starts fading unless it already is.
    void setLit (bool shouldBeLit);

    void paint (juce::Graphics&) override;
    // One easing step.
    void timerCallback() override;

    float brightness() const noexcept { return level; }   // 0..1

private:
    bool lit = false;     // the state the lamp moves towards
    float level = 0.0f;   // current brightness 0..1
};
} // namespace nolvui::displays
