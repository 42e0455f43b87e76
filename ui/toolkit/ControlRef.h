#pragma once
// One knob or fader and its caption, as a page hands them to the editor's shared set-up, bindings,
// placements and cues (which find a control by its parameter). Null for a parameter the page does
// not own. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui
{
struct ControlRef
{
    juce::Slider* slider = nullptr;
    juce::Label* caption = nullptr;
};
} // namespace nolvui
