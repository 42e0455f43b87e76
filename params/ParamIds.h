#pragma once
// Every parameter of the plug-in once, in host order: its ID (the text hosts, saved states and
// presets use), its index (its position, which is the order hosts see and MIDI learn numbers)
// and its class. The render path and the layout name parameters through ParamId, so an ID that
// does not exist fails to compile instead of reading 0. IDs and order are the unit system of
// presets and saved state: never reorder or rename them.
#include <cstddef>

#define NOLV_PARAMETERS(X) \
    X (osc1Wave, Int) \
    X (osc2Wave, Int) \
    X (oscMix, Float) \
    X (pulseWidth, Float) \
    X (pulseWidth2, Float) \
    X (octave, Int) \
    X (octave2, Int) \
    X (coarse1, Int) \
    X (coarse, Int) \
    X (detune1, Float) \
    X (detune, Float) \
    X (level1, Float) \
    X (level2, Float) \
    X (sub, Float) \
    X (subOct, Int) \
    X (subWave, Choice) \
    X (subOn, Switch) \
    X (subPhaseReset, Switch) \
    X (noise, Float) \
    X (unisonVoices, Int) \
    X (unisonDetune, Float) \
    X (cutoff, Float) \
    X (resonance, Float) \
    X (filterEnvAmt, Float) \
    X (filterBassComp, Float) \
    X (filterLP, Switch) \
    X (filterSlope, Int) \
    X (glide, Float) \
    X (lfoRate, Float) \
    X (lfoDepth, Float) \
    X (lfoShape, Int) \
    X (lfoDest, Int) \
    X (modwheelDest, Int) \
    X (modwheelAmt, Float) \
    X (drive, Float) \
    X (satMix, Float) \
    X (satMode, Choice) \
    X (delayOn, Switch) \
    X (chorusOn, Switch) \
    X (distOn, Switch) \
    X (reverbOn, Switch) \
    X (compOn, Switch) \
    X (compThr, Float) \
    X (compRatio, Float) \
    X (compAtk, Float) \
    X (compRel, Float) \
    X (compMakeup, Float) \
    X (reverb, Float) \
    X (reverbSize, Float) \
    X (reverbDamp, Float) \
    X (delayTime, Float) \
    X (delayFb, Float) \
    X (delayMix, Float) \
    X (delayPingPong, Switch) \
    X (chorusRate, Float) \
    X (chorusDepth, Float) \
    X (chorusFb, Float) \
    X (chorusMix, Float) \
    X (distDrive, Float) \
    X (distTone, Float) \
    X (distMix, Float) \
    X (eqLow, Float) \
    X (eqMid, Float) \
    X (eqHigh, Float) \
    X (eqMidFreq, Float) \
    X (eqFreq0, Float) \
    X (eqGain0, Float) \
    X (eqQ0, Float) \
    X (eqMode0, Int) \
    X (eqOn0, Switch) \
    X (eqFreq1, Float) \
    X (eqGain1, Float) \
    X (eqQ1, Float) \
    X (eqMode1, Int) \
    X (eqOn1, Switch) \
    X (eqFreq2, Float) \
    X (eqGain2, Float) \
    X (eqQ2, Float) \
    X (eqMode2, Int) \
    X (eqOn2, Switch) \
    X (eqFreq3, Float) \
    X (eqGain3, Float) \
    X (eqQ3, Float) \
    X (eqMode3, Int) \
    X (eqOn3, Switch) \
    X (eqFreq4, Float) \
    X (eqGain4, Float) \
    X (eqQ4, Float) \
    X (eqMode4, Int) \
    X (eqOn4, Switch) \
    X (eqFreq5, Float) \
    X (eqGain5, Float) \
    X (eqQ5, Float) \
    X (eqMode5, Int) \
    X (eqOn5, Switch) \
    X (eqFreq6, Float) \
    X (eqGain6, Float) \
    X (eqQ6, Float) \
    X (eqMode6, Int) \
    X (eqOn6, Switch) \
    X (eqFreq7, Float) \
    X (eqGain7, Float) \
    X (eqQ7, Float) \
    X (eqMode7, Int) \
    X (eqOn7, Switch) \
    X (output, Float) \
    X (pan, Float) \
    X (attack, Float) \
    X (decay, Float) \
    X (sustain, Float) \
    X (release, Float) \
    X (fAttack, Float) \
    X (fDecay, Float) \
    X (fSustain, Float) \
    X (fRelease, Float) \
    X (ampAtkCrv, Float) \
    X (ampDecCrv, Float) \
    X (ampRelCrv, Float) \
    X (filtAtkCrv, Float) \
    X (filtDecCrv, Float) \
    X (filtRelCrv, Float) \
    X (velAmt, Float) \
    X (arpOn, Switch) \
    X (arpPattern, Int) \
    X (arpRate, Int) \
    X (arpOctaves, Int) \
    X (arpGate, Float) \
    X (arpSwing, Float) \
    X (arpLatch, Switch) \
    X (clipOn, Switch) \
    X (filterBody, Float) \
    X (haloAmount, Float) \
    X (haloBloom, Float) \
    X (haloRes, Float) \
    X (haloTone, Float) \
    X (haloWidth, Float) \
    X (haloOn, Switch) \
    X (reverbLowCut, Float) \
    X (reverbHighCut, Float) \
    X (reverbPreDelay, Float) \
    X (reverbBassMono, Float) \
    X (delayLowCut, Float) \
    X (delayHighCut, Float) \
    X (delaySync, Switch) \
    X (delayDiv, Int) \
    X (delayBassMono, Float) \
    X (chorusBassMono, Float) \
    X (distOut, Float) \
    X (compMix, Float) \
    X (haloModLfo, Switch) \
    X (haloModFilter, Switch) \
    X (haloModEnv, Switch) \
    X (haloPitch, Int) \
    X (lfoSync, Switch) \
    X (lfoDiv, Int)

namespace nolvparams
{
enum class ParamClass { Float, Int, Switch, Choice };

enum class ParamId : int
{
#define NOLV_PARAM_ENUM(id, cls) id,
    NOLV_PARAMETERS (NOLV_PARAM_ENUM)
#undef NOLV_PARAM_ENUM
};

struct ParamInfo
{
    const char* id;
    ParamClass paramClass;
};

inline constexpr ParamInfo kParamInfo[] = {
#define NOLV_PARAM_INFO(id, cls) { #id, ParamClass::cls },
    NOLV_PARAMETERS (NOLV_PARAM_INFO)
#undef NOLV_PARAM_INFO
};

inline constexpr int kNumParameters = (int) (sizeof (kParamInfo) / sizeof (kParamInfo[0]));
static_assert (kNumParameters == 155);

constexpr int indexOf (ParamId p) noexcept { return (int) p; }
constexpr const char* idOf (ParamId p) noexcept { return kParamInfo[(size_t) p].id; }
constexpr ParamClass classOf (ParamId p) noexcept { return kParamInfo[(size_t) p].paramClass; }

// The five parameters of EQ band b (0..7) follow each other in the order frequency, gain, Q,
// mode, on; band b's come five places after band b - 1's.
inline constexpr int kEqBandStride = 5;
constexpr ParamId eqBandParam (ParamId ofBand0, int band) noexcept
{
    return (ParamId) ((int) ofBand0 + kEqBandStride * band);
}
static_assert (eqBandParam (ParamId::eqFreq0, 7) == ParamId::eqFreq7);
static_assert (eqBandParam (ParamId::eqOn0, 7) == ParamId::eqOn7);
static_assert (eqBandParam (ParamId::eqMode0, 3) == ParamId::eqMode3);
} // namespace nolvparams
