// Preset record loading and preset selection.
#include "processor/PluginProcessor.h"

#include <map>

#include "presets/FactoryPresets.h"

void NolvBassSynthAudioProcessor::buildPresets()
{
    presets.clear();
    for (const auto& p : nolvfactory::makeFactoryPresets())
        presets.push_back (p);
}

void NolvBassSynthAudioProcessor::applyPreset (int index)
{
    if (index < 0 || index >= (int) presets.size())
        return;

    // Work on a copy: the notifications below reach host and editor code, which must not be able
    // to pull the record out from under the loop.
    const Preset p = presets[(size_t) index];

    // Every parameter is set exactly once: its override if the record has one, else its base value,
    // else its default. An ordered map gives one value per ID and a fixed order of notifications.
    std::map<juce::String, float> values;

    for (auto* param : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getDefaultValue());

    using nolvparams::idOf;
    using P = nolvparams::ParamId;
    for (const auto& [id, v] : p.baseValues)
        values[idOf (id)] = v;

    // Records that leave both levels at full balance the oscillators by their mix instead.
    if (p.base<P::level1>() == 1.0f && p.base<P::level2>() == 1.0f)
    {
        values[idOf (P::level1)] = 1.0f - p.base<P::oscMix>();
        values[idOf (P::level2)] = p.base<P::oscMix>();
    }

    // The trim goes first, so that the render thread never plays the new sound at the old level
    // for longer than the parameters take to arrive.
    shared.presetTrim.exchange (p.trim);

    for (const auto& [id, v] : p.overrides)
        values[idOf (id)] = v;

    for (const auto& [id, v] : values)
        if (auto* param = apvts.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (v));   // clamps to the range
}

// selectPreset (factory and user entries) lives with the state code in ProcessorState.cpp.
