#pragma once
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

namespace nolvparams
{
// Float and integer parameters that also carry a short name, for hosts that ask for a name of
// limited length: when the full name does not fit and a short name exists, the short name is
// used; either way the result is cut to the limit.
class NolvFloatParam : public juce::AudioParameterFloat
{
public:
    NolvFloatParam (const juce::ParameterID& id,
                    const juce::String& name,
                    const juce::String& shortName,
                    juce::NormalisableRange<float> range,
                    float defaultValue,
                    const juce::AudioParameterFloatAttributes& attributes);
    ~NolvFloatParam() override;

    juce::String getName (int maximumStringLength) const override;
    const juce::String& getShortName() const noexcept { return shortName; }

private:
    const juce::String shortName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvFloatParam)
};

// Its values are counted in numbers (octaves, semitones, voices) or are names (waves,
// destinations, divisions). A parameter of names lists them, as a choice does, so that a format
// that describes each value (LV2's scale points) can name them; one of numbers lists none.
class NolvIntParam : public juce::AudioParameterInt
{
public:
    enum class Values { numbers, names };

    NolvIntParam (const juce::ParameterID& id,
                  const juce::String& name,
                  const juce::String& shortName,
                  int minValue,
                  int maxValue,
                  int defaultValue,
                  juce::AudioParameterIntAttributes attributes,
                  Values values = Values::numbers);
    ~NolvIntParam() override;

    juce::String getName (int maximumStringLength) const override;
    const juce::String& getShortName() const noexcept { return shortName; }
    // The text of every value from the minimum up when the values are names, else none.
    juce::StringArray getAllValueStrings() const override;

private:
    const juce::String shortName;
    const Values values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvIntParam)
};

// An on/off parameter that stores exactly 0 or 1, shows its own on and off texts ("On" and
// "Off" when none are given), reads several words for on and off when text is typed, and has
// its own automatable flag.
class NolvSwitchParameter : public juce::RangedAudioParameter
{
public:
    NolvSwitchParameter (const juce::ParameterID& id,
                         const juce::String& name,
                         bool defaultOn,
                         const juce::String& shortName = {},
                         const juce::String& onText = {},
                         const juce::String& offText = {},
                         bool automatable = true);
    ~NolvSwitchParameter() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;
    const juce::String& getShortName() const noexcept { return shortName; }

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    const float defaultValue;
    const juce::String shortName;
    const juce::String onText;
    const juce::String offText;
    const bool automatable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvSwitchParameter)
};
} // namespace nolvparams
