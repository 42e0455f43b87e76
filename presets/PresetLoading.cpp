#include "presets/PresetLoading.h"

#include <cfloat>

#include "platform/NumberText.h"
#include "platform/SafeXml.h"
#include "platform/Utf8.h"
#include "presets/UserPresets.h"

namespace nolvpresets
{
std::map<juce::String, float> valuesToLoad (const Preset& record,
                                            const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::map<juce::String, float> values;

    for (auto* param : parameters)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getDefaultValue());

    using nolvparams::idOf;
    using P = nolvparams::ParamId;
    for (const auto& [id, v] : record.baseValues)
        values[idOf (id)] = v;

    // Records that leave both levels at full balance the oscillators by their mix instead.
    if (record.base<P::level1>() == 1.0f && record.base<P::level2>() == 1.0f)
    {
        values[idOf (P::level1)] = 1.0f - record.base<P::oscMix>();
        values[idOf (P::level2)] = record.base<P::oscMix>();
    }

    for (const auto& [id, v] : record.overrides)
        values[idOf (id)] = v;
    return values;
}

juce::ValueTree patchTreeFrom (const juce::String& text, juce::AudioProcessorValueTreeState& apvts)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");

    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();
    if (numBytes == 0 || numBytes > nolvplatform::kMaxDocumentBytes || ! nolvplatform::isStrictUtf8 (bytes, numBytes))
        return {};
    auto xml = nolvplatform::parseXml (bytes, numBytes);
    if (xml == nullptr)
        return {};

    for (const auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute (idKey.toString()) || ! child->hasAttribute (valueKey.toString()))
            continue;
        if (apvts.getParameter (child->getStringAttribute (idKey.toString())) == nullptr)
            continue;
        // Read by the reader that cannot overflow; a number a float cannot hold refuses the patch.
        if (! nolvplatform::readNumber (child->getStringAttribute (valueKey.toString())).fitsFloat())
            return {};
    }

    const auto pasted = stateTreeFromXml (*xml);
    if (! pasted.isValid())
        return {};

    juce::ValueTree clean (kStateType);
    for (const auto& child : pasted)
    {
        const auto id = child.getProperty (idKey).toString();
        if (apvts.getParameter (id) == nullptr || ! child.hasProperty (valueKey))
            continue;
        const auto range = apvts.getParameterRange (id);
        const auto value = juce::jlimit (range.start, range.end, (float) (double) child.getProperty (valueKey));
        clean.appendChild (juce::ValueTree (kParamType, { { idKey, id }, { valueKey, (double) value } }), nullptr);
    }
    // A root without a single parameter of ours is not a patch.
    return clean.getNumChildren() > 0 ? clean : juce::ValueTree();
}
float trimFrom (const juce::ValueTree& tree, float fallback)
{
    if (! tree.hasProperty ("presetTrim"))
        return 1.0f;
    // As a float member would take it: a number beyond float's range or not finite is none.
    const auto r = nolvplatform::readNumber (tree.getProperty ("presetTrim"));
    if (r.fitsFloat() && (float) r.value >= FLT_MIN)
        return juce::jmin ((float) r.value, 8.0f);
    return fallback;
}
} // namespace nolvpresets
