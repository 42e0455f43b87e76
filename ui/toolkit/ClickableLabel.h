#pragma once
// A label that reports clicks (the preset name, the clip name) instead of editing its text.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nolvui
{
class ClickableLabel : public juce::Label
{
public:
    using juce::Label::Label;

    std::function<void()> onClick;

    void mouseDown (const juce::MouseEvent&) override
    {
        if (onClick)
            onClick();
    }
};
} // namespace nolvui
