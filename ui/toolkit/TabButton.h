#pragma once
// A page tab ("KEYS", "FX", "CLIP", "EQ"): a key cap with the tab's name.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui
{
class TabButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace nolvui
