// The voice over a segment (samples with no event between them; render thread): the envelopes,
// the copies' values, the LFO's sines and the control path for all the segment's samples, then
// the unison copies, the sub's sines and the oscillator sum with its power normalised. Nothing
// here allocates.
#include "processor/engine/Voice.h"

#include <cmath>

using namespace nolvdsp;

void Voice::renderSegment (const BlockTransport& t, VoiceSample* v, float* pre, int n)
{
    // The copies' waves are fixed for the segment unless a crossfade runs (none starts inside a
    // segment: only a block's intake starts one, or the end of one that runs).
    const bool fading = osc1Fade.fading() || osc2Fade.fading();
    auto& o = oscillatorInputs;
    float sum[RenderSegmentMax], power[RenderSegmentMax];

    // The envelopes over the segment while their shapes rest.
    filterEnvRun = nowResting;
    if (filterEnvRun)
        filterEnv.run (filterEnvShape(), filterEnvLevels, n);
    ampEnvRun = outResting;
    if (ampEnvRun)
    {
        float levels[RenderSegmentMax];
        ampEnv.run (ampEnvShape(), levels, n);
        for (int i = 0; i < n; ++i)
            v[i].ampEnvLevel = levels[i];
    }

    // This segment's copy values (see segmentCopyValues).
    copiesTaken = ! copiesResting && ! fading;
    segmentCopyValues (n);

    // The LFO's phases for the segment follow their own recursion while the rate rests and the
    // LFO runs free: their sines side by side, ahead of the samples.
    if (lfo.sinesApply (nowResting))
    {
        const double sr = sampleRate;
        lfo.takeSines (voiceCache.lfoRateStep.get (now.lfoRate, [sr] (float r) { return r / sr; }), n);
    }

    // The control path over the whole segment where it can run so, else sample by sample.
    const bool controlSegment = controlSegmentApplies();
    if (controlSegment)
        renderControlSegment (v, n);
    for (int i = 0; i < (controlSegment && ! fading ? 0 : n); ++i)   // (nothing left per sample)
    {
        if (! controlSegment)
            renderControl (t, v[i], i);
        else if (fading && ! copiesResting)
            takeCopies();   // (renderControl takes them first thing)
        if (fading)
        {
            // The copies sample by sample, as their waves may change from one to the next.
            UnisonBank::Settings copies;
            copies.fb = o.fb[i];
            copies.base[0] = o.base1[i];
            copies.base[1] = o.base2[i];
            copies.width = o.width[i];
            copies.level[0] = o.level1[i];
            copies.level[1] = o.level2[i];
            copies.pulseWidth[0] = o.pulseWidth1[i];
            copies.pulseWidth[1] = o.pulseWidth2[i];
            copies.fade[0] = &osc1Fade;
            copies.fade[1] = &osc2Fade;
            copies.gain = copyGain.data();
            copies.spread = copySpread.data();
            copies.drift = copyDrift.data();
            sum[i] = power[i] = 0.0f;
            unison.render (copies, unisonRenderCount, sum[i], power[i]);
            osc1Fade.advance (sampleRate);
            osc2Fade.advance (sampleRate);
        }
    }

    if (! fading)
    {
        UnisonBank::Segment s;
        s.fb = o.fb;
        s.base[0] = o.base1;
        s.base[1] = o.base2;
        s.width = o.width;
        s.level[0] = o.level1;
        s.level[1] = o.level2;
        s.pulseWidth[0] = o.pulseWidth1;
        s.pulseWidth[1] = o.pulseWidth2;
        s.wave[0] = osc1Fade.wave();
        s.wave[1] = osc2Fade.wave();
        s.gain = copyFrom.gain;
        s.spread = copyFrom.spread;
        s.drift = copyFrom.drift;
        s.gainStride = copyFrom.gainStride;
        s.spreadStride = copyFrom.spreadStride;
        s.driftStride = copyFrom.driftStride;
        // (Over a control segment the widths and bases are the block's: only fb may move.)
        s.steadyPitch = controlSegment && pitchSteady;
        unison.renderSegment (s, unisonRenderCount, n, sum, power);
    }

    // The steady sine sub's samples.
    {
        float sines[RenderSegmentMax];
        for (int i = 0; i < n; ++i)
            sines[i] = sin2PiOfCycle (o.subPhase[i]);
        if (controlSegment && subSteady)
        {
            for (int i = 0; i < n; ++i)   // (every sample's; no test in the way of the vector unit)
                o.subTerm[i] = sines[i] * o.subLevel[i] * o.subGain[i];
        }
        else
        {
            for (int i = 0; i < n; ++i)
                if (o.subSine[i])
                    o.subTerm[i] = sines[i] * o.subLevel[i] * o.subGain[i];
        }
    }

    // With the copies' gains at rest their power is the same at every sample (each sample sums the
    // same gains in the same order), and so is its root: taken once.
    if (! fading && copyFrom.gainStride == 0)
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
