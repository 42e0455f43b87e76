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
    auto& glideTarget() { return v.control.glideTarget; }
    auto& glideStart() { return v.control.glideStart; }
    auto& glidePos() { return v.control.glidePos; }
    auto& glideLength() { return v.control.glideLength; }
    auto& noteVelocity() { return v.control.noteVelocity; }
    auto& velocityGain() { return v.velocityGain; }
    auto& bendSemitones() { return v.control.bendSemitones; }
    auto& bendRatio() { return v.control.bendRatio; }
    auto& accentActive() { return v.control.accentActive; }
    auto& accentTarget() { return v.control.accentTarget; }

    // Oscillators, copies, sub and noise.
    auto& unison() { return v.unison.bank; }
    auto& unisonGain() { return v.unison.unisonGain; }
    auto& unisonSpread() { return v.unison.unisonSpread; }
    auto& unisonDrift() { return v.unison.unisonDrift; }
    auto& unisonWidth() { return v.control.unisonWidth; }
    auto& unisonRenderCount() { return v.unison.unisonRenderCount; }
    auto& pwNow() { return v.control.pwNow; }
    auto& subFade() { return v.control.subFade; }
    auto& subPhase() { return v.control.subPhase; }
    auto& subHeldInc() { return v.control.subHeldInc; }
    auto& subLevelNow() { return v.control.subLevelNow; }
    auto& randomSeed() { return v.control.randomSeed; }

    // Envelopes, LFO and the per-sample path's hand-overs.
    auto& ampEnv() { return v.ampEnv; }
    auto& filterEnv() { return v.control.filterEnv; }
    auto& filterEnvVelScale() { return v.control.filterEnvVelScale; }
    auto& filterEnvLevels() { return v.control.filterEnvLevels; }
    auto& filterEnvRun() { return v.control.filterEnvRun; }
    VoiceLfoProbe lfo() { return { v.control.lfo }; }
    auto& lfoAmpMult() { return v.control.lfoAmpMult; }
    auto& lfoPanOffset() { return v.control.lfoPanOffset; }
    auto& vibratoPhase() { return v.control.vibratoPhase; }
    auto& now() { return v.control.now; }
    auto& nowResting() { return v.control.nowResting; }
    auto& copiesResting() { return v.unison.copiesResting; }
    auto& oscillatorInputs() { return v.control.oscillatorInputs; }
    auto& voiceSampleIndex() { return v.control.voiceSampleIndex; }
};
