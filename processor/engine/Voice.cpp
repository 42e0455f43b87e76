// The voice per block: preparation, parameter intake, display values (the unison copies'
// targets and drift: VoiceUnison.cpp).
// Render thread; nothing here allocates.
#include "processor/engine/Voice.h"
#include "processor/EngineShared.h"
#include "params/TempoDivisions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace nolvdsp;
using P = nolvparams::ParamId;

namespace
{
inline double fracD (double x) noexcept { return x - std::floor (x); }

inline void resetSmoother (juce::SmoothedValue<float>& s, double sr, double seconds, float value)
{
    s.reset (sr, seconds);
    s.setCurrentAndTargetValue (value);
}

inline void resetSmoother (nolvdsp::LinearSmoother& s, double sr, double seconds, float value)
{
    s.reset (sr, seconds);
    s.setCurrentAndTargetValue (value);
}

template <typename Smoother>
inline void snap (Smoother& s) noexcept
{
    s.setCurrentAndTargetValue (s.getTargetValue());
}

} // namespace

//==============================================================================
Voice::Voice (const ParamCache& paramCache) : params (paramCache)
{
    for (size_t v = 0; v < (size_t) nolvdsp::UnisonBank::kCopies; ++v)
    {
        unison.phase[0][v] = fracD (0.07 + 0.137 * (double) v);
        unison.phase[1][v] = fracD (0.41 + 0.231 * (double) v);
        unison.held[0][v] = unison.held[1][v] = 0.0;
    }
}

void Voice::prepare (double sr, float presetTrim)
{
    sampleRate = sr;
    subPhase = 0.0;
    subHeldInc = 0.0;
    vibratoPhase = 0.0;

    resetSmoother (lfoDepthSmooth, sr, 0.020, params[P::lfoDepth]);
    resetSmoother (lfoRateSmooth, sr, 0.020, params[P::lfoRate]);
    resetSmoother (modwheelAmtSmooth, sr, 0.020, params[P::modwheelAmt]);
    resetSmoother (panSmooth, sr, 0.020, params[P::pan]);
    resetSmoother (outputSmooth, sr, 0.020, params[P::output]);
    resetSmoother (trimSmooth, sr, 0.020, presetTrim);

    resetSmoother (ampAtkCrvSmooth, sr, 0.020, params[P::ampAtkCrv]);
    resetSmoother (ampDecCrvSmooth, sr, 0.020, params[P::ampDecCrv]);
    resetSmoother (ampRelCrvSmooth, sr, 0.020, params[P::ampRelCrv]);
    resetSmoother (filtAtkCrvSmooth, sr, 0.020, params[P::filtAtkCrv]);
    resetSmoother (filtDecCrvSmooth, sr, 0.020, params[P::filtDecCrv]);
    resetSmoother (filtRelCrvSmooth, sr, 0.020, params[P::filtRelCrv]);

    for (size_t k = 0; k < 8; ++k)
    {
        unisonGain[k].reset (sr, 0.015);
        unisonSpread[k].reset (sr, 0.015);
    }

    resetSmoother (sustainSmooth, sr, 0.020, params[P::sustain]);
    resetSmoother (fSustainSmooth, sr, 0.020, params[P::fSustain]);

    lfo.prepare (sr, (int) params[P::lfoShape]);

    const int lfoDest = (int) params[P::lfoDest];
    for (int d = 0; d < 4; ++d)
        resetSmoother (lfoDestWeight[(size_t) d], sr, 0.015, d == lfoDest ? 1.0f : 0.0f);

    resetSmoother (level1Smooth, sr, 0.020, params[P::level1]);
    resetSmoother (level2Smooth, sr, 0.020, params[P::level2]);
    resetSmoother (noiseSmooth, sr, 0.020, params[P::noise]);
    resetSmoother (subSmooth, sr, 0.020, params[P::sub]);
    resetSmoother (unisonWidth, sr, 0.020, 0.04f * params[P::unisonDetune]);

    resetSmoother (filterEnvAmtSmooth, sr, 0.020, params[P::filterEnvAmt]);
    resetSmoother (detune1Smooth, sr, 0.020, 1.0f + 0.02f * params[P::detune1]);
    resetSmoother (detune2Smooth, sr, 0.020, 1.0f + 0.02f * params[P::detune]);

    const int wheelDest = (int) params[P::modwheelDest];
    for (int d = 0; d < 4; ++d)
        resetSmoother (modWheelDestWeight[(size_t) d], sr, 0.020, d + 1 == wheelDest ? 1.0f : 0.0f);

    for (auto& s : unisonDrift)
        resetSmoother (s, sr, 0.050, 1.0f);
    driftDeferred = 0;
    driftStepLength = -1;
    copiesTargetedFor = -1;
    resetSmoother (subOnSmooth, sr, 0.020, params[P::subOn] > 0.5f ? 0.72f : 0.0f);

    for (size_t k = 0; k < 8; ++k)
    {
        driftPhaseA[k] = 0.7891 * (double) k;
        driftPhaseB[k] = 0.1234 * (double) k;
    }

    pwNow[0] = pwNow[1] = -1.0f;
    randomSeed = 12345;
    voiceCache = {};
    blockCache = {};
    perSample = {};
    perSample.vibratoStep = 6.0 / sr;
    perSample.slewStep = (float) (1.0 / (0.005 * sr));
    perSample.inverseRate = (float) (1.0 / sr);

    ampEnv.clear();
    filterEnv.clear();
    filterEnvVelScale = 1.0f;
    accentAmount = 0.0f;
    lfoAmpMult = 1.0f;
    lfoPanOffset = 0.0f;
    voiceBlockLength = voiceSampleIndex = 0;

    // The note state starts over too.
    voiceGate = false;
    voiceNote = -1;
    bendSemitones = 0.0f;
    bendRatio = 1.0f;
    modWheel = 0.0f;
    sustainDown = false;
    sustainReleasePending = false;
    accentActive = false;
    accentTarget = 0.0f;
    keepAmpLevel = false;
    heldNotes.reset();
}

