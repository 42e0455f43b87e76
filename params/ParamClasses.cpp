/*
 * Gives the synth's parameters names that fit a host's length limit and, for switches, the whole
 * on/off behaviour. The float and integer classes leave storage, ranges and text to their JUCE
 * bases and override the name; the integer class also lists its value texts when they are names.
 * The switch derives from the bare ranged parameter, so it keeps its own atomic value and converts
 * text both ways itself. All three pass their full and short names through one shared helper.
 */
#include "params/ParamClasses.h"
#include "params/ValueText.h"

namespace nolvparams
{
namespace
{
// With the short name "Osc1Wave", "Osc 1 Wave" (10 characters) is shown whole at a limit of 10, as
// "Osc1Wave" at 8 and as "Osc1" at 4. Without a short name the full name is cut, so "Octave 1" at
// 6 gives "Octave".
juce::String limitedName (const juce::String& name, const juce::String& shortName, int maximumStringLength)
{
    const auto& chosen = (maximumStringLength < name.length() && shortName.isNotEmpty()) ? shortName : name;
    return chosen.substring (0, maximumStringLength);
}
} // namespace

//==================================================================================================
NolvFloatParam::NolvFloatParam (const juce::ParameterID& id,
                                const juce::String& nameToUse,
                                const juce::String& shortNameToUse,
                                juce::NormalisableRange<float> rangeToUse,
                                float defaultPlainValue,
                                const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (id, nameToUse, rangeToUse, defaultPlainValue, attributes),
      shortName (shortNameToUse)
{
}

NolvFloatParam::~NolvFloatParam() = default;

juce::String NolvFloatParam::getName (int maximumStringLength) const
{
    return limitedName (name, shortName, maximumStringLength);
}

//==================================================================================================
NolvIntParam::NolvIntParam (const juce::ParameterID& id,
                            const juce::String& nameToUse,
                            const juce::String& shortNameToUse,
                            int minValue,
                            int maxValue,
                            int defaultPlainValue,
                            juce::AudioParameterIntAttributes attributes,
                            Values valuesToUse)
    : juce::AudioParameterInt (id, nameToUse, minValue, maxValue, defaultPlainValue, attributes),
      shortName (shortNameToUse),
      values (valuesToUse)
{
}

NolvIntParam::~NolvIntParam() = default;

juce::String NolvIntParam::getName (int maximumStringLength) const
{
    return limitedName (name, shortName, maximumStringLength);
}

juce::StringArray NolvIntParam::getAllValueStrings() const
{
    juce::StringArray names;
    if (values != Values::names)
        return names;

    // The framework keeps the integer parameter's text private; the base class's call is public.
    const juce::AudioProcessorParameter& asParameter = *this;
    // Both ends are included, and entry 0 belongs to the minimum. getText takes a normalised
    // value, so in a range of 0 to 4 the value 2 is passed as 0.5.
    for (int v = getRange().getStart(); v <= getRange().getEnd(); ++v)
        names.add (asParameter.getText (convertTo0to1 ((float) v), 1024));
    return names;
}

//==================================================================================================
NolvSwitchParameter::NolvSwitchParameter (const juce::ParameterID& id,
                                          const juce::String& nameToUse,
                                          bool defaultOn,
                                          const juce::String& shortNameToUse,
                                          const juce::String& onTextToUse,
                                          const juce::String& offTextToUse,
                                          bool isAutomatableParam)
    : juce::RangedAudioParameter (id, nameToUse),
      value (defaultOn ? 1.0f : 0.0f),
      defaultValue (defaultOn ? 1.0f : 0.0f),
      shortName (shortNameToUse),
      onText (onTextToUse),
      offText (offTextToUse),
      automatable (isAutomatableParam)
{
}

NolvSwitchParameter::~NolvSwitchParameter() = default;

float NolvSwitchParameter::getValue() const
{
    return value.load();
}

void NolvSwitchParameter::setValue (float newValue)
{
    // Snapping here keeps the stored value at exactly 0 or 1 whatever a host sends: 0.5 becomes 1
    // and 0.49 becomes 0. NaN fails the comparison and is stored as 0.
    value.store (newValue >= 0.5f ? 1.0f : 0.0f);
}

float NolvSwitchParameter::getDefaultValue() const
{
    return defaultValue;
}

juce::String NolvSwitchParameter::getName (int maximumStringLength) const
{
    return limitedName (name, shortName, maximumStringLength);
}

int NolvSwitchParameter::getNumSteps() const
{
    // Must agree with the range of 0 to 1 in steps of 1, which also has two positions.
    return 2;
}

bool NolvSwitchParameter::isDiscrete() const
{
    return true;
}

bool NolvSwitchParameter::isBoolean() const
{
    return true;
}

juce::String NolvSwitchParameter::getText (float v, int) const
{
    // Uses the same threshold as setValue, so the text for a value matches the state that value
    // would be stored as. The length limit is ignored.
    if (v >= 0.5f)
        return onText.isNotEmpty() ? onText : juce::translate ("On");

    return offText.isNotEmpty() ? offText : juce::translate ("Off");
}

float NolvSwitchParameter::getValueForText (const juce::String& text) const
{
    const auto t = text.trim();

    // The parameter's own texts come first, since they need not be ordinary on/off words: with
    // "LPF" and "HPF", typing "hpf" gives 0 here.
    if (onText.isNotEmpty() && t.equalsIgnoreCase (onText))
        return 1.0f;

    if (offText.isNotEmpty() && t.equalsIgnoreCase (offText))
        return 0.0f;

    // Built once, on the first call, and reused afterwards.
    static const juce::StringArray onWords { juce::translate ("on"), juce::translate ("yes"), juce::translate ("true") };
    static const juce::StringArray offWords { juce::translate ("off"), juce::translate ("no"), juce::translate ("false") };

    // StringArray::contains is case-sensitive by default, so the typed word is lowered to match
    // the lower-case lists.
    const auto l = t.toLowerCase();

    if (onWords.contains (l))
        return 1.0f;

    if (offWords.contains (l))
        return 0.0f;

    // "nan", "inf" or "1e999" are no number, so they never switch anything on.
    if (readsAsNonFinite (text))
        return 0.0f;

    // Numbers come last: any non-zero result, negative ones included, means on.
    return leadingInt (text) != 0 ? 1.0f : 0.0f;
}

bool NolvSwitchParameter::isAutomatable() const
{
    return automatable;
}

const juce::NormalisableRange<float>& NolvSwitchParameter::getNormalisableRange() const
{
    // The reference points to a member, so it is valid only as long as the parameter lives.
    return range;
}
} // namespace nolvparams
