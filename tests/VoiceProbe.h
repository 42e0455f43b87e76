#pragma once
// The tests' one way into the voice's state (the voice keeps it private): a reference to each
// part the tests read or set up that the voice's face (gateOpen, sustainPedalDown,
// modWheelValue, setModWheel) does not show, by the voice's own names.
#include "processor/engine/Voice.h"

// The LFO's inside, by its own names: the shapes and their crossfade, the phase, the smoothed
// output, the held value, the tempo sync and the sines worked out ahead.
struct VoiceLfoProbe
{
    VoiceLfo& l;

    auto& shapeNow() const { return l.shapeNow; }
    auto& shapeBefore() const { return l.shapeBefore; }
    auto& shapeFade() const { return l.shapeFade; }
    auto& shapeFadeStep() const { return l.shapeFadeStep; }
    auto& smoothed() const { return l.smoothed; }
    auto& smoothCoef() const { return l.smoothCoef; }
    auto& phase() const { return l.phase; }
    auto& heldValue() const { return l.heldValue; }
    auto& synced() const { return l.synced; }
    auto& periodQuarters() const { return l.periodQuarters; }
    auto& sines() const { return l.sines; }
    auto& sinesReady() const { return l.sinesReady; }
};

struct VoiceProbe
{
    Voice& v;

    // Notes, glide, bend, velocity and the clip player's forms.
    auto& heldNotes() { return v.heldNotes; }
    auto& sustainReleasePending() { return v.sustainReleasePending; }
    auto& voiceNote() { return v.voiceNote; }
    auto& glideTarget() { return v.glideTarget; }
    auto& glideStart() { return v.glideStart; }
    auto& glidePos() { return v.glidePos; }
    auto& glideLength() { return v.glideLength; }
    auto& noteVelocity() { return v.noteVelocity; }
    auto& velocityGain() { return v.velocityGain; }
    auto& bendSemitones() { return v.bendSemitones; }
    auto& bendRatio() { return v.bendRatio; }
    auto& accentActive() { return v.accentActive; }
    auto& accentTarget() { return v.accentTarget; }

    // Oscillators, copies, sub and noise.
    auto& unison() { return v.unison; }
    auto& unisonGain() { return v.unisonGain; }
    auto& unisonSpread() { return v.unisonSpread; }
    auto& unisonDrift() { return v.unisonDrift; }
    auto& unisonWidth() { return v.unisonWidth; }
    auto& unisonRenderCount() { return v.unisonRenderCount; }
    auto& pwNow() { return v.pwNow; }
    auto& subFade() { return v.subFade; }
    auto& subPhase() { return v.subPhase; }
    auto& subHeldInc() { return v.subHeldInc; }
    auto& subLevelNow() { return v.subLevelNow; }
    auto& randomSeed() { return v.randomSeed; }

    // Envelopes, LFO and the per-sample path's hand-overs.
    auto& ampEnv() { return v.ampEnv; }
    auto& filterEnv() { return v.filterEnv; }
    auto& filterEnvVelScale() { return v.filterEnvVelScale; }
    auto& filterEnvLevels() { return v.filterEnvLevels; }
    auto& filterEnvRun() { return v.filterEnvRun; }
    VoiceLfoProbe lfo() { return { v.lfo }; }
    auto& lfoAmpMult() { return v.lfoAmpMult; }
    auto& lfoPanOffset() { return v.lfoPanOffset; }
    auto& vibratoPhase() { return v.vibratoPhase; }
    auto& now() { return v.now; }
    auto& nowResting() { return v.nowResting; }
    auto& copiesResting() { return v.copiesResting; }
    auto& oscillatorInputs() { return v.oscillatorInputs; }
    auto& voiceSampleIndex() { return v.voiceSampleIndex; }
};
