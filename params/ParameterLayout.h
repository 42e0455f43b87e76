#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace nolvparams
{
// Every parameter of the plug-in, in host order (the order also used for MIDI learn and for
// anything else that walks the parameters). IDs and ranges are the unit system of presets and
// saved state: never reorder, rename or rescale them.
constexpr int kNumParameters = 155;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace nolvparams
