#pragma once
// Thin scroll bars without arrow buttons (the preset browser's list): a dark track and a red thumb.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui
{
class NolvScrollBarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    bool areScrollbarButtonsVisible() override { return false; }
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override { return 22; }
    int getDefaultScrollbarWidth() override { return 7; }
};
} // namespace nolvui
