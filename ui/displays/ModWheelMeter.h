#pragma once
// A bar of twelve red segments showing the live mod-wheel position; the segment at the position
// is lit in proportion. The editor window pushes the value from its 33 ms poll through setValue.
// Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui::displays
{
class ModWheelMeter : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    static constexpr int kSegments = 12;

    static constexpr const char* kTooltip =
        "Mod wheel (MIDI CC1), live. MW DEST and MW AMT act only while the wheel is above zero.";

    ModWheelMeter() { setTooltip (kTooltip); }

    // Takes the published wheel position (clamped to 0..1); repaints when it moved by more than
    // 0.0001. True when it did.
    bool setValue (float wheel);

    void paint (juce::Graphics&) override;

    // Segment geometry for a meter of width x height: width, height, pitch, first x.
    struct Segments
    {
        float width = 0, height = 0, pitch = 0, firstX = 4.5f;
    };
    static Segments segmentsFor (float width, float height);

    float position() const noexcept { return value; }   // the wheel position shown, 0..1

private:
    float value = 0.0f;   // the wheel position shown, 0..1
};
} // namespace nolvui::displays
