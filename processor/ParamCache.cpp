/*
 * Keeps a flat copy of every parameter's plain value. bind seeds the copy and puts a listener on
 * each parameter; from then on each notification rewrites one value and raises the shared change
 * count, until the destructor takes the listeners off.
 */
#include "processor/ParamCache.h"

#include <cstdio>
#include <cstdlib>

namespace nolvprocessor
{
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
        // The value and entry are filled before the listener is added, since its callback reads
        // the entry's parameter pointer.
        values[(size_t) i].store (value->load());
        entries[(size_t) i] = { &values[(size_t) i], ranged->convertFrom0to1 (ranged->getDefaultValue()), ranged };
        watches[(size_t) i].cache = this;
        watches[(size_t) i].index = (size_t) i;
        ranged->addListener (&watches[(size_t) i]);
    }
}

ParamCache::~ParamCache()
{
    for (size_t i = 0; i < kCount; ++i)
        if (entries[i].parameter != nullptr)
            entries[i].parameter->removeListener (&watches[i]);
}

void ParamCache::Watch::parameterValueChanged (int, float)
{
    // As the value-tree state's parameter adapter stores it (from the parameter's value, not the
    // number the notification carries), so the two copies hold the same bits.
    auto* param = cache->entries[index].parameter;
    cache->values[index].store (param->convertFrom0to1 (param->getValue()), std::memory_order_relaxed);
    // The release pairs with the acquire in changeCount: a reader that sees the new count also
    // sees the relaxed store above.
    cache->changes.fetch_add (1, std::memory_order_release);
}
} // namespace nolvprocessor