void Voice::snapSmoothers()
{
    for (auto* s : { &lfoDepthSmooth, &lfoRateSmooth, &modwheelAmtSmooth, &subOnSmooth,
                     &ampAtkCrvSmooth, &ampDecCrvSmooth, &ampRelCrvSmooth, &sustainSmooth,
                     &filtAtkCrvSmooth, &filtDecCrvSmooth, &filtRelCrvSmooth, &fSustainSmooth,
                     &detune1Smooth, &detune2Smooth, &filterEnvAmtSmooth, &level1Smooth, &level2Smooth,
                     &noiseSmooth, &subSmooth, &unisonWidth, &panSmooth, &outputSmooth, &trimSmooth })
        snap (*s);

    for (auto& s : lfoDestWeight)
        snap (s);
    for (auto& s : modWheelDestWeight)
        snap (s);
    // Only in the first block after prepare, whose drift step (prepare cleared every deferral)
    // set any deferred copy's target in this very block: the targets snapped to are up to date,
    // and a snapped copy starts comparing its targets again.
    for (auto& s : unisonDrift)
        snap (s);
    driftDeferred = 0;
}

//==============================================================================
// Per block.

// With the record the last block's (recordAsBefore), the two takes below give what the last
// block's gave: every value they set follows the record and the rate alone (a new rate comes with
// a new preparation, which reads the record), is set nowhere else, and a smoother given the target
// it holds is left as it is. Only the wave fades move on from block to block (a change waiting
// behind a running fade starts when it ends), so they are stepped still.
void Voice::takePitchAndLfoSettings (const BlockParams& p, bool recordAsBefore)
{
    osc1Fade.blockUpdate ((int) p[P::osc1Wave], sampleRate);
    osc2Fade.blockUpdate ((int) p[P::osc2Wave], sampleRate);
    if (recordAsBefore)
        return;
    pwTarget[0] = p[P::pulseWidth];
    pwTarget[1] = p[P::pulseWidth2];

    auto& c = blockCache;
    auto exp2 = [] (float x) { return std::exp2 (x); };
    osc1PitchFactor = c.octave1.get ((float) (int) p[P::octave], exp2) * c.coarse1.get ((float) (int) p[P::coarse1] / 12.0f, exp2);
    osc2PitchFactor = c.octave2.get ((float) (int) p[P::octave2], exp2) * c.coarse2.get ((float) (int) p[P::coarse] / 12.0f, exp2);

    unisonCount = juce::jlimit (1, 8, (int) p[P::unisonVoices]);

    lfoDepthSmooth.setTargetValue (p[P::lfoDepth]);
    lfoRateSmooth.setTargetValue (p[P::lfoRate]);
    modwheelAmtSmooth.setTargetValue (p[P::modwheelAmt]);

    lfo.setShape ((int) p[P::lfoShape], sampleRate);

    const int dest = (int) p[P::lfoDest];
    for (int d = 0; d < 4; ++d)
        lfoDestWeight[(size_t) d].setTargetValue (d == dest ? 1.0f : 0.0f);

    // Envelope times are read once per block and not smoothed.
    auto rate = [this] (float seconds) { return 1.0 / juce::jmax (1.0, (double) seconds * sampleRate); };
    ampAttackRate = c.ampAttack.get (p[P::attack], rate);
    ampDecayRate = c.ampDecay.get (p[P::decay], rate);
    ampReleaseRate = c.ampRelease.get (p[P::release], rate);
}

