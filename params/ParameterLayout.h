#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIds.h"

namespace nolvparams
{
// Every parameter of the plug-in, in host order (params/ParamIds.h): names, ranges, defaults,
// value texts. Ranges are the unit system of presets and saved state: never rescale them.

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The cutoff parameter's range in Hz; the filter holds the value it takes to it too (a host or a
// state may hand any number).
inline constexpr juce::Range<float> kCutoffRangeHz { 20.0f, 18000.0f };
} // namespace nolvparams
