#pragma once
// Placeholder: the preset record is being written.
#include <juce_core/juce_core.h>
struct Preset
{
    juce::String name;
    bool isUser = false;
    juce::File file;
    juce::String category;
    float trim = 1.0f;
};
