#pragma once
// The arpeggiator section's dark backdrop with its caption. No state. The editor builds no
// arpeggiator display today, so only its tests paint it. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui::displays
{
class ArpPanel : public juce::Component
{
public:
    ArpPanel() = default;
    void paint (juce::Graphics&) override;
};
} // namespace nolvui::displays
