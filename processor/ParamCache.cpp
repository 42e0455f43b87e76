#include "processor/ParamCache.h"

#include <cstdio>
#include <cstdlib>

void ParamCache::bind (juce::AudioProcessorValueTreeState& apvts, const juce::Array<juce::AudioProcessorParameter*>& inOrder)
{
    for (int i = 0; i < nolvparams::kNumParameters; ++i)
    {
        const auto id = (ParamId) i;
        auto* ranged = i < inOrder.size() ? dynamic_cast<juce::RangedAudioParameter*> (inOrder[i]) : nullptr;
        auto* value = apvts.getRawParameterValue (nolvparams::idOf (id));
        if (ranged == nullptr || value == nullptr || ranged->paramID != nolvparams::idOf (id))
        {
            std::fprintf (stderr, "Nolv Bass Synth: parameter %s is not where the table puts it\n", nolvparams::idOf (id));
            std::abort();
        }
        entries[(size_t) i] = { value, ranged->convertFrom0to1 (ranged->getDefaultValue()), ranged };
    }
}
