#pragma once
// The small cross that clears the preset browser's search field.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui
{
class ClearButton : public juce::Button
{
public:
    ClearButton() : juce::Button ("clear") {}
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace nolvui