void Voice::lfoTempoSync (const BlockParams& p, const BlockTransport& t)
{
    voiceBlockLength = t.numSamples;
    voiceSampleIndex = 0;

    // The division is looked up only when synced: a free LFO's blocks pay nothing for it.
    const bool sync = p.on (P::lfoSync);
    const auto* div = sync ? &nolvparams::lfoDivision ((int) p[P::lfoDiv]) : nullptr;
    const double r = lfo.takeTempo (sync, div != nullptr ? div->bars : 0.0, div != nullptr ? div->beats : 0.0,
                                    p[P::lfoRate], t, sampleRate);

    auto& c = blockCache;
    if (! (r == c.lfoSmoothRate))
    {
        c.lfoSmoothRate = r;
        c.lfoSmoothCoef = (float) (1.0 - std::exp (-1.0 / juce::jmax (1.0, juce::jmin (0.03 / juce::jmax (r, 0.01), 0.0015) * sampleRate)));
    }
    lfo.setSmoothing (c.lfoSmoothCoef);

    // Block copies for the note starts of this block.
    glideTime = p[P::glide];
    velAmount = p[P::velAmt];
}

void Voice::takeLevelAndEnvelopeSettings (const BlockParams& p, bool recordAsBefore)
{
    subFade.blockUpdate ((int) p[P::subWave], sampleRate);
    if (recordAsBefore)
        return;
    subPhaseResetOn = p[P::subPhaseReset] > 0.5f;
    auto& c = blockCache;
    subOctFactor = c.subOctave.get ((float) (int) p[P::subOct], [] (float x) { return std::exp2 (x); });
    subOnSmooth.setTargetValue (p[P::subOn] > 0.5f ? 0.72f : 0.0f);

    ampAtkCrvSmooth.setTargetValue (p[P::ampAtkCrv]);
    ampDecCrvSmooth.setTargetValue (p[P::ampDecCrv]);
    ampRelCrvSmooth.setTargetValue (p[P::ampRelCrv]);
    sustainSmooth.setTargetValue (p[P::sustain]);
    filtAtkCrvSmooth.setTargetValue (p[P::filtAtkCrv]);
    filtDecCrvSmooth.setTargetValue (p[P::filtDecCrv]);
    filtRelCrvSmooth.setTargetValue (p[P::filtRelCrv]);
    fSustainSmooth.setTargetValue (p[P::fSustain]);

    auto rate = [this] (float seconds) { return 1.0 / juce::jmax (1.0, (double) seconds * sampleRate); };
    filtAttackRate = c.filtAttack.get (p[P::fAttack], rate);
    filtDecayRate = c.filtDecay.get (p[P::fDecay], rate);
    filtReleaseRate = c.filtRelease.get (p[P::fRelease], rate);
    accentDecayRate = 2.0 * filtDecayRate;

    detune1Smooth.setTargetValue (1.0f + 0.02f * p[P::detune1]);
    detune2Smooth.setTargetValue (1.0f + 0.02f * p[P::detune]);
    filterEnvAmtSmooth.setTargetValue (p[P::filterEnvAmt]);
    level1Smooth.setTargetValue (p[P::level1]);
    level2Smooth.setTargetValue (p[P::level2]);
    noiseSmooth.setTargetValue (p[P::noise]);
    subSmooth.setTargetValue (p[P::sub]);
    unisonWidth.setTargetValue (0.04f * p[P::unisonDetune]);

    const int wheelDest = (int) p[P::modwheelDest];
    for (int d = 0; d < 4; ++d)
        modWheelDestWeight[(size_t) d].setTargetValue (d + 1 == wheelDest ? 1.0f : 0.0f);
}

void Voice::takeOutputSettings (const BlockParams& p, float presetTrim)
{
    panSmooth.setTargetValue (p[P::pan]);
    outputSmooth.setTargetValue (p[P::output]);
    trimSmooth.setTargetValue (presetTrim);
}

