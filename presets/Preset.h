#pragma once
#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "params/ParamIds.h"

namespace nolvpresets
{
// A parameter and a plain value for it (in the unit of its range: ints exactly, switches 1 or 0).
struct PresetValue
{
    nolvparams::ParamId id;
    float value;
};

// One entry of the processor's preset list. A factory entry carries its whole sound: a fixed set of
// base values (one per parameter it names, in that parameter's plain unit), a list of parameter
// overrides and an output trim. A user entry only names its file; its sound is read from there.
//
// Values are keyed by the typed parameter id, so a record cannot name a parameter the layout does
// not have. The record is a plain value: the list holds copies, and copying shares the JUCE strings
// and file by reference count while deep-copying the overrides. Message thread.
struct Preset
{
    static constexpr int numBaseValues = 87;
    using BaseValues = std::array<PresetValue, (size_t) numBaseValues>;

    // The base values every record starts from, in the order loading reads them. A loaded preset
    // takes them where it has no override; the parameters left out load their defaults.
    static constexpr BaseValues defaultBaseValues = [] {
        using P = nolvparams::ParamId;
        return BaseValues { {
            { P::osc1Wave, 0.0f }, { P::osc2Wave, 0.0f }, { P::pulseWidth, 0.5f }, { P::pulseWidth2, 0.5f },
            { P::octave, 0.0f }, { P::octave2, 0.0f }, { P::coarse1, 0.0f }, { P::coarse, 0.0f },
            { P::detune1, 0.0f }, { P::detune, 0.2f }, { P::level1, 1.0f }, { P::level2, 1.0f },
            { P::sub, 0.4f }, { P::noise, 0.0f }, { P::subOct, -1.0f }, { P::subWave, 0.0f }, { P::oscMix, 0.5f },
            { P::cutoff, 800.0f }, { P::resonance, 4.0f }, { P::filterEnvAmt, 0.35f }, { P::filterLP, 1.0f },
            { P::filterSlope, 1.0f },
            { P::drive, 0.3f }, { P::satMix, 1.0f }, { P::output, 1.0f }, { P::satMode, 0.0f },
            { P::glide, 0.0f }, { P::lfoRate, 2.0f }, { P::lfoDepth, 0.0f }, { P::filterBody, 1.0f },
            { P::lfoShape, 0.0f }, { P::lfoDest, 0.0f },
            { P::attack, 0.007f }, { P::decay, 0.08f }, { P::sustain, 0.75f }, { P::release, 0.06f },
            { P::fAttack, 0.004f }, { P::fDecay, 0.22f }, { P::fSustain, 0.0f }, { P::fRelease, 0.2f },
            { P::ampAtkCrv, 0.0f }, { P::ampDecCrv, -0.5f }, { P::ampRelCrv, -0.5f },
            { P::filtAtkCrv, 0.0f }, { P::filtDecCrv, -0.5f }, { P::filtRelCrv, -0.5f },
            { P::reverb, 0.2f }, { P::pan, 0.0f }, { P::reverbSize, 0.75f }, { P::reverbDamp, 0.78f },
            { P::delayTime, 0.3f }, { P::delayFb, 0.35f }, { P::delayMix, 0.0f }, { P::delayPingPong, 0.0f },
            { P::chorusRate, 1.2f }, { P::chorusDepth, 0.4f }, { P::chorusFb, 0.0f }, { P::chorusMix, 0.0f },
            { P::distDrive, 0.4f }, { P::distTone, 0.5f }, { P::distMix, 0.0f },
            { P::velAmt, 0.5f }, { P::unisonVoices, 1.0f }, { P::unisonDetune, 0.3f },
            { P::modwheelDest, 0.0f }, { P::modwheelAmt, 0.5f },
            { P::compThr, 0.0f }, { P::compRatio, 4.0f }, { P::compAtk, 0.01f }, { P::compRel, 0.1f },
            { P::compMakeup, 0.0f },
            { P::arpOn, 0.0f }, { P::arpPattern, 0.0f }, { P::arpRate, 4.0f }, { P::arpOctaves, 1.0f },
            { P::arpGate, 0.5f }, { P::arpSwing, 0.0f }, { P::arpLatch, 0.0f },
            { P::haloAmount, 0.0f }, { P::haloBloom, 0.4f }, { P::haloRes, 0.5f }, { P::haloTone, 0.5f },
            { P::haloWidth, 0.6f }, { P::haloOn, 1.0f }, { P::haloModLfo, 0.0f }, { P::haloModFilter, 0.0f },
            { P::haloModEnv, 0.0f },
        } };
    }();

    juce::String name { "INIT" };
    bool isUser = false;
    juce::File file;                  // the user preset file; empty for factory entries
    std::string nativePath;           // that file's path byte for byte (a name need not be UTF-8)
    juce::String category { "Bass" };

    BaseValues baseValues = defaultBaseValues;

    // Applied after the base values, in order; of two for the same parameter the later one wins.
    std::vector<PresetValue> overrides;

    float trim = 1.0f;   // linear output gain that loading stores as the preset trim

    // The base value of a parameter; naming one that has no base entry does not compile.
    template <nolvparams::ParamId id>
    float base() const noexcept { return baseValues[baseSlot<id>()].value; }

    template <nolvparams::ParamId id>
    void setBase (float value) noexcept { baseValues[baseSlot<id>()].value = value; }

    // Where a parameter stands among the base values, or -1.
    static constexpr int baseIndexOf (nolvparams::ParamId id) noexcept
    {
        for (int i = 0; i < numBaseValues; ++i)
            if (defaultBaseValues[(size_t) i].id == id)
                return i;
        return -1;
    }

private:
    template <nolvparams::ParamId id>
    static constexpr size_t baseSlot() noexcept
    {
        constexpr int i = baseIndexOf (id);
        static_assert (i >= 0, "this parameter has no base value in the preset record");
        return (size_t) i;
    }
};

namespace detail
{
// Each base entry names its own parameter: a repeated (or missing, hence zero-filled) entry stops
// the build.
constexpr bool baseIdsAreDistinct() noexcept
{
    for (int i = 0; i < Preset::numBaseValues; ++i)
        if (Preset::baseIndexOf (Preset::defaultBaseValues[(size_t) i].id) != i)
            return false;
    return true;
}
static_assert (baseIdsAreDistinct(), "a parameter stands twice among the preset record's base values");
} // namespace detail
} // namespace nolvpresets
