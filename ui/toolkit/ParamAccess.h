#pragma once
// The editor names a parameter by its typed ID (params/ParamIds.h), so a misspelt one does not
// compile; the framework's value-tree state, its attachments and the component properties that
// MIDI learn and the tests read know parameters by their ID text. These are that one crossing.
// Message thread (the raw values are atomics the host may write at any time).
#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIds.h"

namespace nolvui
{
using nolvparams::ParamId;

// The ID text hosts, saved states and the framework use.
inline juce::String paramText (ParamId p) { return nolvparams::idOf (p); }

// The parameter's plain value cell, as the value-tree state keeps it (null only if the layout
// lacks the parameter).
inline std::atomic<float>* rawValueOf (juce::AudioProcessorValueTreeState& state, ParamId p)
{
    return state.getRawParameterValue (nolvparams::idOf (p));
}

// The parameter's plain value, 0 when the layout lacks it.
inline float plainValueOf (juce::AudioProcessorValueTreeState& state, ParamId p)
{
    const auto* v = rawValueOf (state, p);
    return v != nullptr ? v->load() : 0.0f;
}

inline juce::RangedAudioParameter* parameterOf (juce::AudioProcessorValueTreeState& state, ParamId p)
{
    return state.getParameter (nolvparams::idOf (p));
}

// The EQ's bands: a band's parameter is named by band 0's of the same kind (eqFreq0, eqGain0, eqQ0,
// eqMode0, eqOn0) and the band. A band outside 0..7 has no parameters (null), as a band number
// read from outside must not name another band's or another unit's parameter.
inline constexpr int kNumEqBands = 8;
inline bool isEqBand (int band) noexcept { return band >= 0 && band < kNumEqBands; }

inline std::atomic<float>* eqBandValueOf (juce::AudioProcessorValueTreeState& state, ParamId ofBand0, int band)
{
    return isEqBand (band) ? rawValueOf (state, nolvparams::eqBandParam (ofBand0, band)) : nullptr;
}

inline juce::RangedAudioParameter* eqBandParameterOf (juce::AudioProcessorValueTreeState& state, ParamId ofBand0, int band)
{
    return isEqBand (band) ? parameterOf (state, nolvparams::eqBandParam (ofBand0, band)) : nullptr;
}
} // namespace nolvui
