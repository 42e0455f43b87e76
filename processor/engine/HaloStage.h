#pragma once
// The halo (render thread only): the eight-partial resonator after the amplitude stage, excited
// by the voice, with its bloom envelope following the voice's gate, its modulation by the LFO,
// the filter cutoff and the filter envelope, its copy of the voice filter, and its display values.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

#include "processor/BlockContext.h"
#include "processor/dsp/HaloResonator.h"
#include "processor/engine/Voice.h"

#include "processor/engine/FilterStage.h"
#include "processor/engine/HaloPostFilter.h"
#include "processor/engine/RenderSegment.h"

namespace nolvprocessor { struct EngineShared; }
struct HaloProbe;

namespace nolvengine
{
class HaloStage final : public VoiceGateListener
{
public:
    explicit HaloStage (const nolvprocessor::ParamCache& params);

    void prepare (double sampleRate);
    // The block's settings: the smoothers' targets, the bloom time and the hold of one beat at
    // the host's tempo; the block's display values start over. recordAsBefore: the block record
    // is the last block's.
    void takeSettings (const nolvprocessor::BlockParams&, const nolvprocessor::BlockTransport&, bool recordAsBefore);
    // After the first block's smoothers were snapped and before its first sample: the smoothed
    // values that rest through this block.
    void beginBlock (bool recordAsBefore);   // recordAsBefore: the block record is the last block's
    void forgetRestingValues() noexcept { nowResting = false; }   // the next beginBlock looks again (tests)
    bool settled() const noexcept { return nowResting; }   // every smoother resting since this block began
    void snapSmoothers();
    void publish (nolvprocessor::EngineShared&);   // display level and frequency

    // Over a segment: prepareSegment () with the segment's filter views (what the samples' post
    // filters and tone follow need, side by side), then processAt () for sample i of it, sample
    // after sample, then segmentDone (). processAt () without prepareSegment () works the same
    // values out one by one.
    void prepareSegment (const FilterView* filter, int n) noexcept;
    void processAt (const VoiceSample& voice, const FilterView& filter, int i) noexcept
    {
        if (idleSegment)
        {
            // A silent halo over a resting segment: its bloom and tone follow already stepped
            // through the segment (prepareSegment); what is left of the sample is its frequency.
            haloFreqNow = now.pitch != 0.0f ? voice.voiceBaseFreq * haloPitchRatio : voice.voiceBaseFreq;
            return;
        }
        process (voice, filter, postReady ? i : -1, followTargets ? i : -1);
    }
    void segmentDone() noexcept { postReady = followTargets = idleSegment = false; }
    // This sample's output; 0 when the halo does not run.
    float outLeft() const noexcept { return haloOutL; }
    float outRight() const noexcept { return haloOutR; }

    // One sample as the stage is described, from the voice's values of this sample (the twin of
    // processAt); postIndex is the sample's entry in the segment's post filter coefficients (-1:
    // none worked out), followIndex the same for the tone follow's targets.
    void process (const VoiceSample& voice, const FilterView& filter, int postIndex = -1, int followIndex = -1) noexcept;

    // All sound off (controller 120): gate, bloom envelope and hold cleared, resonator reset.
    void silence() noexcept;

    void voiceGateOpened() noexcept override;
    void voiceGateClosed() noexcept override;

private:
    // The tests' one way to the state (tests/StageProbes.h).
    friend struct ::HaloProbe;

    // One sample's step of the bloom envelope, and its level from where the envelope stands.
    void bloomStep() noexcept;
    void bloomSteps (int n) noexcept;
    float bloomLevel() const noexcept;
    // The resonator back to silence, as when the halo stops (the bloom envelope is untouched).
    void resetResonator() noexcept;
    // One sample through the halo's copy of the voice filter (its filter modulation), with the
    // coefficients for the filter's cutoff (kept while it rests).
    void postFilter (float& l, float& r, const FilterView& filter) noexcept;
    // The bank's tone follows the cutoff: +-1 over three octaves around 1 kHz.
    static float followOf (float cutoff) noexcept
    {
        const float t = nolvdsp::fastLog2 (cutoff / 1000.0f) / 3.0f;
        return t < -1.0f ? -1.0f : (t > 1.0f ? 1.0f : t);
    }

    bool postReady = false;
    // The segment's smoothers rest and the halo stays silent through it (neither the amount nor
    // its switch is up or on its way up): set by prepareSegment, which then steps what moves.
    bool idleSegment = false;

    double sampleRate = 44100.0;
    nolvdsp::HaloResonator halo;
    bool haloRestart = false;        // next running sample jumps to the note instead of gliding
    bool haloGate = false;           // note held: the bloom envelope rises
    float haloOnset = 0.0f;          // 8 ms onset ramp 0..1
    float haloSwell = 0.0f;          // swell over the bloom time 0..1
    float haloOnsetStep = 1.0f;
    float haloHold = 0.0f;           // samples a released note's halo still holds
    float haloHoldTime = 22050.0f;   // one beat in samples (0.25 .. 1 s), set per block
    float haloBloomLevel = 0.0f;
    float haloBloomRate = 1.0f;      // per-sample swell step for this block
    bool haloActive = false;
    float haloFollow = 0.0f;         // slewed cutoff position for the filter modulation
    float haloFollowCoef = 1.0f;
    bool haloFollowReady = false;
    HaloPostFilter post;             // the halo's copy of the voice filter
    float haloPitchLast = 0.0f;
    float haloPitchRatio = 1.0f;
    float haloOutL = 0.0f, haloOutR = 0.0f;   // this sample's halo output; 0 when it does not run
    float haloLevelNow = 0.0f;       // this sample's display level
    float haloFreqNow = -1.0f;       // this sample's frequency, -1 before any sample
    struct HaloSmoothers
    {
        juce::SmoothedValue<float> amount, on, modLfo, modFilter, modEnv, res, tone, width, pitch;
    } haloSmooth;
    // This sample's smoothed values: taken once per block while every smoother rests (nothing
    // moves their targets within a block), else at every sample.
    struct HaloNow
    {
        float amount = 0, on = 0, modLfo = 0, modFilter = 0, modEnv = 0, res = 0, tone = 0, width = 0, pitch = 0;
    } now;
    bool nowResting = false;
    nolvdsp::HaloPathCache haloCache;         // per-sample values kept while their inputs rest

    float followTarget[RenderSegmentMax] {};
    bool followTargets = false;
    float postA1[RenderSegmentMax] {}, postA2[RenderSegmentMax] {}, postA3[RenderSegmentMax] {};

    const nolvprocessor::ParamCache& params;
};
} // namespace nolvengine
