#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIds.h"

namespace nolvparams
{
// Every parameter of the plug-in, in host order (params/ParamIds.h): names, ranges, defaults,
// value texts. Ranges are the unit system of presets and saved state: never rescale them.

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace nolvparams
