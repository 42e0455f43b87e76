#pragma once
// The voice's unison copies (render thread only): both oscillators of up to eight copies
// (nolvdsp::UnisonBank) with their waves, and each copy's gain, spread and slow drift around the
// note, smoothed. Per block: the copy count's gain and spread targets and the drift (copies above
// the count sound until they have faded out). Per segment: the copies' values and their
// oscillators, fed by the control path's per-sample pitch, widths and levels (OscillatorFeed).
// Nothing here allocates.
#include <array>
#include <cstdint>

#include "processor/ParamCache.h"
#include "processor/dsp/CopySmoothers.h"
#include "processor/dsp/UnisonBank.h"
#include "processor/dsp/VoiceDsp.h"
#include "processor/engine/RenderSegment.h"

struct VoiceProbe;

namespace nolvengine
{
// What the copies' oscillators take of each sample of a segment: the base frequency fb (Hz), each
// oscillator's increment per Hz, the spread width, the levels and the pulse widths.
struct OscillatorFeed
{
    double fb[RenderSegmentMax], base1[RenderSegmentMax], base2[RenderSegmentMax];
    float width[RenderSegmentMax], level1[RenderSegmentMax], level2[RenderSegmentMax];
    float pulseWidth1[RenderSegmentMax], pulseWidth2[RenderSegmentMax];
};

class VoiceUnison
{
public:
    VoiceUnison();   // the copies' oscillators at their first phases

    //== Per block ==================================================================
    void prepare (double sampleRate);
    // The waves (a change crossfades; stepped every block, a change waiting behind a running fade
    // starts when it ends).
    void takeWaves (const nolvprocessor::BlockParams& p) noexcept
    {
        osc1Fade.blockUpdate ((int) p[nolvparams::ParamId::osc1Wave], sampleRate);
        osc2Fade.blockUpdate ((int) p[nolvparams::ParamId::osc2Wave], sampleRate);
    }
    // The copy count "unisonVoices" asks for.
    void takeCount (const nolvprocessor::BlockParams& p) noexcept { unisonCount = juce::jlimit (1, 8, (int) p[nolvparams::ParamId::unisonVoices]); }
    void copies (bool primed);            // copy gains and spreads (set at once before the first block)
    void driftStep (int blockLength);     // copies still sounding, and their drift
    // The next block sets every copy's gain and spread targets and gives every copy its drift
    // target, silent ones too (as before these were skipped): a test renders with this before
    // every block for its reference.
    void everyCopyNextBlock() noexcept { driftEveryCopyOnce = true; }
    void snapDrift();                     // the first block after prepare (snapSmoothers)
    // After the block's intake: whether the copies' gains, spreads and drifts rest, their values
    // taken once for the block if so.
    void beginBlock()
    {
        copiesResting = true;
        for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
            if (unisonGain[k].isSmoothing() || unisonSpread[k].isSmoothing() || unisonDrift[k].isSmoothing())
                copiesResting = false;
        if (copiesResting)
            takeCopies();
    }
    // The gains and spreads rest (the drift runs free).
    bool gainsAndSpreadsRest() const noexcept;
    // A note from silence starts every oscillator at a fixed, spread-out phase.
    void restartPhases() noexcept;

    //== Per segment ================================================================
    // A wave crossfade runs: the copies go sample by sample (renderSample).
    bool fading() const noexcept { return osc1Fade.fading() || osc2Fade.fading(); }
    // The copies' values for a segment of n samples.
    void segmentValues (int n, bool fading);
    // The copies over the segment with no crossfade; steadyPitch: fb, the widths and bases the
    // same at every sample.
    void renderSegment (const OscillatorFeed&, bool steadyPitch, int n, float* sum, float* power);
    // During a crossfade: sample i's copy values (while they move), then the copies and the waves
    // one sample on.
    void renderSample (const OscillatorFeed&, int i, float& sum, float& power);
    // The copies' gains rest over the segment: their power is the same at every sample.
    bool gainsSteady() const noexcept { return copyFrom.gainStride == 0; }

private:
    // The tests' one way to the state (tests/VoiceProbe.h).
    friend struct ::VoiceProbe;

    double sampleRate = 44100.0;
    nolvdsp::UnisonBank bank;             // both oscillators of the eight copies
    nolvdsp::WaveFade osc1Fade, osc2Fade;

    std::array<nolvdsp::LinearSmoother, 8> unisonGain, unisonSpread, unisonDrift;   // stepped side by side per segment
    int unisonRenderCount = 1;
    int unisonCount = 1;                  // copies "unisonVoices" asks for this block
    std::array<double, 8> driftPhaseA {}, driftPhaseB {};
    std::array<double, 8> driftStepA {}, driftStepB {};   // the phases' steps per block of
    int driftStepLength = -1;                              // driftStepLength samples at
    double driftStepRate = 0.0;                            // driftStepRate
    // Copies whose drift target is older than this block's ratio (bit k: copy k), silent ones
    // that took a new target since they fell silent (driftStep, driftOfCopiesDue).
    uint8_t driftDeferred = 0;
    bool driftEveryCopyOnce = false;      // the next block sets every copy's targets (tests' reference)
    int copiesTargetedFor = -1;           // the copy count the gain and spread targets were set for
    void driftOfEveryCopy (bool withinCycle);
    void driftOfCopiesDue (bool withinCycle);
    void giveDriftTarget (size_t k, float ratio) noexcept;
    float driftCents (size_t k, double sineA, double sineB) const noexcept
    {
        return (float) (1.2 * (0.6 * sineA + sineB) / 1.6 + 0.6 * kVoiceTol[k]);
    }
    static constexpr float kVoiceTol[8] { 0.0f, -0.72f, 0.41f, -0.23f, 0.86f, 0.13f, -0.58f, 0.34f };

    // The copies' gains, spreads and drifts of this sample, while they move (kept for the whole
    // block while they rest).
    std::array<float, 8> copyGain {}, copySpread {}, copyDrift {};
    bool copiesResting = false;
    bool copiesTaken = false;   // this segment's copy values already in gain, spread, drift
    // Where the segment's copy values are: per sample in gain, spread, drift (stride 8), or one
    // per copy in copyGain, copySpread, copyDrift (stride 0) for those that rest.
    struct CopyValues
    {
        const float* gain = nullptr;
        const float* spread = nullptr;
        const float* drift = nullptr;
        int gainStride = 0, spreadStride = 0, driftStride = 0;
    } copyFrom;
    void takeCopies();
    // A segment's copy values of sample i at [i * 8 + k].
    static_assert (RenderSegmentMax <= nolvdsp::UnisonBank::kSegmentMax);
    struct PerSampleValues
    {
        float gain[RenderSegmentMax * 8], spread[RenderSegmentMax * 8], drift[RenderSegmentMax * 8];
    } perSampleValues;
};
} // namespace nolvengine
