// The voice per block: preparation, parameter intake, display values (the control path's own:
// VoiceControl.cpp; the unison copies': VoiceUnison.cpp).
// Render thread; nothing here allocates.
#include "processor/engine/Voice.h"
#include "processor/engine/SmootherSteps.h"
#include "processor/EngineShared.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace nolvengine
{
using namespace nolvdsp;
using P = nolvparams::ParamId;

//==============================================================================
Voice::Voice (const nolvprocessor::ParamCache& paramCache) : control (paramCache), params (paramCache)
{
}

void Voice::prepare (double sr, float presetTrim)
{
    sampleRate = sr;
    control.prepare (sr);
    unison.prepare (sr);

    resetSmoother (panSmooth, sr, 0.020, params[P::pan]);
    resetSmoother (outputSmooth, sr, 0.020, params[P::output]);
    resetSmoother (trimSmooth, sr, 0.020, presetTrim);

    resetSmoother (ampAtkCrvSmooth, sr, 0.020, params[P::ampAtkCrv]);
    resetSmoother (ampDecCrvSmooth, sr, 0.020, params[P::ampDecCrv]);
    resetSmoother (ampRelCrvSmooth, sr, 0.020, params[P::ampRelCrv]);

    resetSmoother (sustainSmooth, sr, 0.020, params[P::sustain]);

    kept = {};

    ampEnv.clear();
    voiceBlockLength = 0;

    // The note state starts over too.
    voiceGate = false;
    voiceNote = -1;
    sustainDown = false;
    sustainReleasePending = false;
    keepAmpLevel = false;
    heldNotes.reset();
}

void Voice::snapSmoothers()
{
    for (auto* s : { &ampAtkCrvSmooth, &ampDecCrvSmooth, &ampRelCrvSmooth, &sustainSmooth,
                     &panSmooth, &outputSmooth, &trimSmooth })
        snap (*s);
    control.snapSmoothers();
    unison.snapDrift();
}

//==============================================================================
// Per block.

// With the record the last block's (recordAsBefore), the two takes below give what the last
// block's gave: every value they set follows the record and the rate alone (a new rate comes with
// a new preparation, which reads the record), is set nowhere else, and a smoother given the target
// it holds is left as it is. Only the wave fades move on from block to block (a change waiting
// behind a running fade starts when it ends), so they are stepped still.
void Voice::takePitchAndLfoSettings (const nolvprocessor::BlockParams& p, bool recordAsBefore)
{
    unison.takeWaves (p);
    if (recordAsBefore)
        return;
    unison.takeCount (p);
    control.takePitchAndLfoSettings (p);

    // Envelope times are read once per block and not smoothed.
    auto rate = [this] (float seconds) { return 1.0 / juce::jmax (1.0, (double) seconds * sampleRate); };
    ampAttackRate = kept.ampAttack.get (p[P::attack], rate);
    ampDecayRate = kept.ampDecay.get (p[P::decay], rate);
    ampReleaseRate = kept.ampRelease.get (p[P::release], rate);
}

void Voice::takeLevelAndEnvelopeSettings (const nolvprocessor::BlockParams& p, bool recordAsBefore)
{
    control.takeSubWave (p);
    if (recordAsBefore)
        return;
    control.takeLevelAndEnvelopeSettings (p);
    subPhaseResetOn = p[P::subPhaseReset] > 0.5f;

    ampAtkCrvSmooth.setTargetValue (p[P::ampAtkCrv]);
    ampDecCrvSmooth.setTargetValue (p[P::ampDecCrv]);
    ampRelCrvSmooth.setTargetValue (p[P::ampRelCrv]);
    sustainSmooth.setTargetValue (p[P::sustain]);
}

void Voice::takeOutputSettings (const nolvprocessor::BlockParams& p, float presetTrim)
{
    panSmooth.setTargetValue (p[P::pan]);
    outputSmooth.setTargetValue (p[P::output]);
    trimSmooth.setTargetValue (presetTrim);
}

void Voice::beginBlock (bool recordAsBefore)
{
    control.beginBlock (recordAsBefore);

    std::initializer_list<const juce::SmoothedValue<float>*> output {
        &sustainSmooth, &ampAtkCrvSmooth, &ampDecCrvSmooth, &ampRelCrvSmooth, &outputSmooth, &trimSmooth, &panSmooth
    };
    outResting = std::none_of (output.begin(), output.end(), [] (const auto* s) { return s->isSmoothing(); });
    if (outResting)
    {
        takeOutputSmoothed();   // the amplitude stage's (the pan steps on its own)
        outNow.pan = panSmooth.getTargetValue();
    }

    unison.beginBlock();
}

bool Voice::settled() const noexcept
{
    // The copies' gains and spreads rest; their drift runs free.
    return heldNotes.empty() && ! voiceGate && ampEnv.currentStage() == nolvdsp::envIdle && control.settled() && outResting
        && unison.gainsAndSpreadsRest();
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

void Voice::publish (nolvprocessor::EngineShared& shared)
{
    const float shownLevel = velocityGain > 1.0e-6f ? juce::jlimit (0.0f, 1.0f, ampEnv.currentLevel() / velocityGain) : 0.0f;
    shared.ampEnvLevelShown.store (shownLevel, std::memory_order_relaxed);
    shared.ampEnvStageShown.store (ampEnv.currentStage(), std::memory_order_relaxed);
    const auto& filterEnv = control.filterEnvelope();
    shared.filterEnvLevelShown.store (juce::jlimit (0.0f, 1.0f, filterEnv.currentLevel()), std::memory_order_relaxed);
    shared.filterEnvStageShown.store (filterEnv.currentStage(), std::memory_order_relaxed);
    control.markLfoFollowing();
}
} // namespace nolvengine
