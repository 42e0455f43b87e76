// The filter stage: the cutoff sum, the oversampled ladder with its mode/slope crossfade, the
// oversampled table saturator, its mix, DC blocker and final smoothing. Render thread.
#include "processor/engine/FilterStage.h"
#include "params/ParameterLayout.h"
#include "processor/engine/Voice.h"

namespace nolvengine
{
using P = nolvparams::ParamId;

namespace
{
inline void snap (juce::SmoothedValue<float>& s) noexcept
{
    s.setCurrentAndTargetValue (s.getTargetValue());
}
} // namespace

FilterStage::FilterStage (const nolvprocessor::ParamCache& paramCache) : params (paramCache)
{
    // The default drive 0.3 on the 1..60 scale, in SOFT, with no crossfade (no table yet).
    saturator.buildTable (nolvdsp::Saturator::soft, 18.7f);
}

void FilterStage::prepare (double sr)
{
    sampleRate = sr;
    cutoffSmooth.reset (sr, 0.020);
    cutoffSmooth.setCurrentAndTargetValue (nolvparams::kCutoffRangeHz.clipValue (params[P::cutoff]));
    cutoffNow = cutoffSmooth.getCurrentValue();
    finalCutoff = cutoffNow;

    satMixSmooth.reset (sr, 0.020);
    satMixSmooth.setCurrentAndTargetValue (params[P::satMix]);
    resonanceSmooth.reset (sr, 0.020);
    resonanceSmooth.setCurrentAndTargetValue (params[P::resonance]);
    filterBassCompSmooth.reset (sr, 0.020);
    filterBassCompSmooth.setCurrentAndTargetValue (params[P::filterBassComp]);
    filterBodySmooth.reset (sr, 0.100);
    filterBodySmooth.setCurrentAndTargetValue (params[P::filterBody]);

    // The filter in use keeps its mode and slope; a crossfade in flight ends here, and the copy
    // gets the new rate too, so a later change fades between filters of the same rate.
    ladderA.prepare (sr);
    ladderB = ladderA;
    ladderFade = 1.0f;
    ladderFadeStep = 1.0f;
    ladderPendingLP = ladderPendingPoles = -1;
    cutoffCeiling = (float) std::min (0.42 * sr, 20000.0);

    dcBlockIn = dcBlockOut = voiceTop = 0.0f;
    saturator.prepare (sr);
}

void FilterStage::takeSettings (const nolvprocessor::BlockParams& p)
{
    cutoffSmooth.setTargetValue (nolvparams::kCutoffRangeHz.clipValue (p[P::cutoff]));
    takeModeAndSlope (p);
    saturator.blockUpdate ((int) p[P::satMode], p[P::drive]);
    resonanceSmooth.setTargetValue (p[P::resonance]);
    filterBassCompSmooth.setTargetValue (p[P::filterBassComp]);
    filterBodySmooth.setTargetValue (p[P::filterBody]);
}

void FilterStage::takeModeAndSlope (const nolvprocessor::BlockParams& p)
{
    filterLowPassNow = p[P::filterLP] > 0.5f;

    // Mode and slope: a change crossfades the new filter in over 20 ms from a copy of the old
    // one; a change during a fade waits as one pending pair.
    const int wantPoles = (int) p[P::filterSlope] == 1 ? 4 : 2;
    const bool wantLP = filterLowPassNow;

    auto startChange = [&]
    {
        ladderB = ladderA;
        ladderA.setModeAndSlope (wantLP, wantPoles);
        ladderFade = 0.0f;
        ladderFadeStep = (float) (1.0 / std::max (1.0, 0.02 * sampleRate));
        ladderPendingLP = ladderPendingPoles = -1;
    };

    if (ladderA.poleCount() == wantPoles)
    {
        if (ladderFade >= 1.0f)
        {
            if (ladderA.isLowPass() != wantLP)
                startChange();
            else
                ladderPendingLP = ladderPendingPoles = -1;
        }
        else if (ladderA.isLowPass() != wantLP)
        {
            ladderPendingLP = wantLP ? 1 : 0;
            ladderPendingPoles = wantPoles;
        }
    }
    else if (ladderFade >= 1.0f)
    {
        startChange();
    }
    else
    {
        ladderPendingLP = wantLP ? 1 : 0;
        ladderPendingPoles = wantPoles;
    }
}

void FilterStage::beginBlock (const nolvprocessor::BlockParams& p)
{
    satMixSmooth.setTargetValue (p[P::satMix]);
    takeRateConstants();

    nowResting = ! (resonanceSmooth.isSmoothing() || filterBassCompSmooth.isSmoothing() || filterBodySmooth.isSmoothing()
                    || satMixSmooth.isSmoothing());
    if (nowResting)
    {
        resonanceNow = resonanceSmooth.getTargetValue();
        bassCompNow = filterBassCompSmooth.getTargetValue();
        bodyNow = filterBodySmooth.getTargetValue();
        satMixNow = satMixSmooth.getTargetValue();
    }
}

void FilterStage::takeRateConstants()
{
    // They follow the rate alone: worked out again only when it changed.
    if (sampleRate == constantsRate)
        return;
    constantsRate = sampleRate;
    cutoffCeiling = (float) std::min (0.42 * sampleRate, 20000.0);
    dcBlockCoef = (float) std::exp (-24.0017681 / sampleRate);     // corner near 3.82 Hz
    voiceTopCoef = (float) std::exp (-125663.71 / sampleRate);     // one pole at 20 kHz
}

float FilterStage::cutoffSum (const VoiceSample& v) const noexcept
{
    // The envelope sweeps up to five octaves (up in low-pass, down in high-pass), an accented
    // clip note adds up to one more along the envelope, then the LFO multiplier and the
    // mod-wheel term.
    const float e = v.filterEnvLevel;
    const bool lp = filterLowPassNow;
    float c1 = cutoffNow * nolvdsp::exp2OrOne (v.filterEnvAmtNow * e * v.filterEnvVelScale * (lp ? 5.0f : -5.0f));
    if (v.accentAmount > 0.0f)
        c1 *= nolvdsp::fastExp2 (v.accentAmount * (lp ? e : -e));
    float cf = c1 * v.lfoFilterMult + v.modWheelCutoffScale * cutoffNow;
    cf = std::min (cf, cutoffCeiling);
    if (! (cf >= 20.0f))
        cf = 20.0f;
    return cf;
}

float FilterStage::process (float pre, const VoiceSample& v) noexcept
{
    const float cf = cutoffSum (v);
    finalCutoff = cf;

    // Ladder, with the crossfade from the previous mode or slope while one runs.
    if (! nowResting)
    {
        resonanceNow = resonanceSmooth.getNextValue();
        bassCompNow = filterBassCompSmooth.getNextValue();
        bodyNow = filterBodySmooth.getNextValue();
        satMixNow = satMixSmooth.getNextValue();
    }
    const float q = resonanceNow;
    const float bassComp = bassCompNow;
    const float body = bodyNow;

    ladderA.setCoefficients (bassComp, body, q, cf, cutoffCeiling);
    float y = ladderA.process (pre);

    if (ladderFade < 1.0f)
    {
        ladderB.setCoefficients (bassComp, body, q, cf, cutoffCeiling);
        const float yB = ladderB.process (pre);
        const double quarterTurns = 0.25 * (double) ladderFade;
        y = y * nolvdsp::sin2Pi (quarterTurns) + yB * nolvdsp::cos2Pi (quarterTurns);

        ladderFade = std::min (1.0f, ladderFade + ladderFadeStep);
        if (ladderFade >= 1.0f && ladderPendingPoles > 0)
        {
            ladderB = ladderA;
            ladderA.setModeAndSlope (ladderPendingLP == 1, ladderPendingPoles);
            ladderFade = 0.0f;
            ladderPendingLP = ladderPendingPoles = -1;
        }
    }

    return saturate (y, satMixNow);
}



void FilterStage::snapSmoothers()
{
    // The cutoff is not snapped: it always moves in equal ratios over its ramp.
    snap (resonanceSmooth);
    snap (filterBassCompSmooth);
    snap (filterBodySmooth);
    snap (satMixSmooth);
}

bool FilterStage::prepareSegment (const VoiceSample* v, FilterView* views, nolvdsp::LadderFilter::Coefficients* coefficients,
                                  int n) noexcept
{
    // The smoothed cutoff first (a recursion), then the cutoff sums of the whole segment side by
    // side: cutoffSum's arithmetic with its two conditions taken as selections.
    float smoothed[RenderSegmentMax], cutoff[RenderSegmentMax];
    // While the cutoff rests (its smoother at the target and the voice's values the same at every
    // sample, as under a held note) the first sample's sum stands for the segment's.
    const int m = resting (v, n) ? 1 : n;
    for (int i = 0; i < m; ++i)
    {
        advanceCutoff();
        smoothed[i] = cutoffNow;
    }
    // The voice's values out of its per-sample records into rows, so that the sums below run
    // in vector registers.
    float env[RenderSegmentMax], envDepth[RenderSegmentMax], accent[RenderSegmentMax], lfoMult[RenderSegmentMax],
        wheel[RenderSegmentMax];
    for (int i = 0; i < m; ++i)
    {
        env[i] = v[i].filterEnvLevel;
        envDepth[i] = v[i].filterEnvAmtNow * v[i].filterEnvLevel * v[i].filterEnvVelScale;
        accent[i] = v[i].accentAmount;
        lfoMult[i] = v[i].lfoFilterMult;
        wheel[i] = v[i].modWheelCutoffScale;
    }
    const float sweep = filterLowPassNow ? 5.0f : -5.0f;
    const float accentSign = filterLowPassNow ? 1.0f : -1.0f;
    const float ceiling = cutoffCeiling;
    for (int i = 0; i < m; ++i)
    {
        const float x = envDepth[i] * sweep;
        const float envelopeMult = nolvdsp::fastExp2 (x);
        float c1 = smoothed[i] * (x == 0.0f ? 1.0f : envelopeMult);
        const float accentMult = nolvdsp::fastExp2 (accent[i] * (accentSign * env[i]));
        c1 = accent[i] > 0.0f ? c1 * accentMult : c1;
        float cf = c1 * lfoMult[i] + wheel[i] * smoothed[i];
        cf = std::min (cf, ceiling);
        cutoff[i] = cf >= 20.0f ? cf : 20.0f;
    }
    for (int i = m; i < n; ++i)
        cutoff[i] = cutoff[0];
    bool same = true;
    for (int i = 0; i < n; ++i)
    {
        same = same && cutoff[i] == cutoff[0];
        finalCutoff = cutoff[i];
        views[i] = view();
    }
    // The ladder's coefficients of every sample, or of the first for all when the cutoff rests.
    ladderA.coefficientsForCutoffs (bassCompNow, bodyNow, resonanceNow, cutoff, cutoffCeiling, coefficients, same ? 1 : n);
    return same;
}

bool FilterStage::resting (const VoiceSample* v, int n) const noexcept
{
    if (cutoffSmooth.isSmoothing())
        return false;
    const VoiceSample& a = v[0];
    for (int i = 1; i < n; ++i)
    {
        const VoiceSample& b = v[i];
        if (! (b.filterEnvLevel == a.filterEnvLevel && b.filterEnvAmtNow == a.filterEnvAmtNow
               && b.filterEnvVelScale == a.filterEnvVelScale && b.accentAmount == a.accentAmount
               && b.lfoFilterMult == a.lfoFilterMult && b.modWheelCutoffScale == a.modWheelCutoffScale))
            return false;
    }
    return true;
}
} // namespace nolvengine
