// The voice over a segment (samples with no event between them; render thread): the envelopes,
// the copies' values and the control path for all the segment's samples, then the unison copies,
// the sub's sines and the oscillator sum with its power normalised. Then per sample the amplitude
// stage and the pan. Nothing here allocates.
#include "processor/engine/Voice.h"

#include <cmath>

namespace nolvengine
{
using namespace nolvdsp;

void Voice::renderSegment (const nolvprocessor::BlockTransport& t, VoiceSample* v, float* pre, int n)
{
    // The copies' waves are fixed for the segment unless a crossfade runs (none starts inside a
    // segment: only a block's intake starts one, or the end of one that runs).
    const bool fading = unison.fading();
    const auto& o = control.inputs();
    float sum[RenderSegmentMax], power[RenderSegmentMax];

    // The envelopes over the segment while their shapes rest (the filter's with the LFO's sines).
    control.beginSegment (n);
    ampEnvRun = outResting;
    if (ampEnvRun)
    {
        float levels[RenderSegmentMax];
        ampEnv.run (ampEnvShape(), levels, n);
        for (int i = 0; i < n; ++i)
            v[i].ampEnvLevel = levels[i];
    }

    // This segment's copy values.
    unison.segmentValues (n, fading);

    // The control path over the whole segment where it can run so, else sample by sample.
    const bool controlSegment = control.controlSegmentApplies();
    if (controlSegment)
        control.renderControlSegment (v, n);
    for (int i = 0; i < (controlSegment && ! fading ? 0 : n); ++i)   // (nothing left per sample)
    {
        if (! controlSegment)
            control.renderControl (t, v[i], i);
        if (fading)
            unison.renderSample (o, i, sum[i], power[i]);
    }

    // (Over a control segment the widths and bases are the block's: only fb may move.)
    if (! fading)
        unison.renderSegment (o, controlSegment && control.steadyPitch(), n, sum, power);

    control.subSines (n, controlSegment);

    // With the copies' gains at rest their power is the same at every sample (each sample sums the
    // same gains in the same order), and so is its root: taken once.
    if (! fading && unison.gainsSteady())
    {
        const float root = std::sqrt (juce::jmax (power[0], 1.0e-4f));
        for (int i = 0; i < n; ++i)
            pre[i] = sum[i] * 0.5f / root + o.subTerm[i] + o.noiseTerm[i];
    }
    else
    {
        for (int i = 0; i < n; ++i)
            pre[i] = sum[i] * 0.5f / std::sqrt (juce::jmax (power[i], 1.0e-4f)) + o.subTerm[i] + o.noiseTerm[i];
    }
    for (int i = 0; i < n; ++i)
        v[i].voicePreFilter = pre[i];
}

//==============================================================================
// Per sample.

nolvdsp::Envelope::Shape Voice::ampEnvShape() const noexcept
{
    const float sus = juce::jmax (0.0f, outNow.sustain * velocityGain);
    return { ampAttackRate, ampDecayRate, ampReleaseRate, velocityGain, sus, outNow.ampAtk, outNow.ampDec, outNow.ampRel };
}

float Voice::ampStage (float x, VoiceSample& out)
{
    if (! outResting)
        takeOutputSmoothed();
    const auto& n = outNow;
    const float level = ampEnvRun ? out.ampEnvLevel : ampEnv.step (ampEnvShape());

    const float gain = level * 1.5f * n.output * n.trim * out.lfoAmpMult;
    out.voiceSignal = x;
    out.voiceOutGain = gain;
    return x * gain;
}

void Voice::panAndWrite (float x, float haloLeft, float haloRight, const VoiceSample& v, float* left, float* right, int i)
{
    if (! outResting)
        outNow.pan = panSmooth.getNextValue();
    const float position = juce::jlimit (0.0f, 1.0f, outNow.pan * 0.5f + 0.5f + v.lfoPanOffset);
    // The gains change only when the position does (a pan move or LFO pan).
    const auto [gl, gr] = kept.pan.get (position, [] (float pos)
    {
        const double quarterTurns = (double) pos * 0.25;
        return std::pair<float, float> { cos2Pi (quarterTurns), sin2Pi (quarterTurns) };
    });

    left[i] = x * gl + haloLeft * gl;
    if (right != nullptr)
        right[i] = x * gr + haloRight * gr;
}
} // namespace nolvengine
