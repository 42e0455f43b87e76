#pragma once
// The arpeggiator section's dark backdrop with its caption. No state. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

class ArpPanel : public juce::Component
{
public:
    ArpPanel() = default;
    void paint (juce::Graphics&) override;
};
