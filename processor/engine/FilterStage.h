#pragma once
// The voice's filter stage (render thread only): the cutoff sum, the oversampled ladder with its
// 20 ms mode and slope crossfade, the oversampled saturator, its mix, the DC blocker and the
// 20 kHz smoothing that ends the voice path.
#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/ParamCache.h"
#include "processor/dsp/LadderFilter.h"
#include "processor/dsp/Saturator.h"
#include "processor/engine/RenderSegment.h"
#include "processor/engine/VoiceSample.h"

struct FilterProbe;

namespace nolvengine
{
// What the halo's copy of the voice filter reads of the filter stage at one sample.
struct FilterView
{
    float finalCutoff = 800.0f;   // Hz
    float ladderFade = 1.0f;      // 1: no crossfade
    bool lowPassA = true, fourPoleA = true, lowPassB = true, fourPoleB = true;   // in use, fading out

    bool lowPass (bool fadingOne) const noexcept { return fadingOne ? lowPassB : lowPassA; }
    bool fourPole (bool fadingOne) const noexcept { return fadingOne ? fourPoleB : fourPoleA; }
};

class FilterStage
{
public:
    explicit FilterStage (const nolvprocessor::ParamCache& params);

    void prepare (double sampleRate);
    // The block's settings: the cutoff's target, mode and slope (a change starts the 20 ms
    // crossfade), the saturator, resonance, bass compensation and body.
    void takeSettings (const nolvprocessor::BlockParams&);
    // After the first block's smoothers were snapped and before its first sample: the saturator
    // mix's target (set after the snap, so a mix moved since prepare glides in like the voice's
    // output level), the rate's constants and the values that rest through this block.
    void beginBlock (const nolvprocessor::BlockParams&);
    void snapSmoothers();

    // Nothing moves but the signal: every smoother resting since this block began, no mode or
    // slope crossfade running or waiting (VoiceSleep.h).
    bool settled() const noexcept
    {
        return nowResting && ! cutoffSmooth.isSmoothing() && ladderFade >= 1.0f && ladderPendingLP < 0
            && ladderPendingPoles < 0;
    }

    // Over a segment: the cutoff's next value and the filtered sample for each sample, into
    // views[i] what the halo reads at sample i, and the voice path's sample to then (i, out) (for
    // every sample in order). viewsReady () is called once every view of the segment is known
    // before the first output (not at all when they come sample by sample). The ladder calls
    // then () from inside its run, where the rest of a sample's work fits beside its recursion.
    template <typename Then, typename ViewsReady>
    void processSegment (const float* pre, const VoiceSample* v, FilterView* views, int n, Then&& then,
                         ViewsReady&& viewsReady) noexcept
    {
        if (ladderFade < 1.0f || ! nowResting)
        {
            // A crossfade or moving settings: sample by sample.
            for (int i = 0; i < n; ++i)
            {
                advanceCutoff();
                const float y = process (pre[i], v[i]);
                views[i] = view();
                then (i, y);
            }
            return;
        }

        // One filter, resting settings: the cutoff and the ladder's coefficients of every sample,
        // then the ladder over the segment (its states stay in registers), each output through
        // the saturator and on while the ladder steps through the next sample.
        auto* coefficients = segmentCoefficients;
        const bool same = prepareSegment (v, views, coefficients, n);
        viewsReady();
        const float mix = satMixNow;
        ladderA.runVarying (pre, coefficients, n, same, [this, mix, &then] (int i, float y) noexcept { then (i, saturate (y, mix)); });
    }
    template <typename Then>
    void processSegment (const float* pre, const VoiceSample* v, FilterView* views, int n, Then&& then) noexcept
    {
        processSegment (pre, v, views, n, then, [] {});
    }

    // What the halo's copy of the filter reads of this sample: the cutoff sum, the crossfade and
    // the modes and slopes of the filter in use and the one fading out.
    FilterView view() const noexcept
    {
        return { finalCutoff, ladderFade, ladderA.isLowPass(), ladderA.poleCount() >= 4,
                 ladderB.isLowPass(), ladderB.poleCount() >= 4 };
    }

private:
    // The tests' one way to the state (tests/StageProbes.h).
    friend struct ::FilterProbe;

    void advanceCutoff() noexcept { cutoffNow = cutoffSmooth.getNextValue(); }
    float process (float pre, const VoiceSample& voice) noexcept;
    float cutoffSum (const VoiceSample& voice) const noexcept;   // the cutoff the ladder gets (Hz)
    // The saturator, its dry/wet mix, the DC blocker and the 20 kHz smoothing that ends the voice
    // path (inline: the ladder's loop calls it for every sample).
    float saturate (float y, float m) noexcept
    {
        float dry = 0.0f;
        const float wet = saturator.process (y, dry);
        const float w = dry * (1.0f - m) + wet * m;
        const float out = w - dcBlockIn + dcBlockCoef * dcBlockOut;
        dcBlockIn = w;
        dcBlockOut = out;
        voiceTop = voiceTop * voiceTopCoef + out * (1.0f - voiceTopCoef);
        return voiceTop;
    }
    // The segment's cutoffs, views and ladder coefficients; true when the coefficients are the
    // same for every sample (then only coefficients[0] is set).
    bool prepareSegment (const VoiceSample*, FilterView*, nolvdsp::LadderFilter::Coefficients*, int n) noexcept;
    // Whether the cutoff sum's inputs are the same at every sample of a segment.
    bool resting (const VoiceSample*, int n) const noexcept;
    void takeModeAndSlope (const nolvprocessor::BlockParams&);
    void takeRateConstants();

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmooth;
    juce::SmoothedValue<float> resonanceSmooth, filterBassCompSmooth, filterBodySmooth, satMixSmooth;
    // This sample's resonance, bass compensation, body and saturator mix: taken once per block
    // while the four smoothers rest (nothing moves their targets within a block), else per sample.
    float resonanceNow = 0.0f, bassCompNow = 0.0f, bodyNow = 0.0f, satMixNow = 0.0f;
    bool nowResting = false;
    double sampleRate = 44100.0;
    float cutoffNow = 800.0f;             // c0: the smoothed "cutoff" of this sample (Hz)
    float finalCutoff = 800.0f;           // the cutoff sum of this sample, handed to the ladder (Hz)
    float cutoffCeiling = 20000.0f;       // min (0.42 * sampleRate, 20000)
    bool filterLowPassNow = true;         // "filterLP" of this block
    nolvdsp::LadderFilter ladderA, ladderB;        // in use; copy taken at the last mode or slope change
    float ladderFade = 1.0f;              // 1: no crossfade
    float ladderFadeStep = 1.0f;
    int ladderPendingLP = -1, ladderPendingPoles = -1;
    nolvdsp::Saturator saturator;
    float dcBlockIn = 0.0f, dcBlockOut = 0.0f;
    float voiceTop = 0.0f;                // the voice signal: saturated, DC-blocked, smoothed
    float dcBlockCoef = 0.0f, voiceTopCoef = 0.0f;
    double constantsRate = 0.0;           // the rate the three values above were worked out for
    // A resting segment's coefficients, sample by sample (prepareSegment writes those it uses).
    // A member rather than a local: a local array of them is set to its defaults on every segment.
    nolvdsp::LadderFilter::Coefficients segmentCoefficients[RenderSegmentMax];

    const nolvprocessor::ParamCache& params;
};
} // namespace nolvengine