void Voice::beginBlock (bool recordAsBefore)
{
    // Every smoother `now` reads takes its target from the block record alone, and a target set
    // again to the value it holds is left as it is: with the record the last block's and those
    // smoothers resting at its start, they rest on the same targets still, and `now` (written
    // only while they move) holds this block's values already.
    if (! (recordAsBefore && nowResting))
    {
        std::initializer_list<const juce::SmoothedValue<float>*> all {
            &lfoRateSmooth, &modwheelAmtSmooth, &lfoDepthSmooth, &subSmooth, &filterEnvAmtSmooth,
            &modWheelDestWeight[0], &modWheelDestWeight[1], &modWheelDestWeight[2], &modWheelDestWeight[3],
            &lfoDestWeight[0], &lfoDestWeight[1], &lfoDestWeight[2], &lfoDestWeight[3],
            &fSustainSmooth, &filtAtkCrvSmooth, &filtDecCrvSmooth, &filtRelCrvSmooth,
            &level1Smooth, &level2Smooth, &unisonWidth, &noiseSmooth, &subOnSmooth, &detune1Smooth, &detune2Smooth
        };
        nowResting = std::none_of (all.begin(), all.end(), [] (const auto* s) { return s->isSmoothing(); });
        if (nowResting)
            takeSmoothed();   // the targets, for the whole block
    }

    std::initializer_list<const juce::SmoothedValue<float>*> output {
        &sustainSmooth, &ampAtkCrvSmooth, &ampDecCrvSmooth, &ampRelCrvSmooth, &outputSmooth, &trimSmooth, &panSmooth
    };
    outResting = std::none_of (output.begin(), output.end(), [] (const auto* s) { return s->isSmoothing(); });
    if (outResting)
    {
        takeOutputSmoothed();   // the amplitude stage's (the pan steps on its own)
        outNow.pan = panSmooth.getTargetValue();
    }

    copiesResting = true;
    for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
        if (unisonGain[k].isSmoothing() || unisonSpread[k].isSmoothing() || unisonDrift[k].isSmoothing())
            copiesResting = false;
    if (copiesResting)
        takeCopies();
}

bool Voice::settled() const noexcept
{
    if (! (heldNotes.empty() && ! voiceGate && ampEnv.currentStage() == nolvdsp::envIdle
           && filterEnv.currentStage() == nolvdsp::envIdle && nowResting && outResting
           && ! (glideLength > 0.0 && glidePos < glideLength)))
        return false;
    // The copies' gains and spreads rest; their drift runs free.
    for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
        if (unisonGain[k].isSmoothing() || unisonSpread[k].isSmoothing())
            return false;
    return true;
}

void Voice::takeSmoothed()
{
    auto& n = now;
    n.lfoRate = lfoRateSmooth.getNextValue();
    n.modwheelAmt = modwheelAmtSmooth.getNextValue();
    for (size_t d = 0; d < 4; ++d)
    {
        n.wheelDest[d] = modWheelDestWeight[d].getNextValue();
        n.lfoDest[d] = lfoDestWeight[d].getNextValue();
    }
    n.lfoDepth = lfoDepthSmooth.getNextValue();
    n.sub = subSmooth.getNextValue();
    n.fSustain = fSustainSmooth.getNextValue();
    n.filtAtk = filtAtkCrvSmooth.getNextValue();
    n.filtDec = filtDecCrvSmooth.getNextValue();
    n.filtRel = filtRelCrvSmooth.getNextValue();
    n.filterEnvAmt = filterEnvAmtSmooth.getNextValue();
    n.level1 = level1Smooth.getNextValue();
    n.level2 = level2Smooth.getNextValue();
    n.detune1 = detune1Smooth.getNextValue();
    n.detune2 = detune2Smooth.getNextValue();
    n.width = unisonWidth.getNextValue();
    n.subOn = subOnSmooth.getNextValue();
    n.noise = noiseSmooth.getNextValue();
}

void Voice::takeOutputSmoothed()
{
    auto& n = outNow;
    n.sustain = sustainSmooth.getNextValue();
    n.ampAtk = ampAtkCrvSmooth.getNextValue();
    n.ampDec = ampDecCrvSmooth.getNextValue();
    n.ampRel = ampRelCrvSmooth.getNextValue();
    n.output = outputSmooth.getNextValue();
    n.trim = trimSmooth.getNextValue();
}

void Voice::takeCopies()
{
    // Copies above the ones rendered do not move (as when each copy's smoothers were stepped only
    // while it renders).
    for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
    {
        copyGain[k] = unisonGain[k].getNextValue();
        copySpread[k] = unisonSpread[k].getNextValue();
        copyDrift[k] = unisonDrift[k].getNextValue();
    }
}

void Voice::publish (EngineShared& shared)
{
    const float shownLevel = velocityGain > 1.0e-6f ? juce::jlimit (0.0f, 1.0f, ampEnv.currentLevel() / velocityGain) : 0.0f;
    shared.ampEnvLevelShown.store (shownLevel, std::memory_order_relaxed);
    shared.ampEnvStageShown.store (ampEnv.currentStage(), std::memory_order_relaxed);
    shared.filterEnvLevelShown.store (juce::jlimit (0.0f, 1.0f, filterEnv.currentLevel()), std::memory_order_relaxed);
    shared.filterEnvStageShown.store (filterEnv.currentStage(), std::memory_order_relaxed);
    lfo.markFollowing();
}

