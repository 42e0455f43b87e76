#pragma once
// The tests' one way into the voice's state (the voice keeps it private), by the voice's own
// names: VoiceProbe reads what the voice's face (gateOpen, sustainPedalDown, modWheelValue,
// setModWheel) does not show; its SetUp writes, for the control-segment twin test alone.
#include "processor/engine/Voice.h"

// The LFO's inside, by its own names: the shapes and their crossfade, the phase, the smoothed
// output, the held value, the tempo sync and the sines worked out ahead.
struct VoiceLfoProbe
{
    const VoiceLfo& l;

    const auto& shapeNow() const { return l.shapeNow; }
    const auto& shapeBefore() const { return l.shapeBefore; }
    const auto& shapeFade() const { return l.shapeFade; }
    const auto& shapeFadeStep() const { return l.shapeFadeStep; }
    const auto& smoothed() const { return l.smoothed; }
    const auto& smoothCoef() const { return l.smoothCoef; }
    const auto& phase() const { return l.phase; }
    const auto& heldValue() const { return l.heldValue; }
    const auto& synced() const { return l.synced; }
    const auto& periodQuarters() const { return l.periodQuarters; }
    const auto& sines() const { return l.sines; }
    const auto& sinesReady() const { return l.sinesReady; }

    // Writes, for the twin test below (VoiceProbe::SetUp).
    struct SetUp
    {
        VoiceLfo& l;

        auto& shapeNow() { return l.shapeNow; }
        auto& shapeBefore() { return l.shapeBefore; }
        auto& shapeFade() { return l.shapeFade; }
        auto& shapeFadeStep() { return l.shapeFadeStep; }
        auto& phase() { return l.phase; }
        auto& synced() { return l.synced; }
        auto& sines() { return l.sines; }
        auto& sinesReady() { return l.sinesReady; }
    };
};

struct VoiceProbe
{
    const Voice& v;

    // Notes, glide, bend, velocity and the clip player's forms.
    const auto& heldNotes() const { return v.heldNotes; }
    const auto& sustainReleasePending() const { return v.sustainReleasePending; }
    const auto& voiceNote() const { return v.voiceNote; }
    const auto& glideTarget() const { return v.glideTarget; }
    const auto& glideStart() const { return v.glideStart; }
    const auto& glidePos() const { return v.glidePos; }
    const auto& glideLength() const { return v.glideLength; }
    const auto& noteVelocity() const { return v.noteVelocity; }
    const auto& velocityGain() const { return v.velocityGain; }
    const auto& bendSemitones() const { return v.bendSemitones; }
    const auto& bendRatio() const { return v.bendRatio; }
    const auto& accentActive() const { return v.accentActive; }
    const auto& accentTarget() const { return v.accentTarget; }

    // Oscillators, copies, sub and noise.
    const auto& unison() const { return v.unison; }
    const auto& unisonGain() const { return v.unisonGain; }
    const auto& unisonSpread() const { return v.unisonSpread; }
    const auto& unisonDrift() const { return v.unisonDrift; }
    const auto& unisonWidth() const { return v.unisonWidth; }
    const auto& unisonRenderCount() const { return v.unisonRenderCount; }
    const auto& pwNow() const { return v.pwNow; }
    const auto& subFade() const { return v.subFade; }
    const auto& subPhase() const { return v.subPhase; }
    const auto& subHeldInc() const { return v.subHeldInc; }
    const auto& subLevelNow() const { return v.subLevelNow; }
    const auto& randomSeed() const { return v.randomSeed; }

    // Envelopes, LFO and the per-sample path's hand-overs.
    const auto& ampEnv() const { return v.ampEnv; }
    const auto& filterEnv() const { return v.filterEnv; }
    const auto& filterEnvVelScale() const { return v.filterEnvVelScale; }
    const auto& filterEnvLevels() const { return v.filterEnvLevels; }
    const auto& filterEnvRun() const { return v.filterEnvRun; }
    VoiceLfoProbe lfo() const { return { v.lfo }; }
    const auto& lfoAmpMult() const { return v.lfoAmpMult; }
    const auto& lfoPanOffset() const { return v.lfoPanOffset; }
    const auto& vibratoPhase() const { return v.vibratoPhase; }
    const auto& now() const { return v.now; }
    const auto& nowResting() const { return v.nowResting; }
    const auto& copiesResting() const { return v.copiesResting; }
    const auto& oscillatorInputs() const { return v.oscillatorInputs; }
    const auto& voiceSampleIndex() const { return v.voiceSampleIndex; }

    // Writes: the control-segment twin test starts the segment path and its sample-by-sample
    // reference from states no short phrase lands on exactly (an LFO mid-crossfade and about to
    // wrap, a sub wave fading, pulse widths still slewing, the sines worked out ahead or not).
    struct SetUp
    {
        Voice& v;

        auto& now() { return v.now; }
        auto& nowResting() { return v.nowResting; }
        auto& copiesResting() { return v.copiesResting; }
        auto& filterEnvRun() { return v.filterEnvRun; }
        auto& filterEnvLevels() { return v.filterEnvLevels; }
        auto& pwNow() { return v.pwNow; }
        auto& subFade() { return v.subFade; }
        auto& bendRatio() { return v.bendRatio; }
        auto& accentTarget() { return v.accentTarget; }
        VoiceLfoProbe::SetUp lfo() { return { v.lfo }; }
    };
};
