#pragma once
// The tests' one way into each render stage's state (the stages keep it private), one probe per
// stage, by the stage's own names. The voice's is tests/VoiceProbe.h.
#include "processor/engine/ClipPlayer.h"
#include "processor/engine/FilterStage.h"
#include "processor/engine/HaloStage.h"

// What the tests read of the cutoff's smoother and the crossfade's waiting change, which the
// stage's face (FilterStage::view) does not show.

struct FilterProbe
{
    const nolvengine::FilterStage& f;

    float smoothedCutoff() const { return f.cutoffNow; }   // Hz, before the envelope and LFO
    // The mode and slope waiting for the running crossfade to end (-1: none).
    int pendingLowPass() const { return f.ladderPendingLP; }
    int pendingPoles() const { return f.ladderPendingPoles; }
};

// The bloom envelope, tone follow and smoothed values, and what the silent-segment path decided.
struct HaloProbe
{
    const nolvengine::HaloStage& h;

    const auto& gate() const { return h.haloGate; }
    const auto& onset() const { return h.haloOnset; }
    const auto& swell() const { return h.haloSwell; }
    const auto& hold() const { return h.haloHold; }
    const auto& bloomLevel() const { return h.haloBloomLevel; }
    const auto& follow() const { return h.haloFollow; }
    const auto& followReady() const { return h.haloFollowReady; }
    const auto& active() const { return h.haloActive; }
    bool nowResting() const { return h.nowResting; }
    bool idleSegment() const { return h.idleSegment; }
    float freqNow() const { return h.haloFreqNow; }
    float levelNow() const { return h.haloLevelNow; }
    float pitchRatio() const { return h.haloPitchRatio; }
    float resonatorFreq() const { return h.halo.fundamental(); }

    // Writes, for two tests: the silent-segment twin test starts the segment path and its
    // sample-by-sample reference from bloom and follow states no short phrase lands on exactly (a
    // hold running out mid-segment); the post filter test runs the stage's copy of the voice
    // filter alone on a sine, which the stage's output only gives mixed with the resonator.
    struct SetUp
    {
        nolvengine::HaloStage& h;

        auto& gate() { return h.haloGate; }
        auto& onset() { return h.haloOnset; }
        auto& onsetStep() { return h.haloOnsetStep; }
        auto& swell() { return h.haloSwell; }
        auto& hold() { return h.haloHold; }
        auto& bloomRate() { return h.haloBloomRate; }
        auto& followCoef() { return h.haloFollowCoef; }
        auto& followReady() { return h.haloFollowReady; }
        auto& active() { return h.haloActive; }
        auto& now() { return h.now; }

        // One sample through the post filter, from a clear start when asked.
        void startPostFilterOver() { h.post.startOver(); }
        void postFilter (float& l, float& r, const nolvengine::FilterView& filter) { h.postFilter (l, r, filter); }
    };
};

// The clip player's note-triggered run (its keys and transposition) and the gate of the clip note
// sounding.
struct ClipPlayerProbe
{
    const nolvengine::ClipPlayer& c;

    int triggerKeyCount() const { return c.triggerKeyCount; }
    int triggerKey (int k) const { return c.triggerKeys[(size_t) k]; }
    int runTranspose() const { return c.clipRunTranspose; }
    bool runActive() const { return c.clipRunActive; }
    double gateCountdown() const { return c.clipGateCountdown; }   // samples; <= 0 none
};
