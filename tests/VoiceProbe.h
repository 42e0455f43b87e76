#pragma once
// The tests' one way into the voice's state (the voice keeps it private), by the voice's own
// names: VoiceProbe reads what the voice's face (gateOpen, sustainPedalDown, modWheelValue,
// setModWheel) does not show; its SetUp writes, for the control-segment twin test alone.
#include "processor/engine/Voice.h"

// The LFO's inside, by its own names: the shapes and their crossfade, the phase, the smoothed
// output, the held value, the tempo sync and the sines worked out ahead.
struct VoiceLfoProbe
{
    const nolvengine::VoiceLfo& l;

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
        nolvengine::VoiceLfo& l;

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
    const nolvengine::Voice& v;

    // Notes, glide, bend, velocity and the clip player's forms.
    const auto& heldNotes() const { return v.heldNotes; }
    const auto& sustainReleasePending() const { return v.sustainReleasePending; }
    const auto& voiceNote() const { return v.voiceNote; }
    const auto& glideTarget() const { return v.control.glideTarget; }
    const auto& glideStart() const { return v.control.glideStart; }
    const auto& glidePos() const { return v.control.glidePos; }
    const auto& glideLength() const { return v.control.glideLength; }
    const auto& noteVelocity() const { return v.control.noteVelocity; }
    const auto& velocityGain() const { return v.velocityGain; }
    const auto& bendSemitones() const { return v.control.bendSemitones; }
    const auto& bendRatio() const { return v.control.bendRatio; }
    const auto& accentActive() const { return v.control.accentActive; }
    const auto& accentTarget() const { return v.control.accentTarget; }

    // Oscillators, copies, sub and noise.
    const auto& unison() const { return v.unison.bank; }
    const auto& unisonGain() const { return v.unison.unisonGain; }
    const auto& unisonSpread() const { return v.unison.unisonSpread; }
    const auto& unisonDrift() const { return v.unison.unisonDrift; }
    const auto& unisonWidth() const { return v.control.unisonWidth; }
    const auto& unisonRenderCount() const { return v.unison.unisonRenderCount; }
    const auto& pwNow() const { return v.control.pwNow; }
    const auto& subFade() const { return v.control.subFade; }
    const auto& subPhase() const { return v.control.subPhase; }
    const auto& subHeldInc() const { return v.control.subHeldInc; }
    const auto& subLevelNow() const { return v.control.subLevelNow; }
    const auto& randomSeed() const { return v.control.randomSeed; }

    // Envelopes, LFO and the per-sample path's hand-overs.
    const auto& ampEnv() const { return v.ampEnv; }
    const auto& filterEnv() const { return v.control.filterEnv; }
    const auto& filterEnvVelScale() const { return v.control.filterEnvVelScale; }
    const auto& filterEnvLevels() const { return v.control.filterEnvLevels; }
    const auto& filterEnvRun() const { return v.control.filterEnvRun; }
    VoiceLfoProbe lfo() const { return { v.control.lfo }; }
    const auto& lfoAmpMult() const { return v.control.lfoAmpMult; }
    const auto& lfoPanOffset() const { return v.control.lfoPanOffset; }
    const auto& vibratoPhase() const { return v.control.vibratoPhase; }
    const auto& now() const { return v.control.now; }
    const auto& nowResting() const { return v.control.nowResting; }
    const auto& copiesResting() const { return v.unison.copiesResting; }
    const auto& oscillatorInputs() const { return v.control.oscillatorInputs; }
    const auto& voiceSampleIndex() const { return v.control.voiceSampleIndex; }

    // Writes: the control-segment twin test starts the segment path and its sample-by-sample
    // reference from states no short phrase lands on exactly (an LFO mid-crossfade and about to
    // wrap, a sub wave fading, pulse widths still slewing, the sines worked out ahead or not).
    struct SetUp
    {
        nolvengine::Voice& v;

        auto& now() { return v.control.now; }
        auto& nowResting() { return v.control.nowResting; }
        auto& copiesResting() { return v.unison.copiesResting; }
        auto& filterEnvRun() { return v.control.filterEnvRun; }
        auto& filterEnvLevels() { return v.control.filterEnvLevels; }
        auto& pwNow() { return v.control.pwNow; }
        auto& subFade() { return v.control.subFade; }
        auto& bendRatio() { return v.control.bendRatio; }
        auto& accentTarget() { return v.control.accentTarget; }
        VoiceLfoProbe::SetUp lfo() { return { v.control.lfo }; }
    };
};
