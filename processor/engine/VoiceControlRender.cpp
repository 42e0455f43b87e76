// The voice's control path, sample by sample (renderControl) and over a whole segment
// (renderControlSegment; render thread). The segment form is for the common case of a segment in
// which every smoother it reads rests (their values are the block's), the LFO runs free and no
// glide moves the pitch. The steps whose value feeds the next sample (the LFO and its smoothing,
// the vibrato phase, the slews, the shared random generator, the sub's phase and held increment)
// run sample after sample as before; what follows from them (the LFO's multipliers and offsets,
// the pitch, the noise term) is worked out side by side over the segment. Each value is the one
// renderControl gives, bit for bit. Nothing here allocates.
#include "processor/engine/VoiceControl.h"

#include <cmath>

#include "processor/dsp/FastMath.h"

namespace nolvengine
{
using namespace nolvdsp;

// Steps shared by the two paths, which must give the same values bit for bit.
namespace
{
// One step of an envelope-like value towards a target, at most maxStep. (The comparisons pick
// what fmin and fmax would for these finite values, without the library calls.)
inline float slewTowards (float value, float target, float maxStep) noexcept
{
    if (value < target)
    {
        const float up = value + maxStep;
        return target < up ? target : up;
    }
    const float down = value - maxStep;
    return target > down ? target : down;
}

inline double advancePhase (double phase, double inc) noexcept
{
    phase += inc;
    if (phase >= 1.0)
        phase -= floorOf (phase);
    return phase;
}
} // namespace

// The sub's step of one sample, the same in both paths: its increment from the pitch (kept while
// the pitch and octave rest), its held increment, then a steady sine's phase handed on (its sine
// is taken after the segment) or the shaped wave, then the phase's advance.
inline void VoiceControl::subSample (float fb, float subGain, int i) noexcept
{
    auto& o = oscillatorInputs;
    if (! (fb == perSample.subFb && subOctFactor == perSample.subOct))
    {
        perSample.subFb = fb;
        perSample.subOct = subOctFactor;
        perSample.subInc = (double) subOctFactor * fb / sampleRate;
    }
    const double subInc = perSample.subInc;
    subHeldInc = nolvdsp::heldIncrement (subHeldInc, subInc, subPhase, false, 0.0);
    o.subSine[i] = subFade.wave() == 0 && ! subFade.fading();
    if (o.subSine[i])
    {
        o.subPhase[i] = subPhase;
        o.subLevel[i] = subLevelNow;
        o.subGain[i] = subGain;
    }
    else
    {
        float subOut = nolvdsp::subShape (subPhase, subHeldInc, subFade.wave());
        if (subFade.fading())
            subOut = nolvdsp::equalPowerMix (nolvdsp::subShape (subPhase, subHeldInc, subFade.previous()), subOut, subFade.position());
        o.subTerm[i] = subOut * subLevelNow * subGain;
    }
    subFade.advance (sampleRate);
    subPhase = advancePhase (subPhase, subInc);
}

namespace
{
// 2^(a x[i]) into out, or 1 throughout when a is 0 (then every a x[i] is +-0, whose power
// exp2OrOne gives as 1; fastExp2 gives exactly 1 for +-0 as well, so the loop needs no test).
inline void powersOfTwo (float a, const float* x, float* out, int n) noexcept
{
    if (a == 0.0f)
    {
        for (int i = 0; i < n; ++i)
            out[i] = 1.0f;
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = fastExp2 (x[i] * a);
}
} // namespace

// Whether the segment's sub is a steady sine (no wave fade) at one pitch (pitchSteady) and an
// increment that its held increment already equals: then every sample's heldIncrement gives that
// increment back and the fade does not move. Brings perSample.subInc up to the segment's pitch (as the first
// sample would).
bool VoiceControl::steadySineSub (const float* fb) noexcept
{
    if (subFade.wave() != 0 || subFade.fading() || ! pitchSteady)
        return false;
    if (! (fb[0] == perSample.subFb && subOctFactor == perSample.subOct))
    {
        perSample.subFb = fb[0];
        perSample.subOct = subOctFactor;
        perSample.subInc = (double) subOctFactor * fb[0] / sampleRate;
    }
    return subHeldInc == perSample.subInc;
}

bool VoiceControl::controlSegmentApplies() const noexcept
{
    return nowResting && ! lfo.isSynced() && ! (glideLength > 0.0 && glidePos < glideLength);
}

void VoiceControl::renderControlSegment (VoiceSample* out, int n)
{
    const double sr = sampleRate;
    const auto& nw = now;
    auto& o = oscillatorInputs;

    // What rests over the segment: the smoothed values, the wheel (moved only by events, which
    // fall between segments), the pitch before the LFO and vibrato, the increments per Hz.
    const float wheel = nw.modwheelAmt * modWheel;
    const float depth = juce::jlimit (0.0f, 1.0f, nw.lfoDepth + wheel * nw.wheelDest[0]);
    const float cutoffScale = nw.wheelDest[1] * wheel * 1.5f;
    const bool vibrato = wheel != 0.0f && nw.wheelDest[2] != 0.0f;
    subLevelNow = juce::jlimit (0.0f, 1.0f, nw.sub + wheel * nw.wheelDest[3]);
    const double lfoStep = lfoRateStep.get (nw.lfoRate, [sr] (float r) { return r / sr; });
    const float velocityScaleTarget = 1.0f - 0.6f * velAmount * (1.0f - noteVelocity);
    const float slewStep = perSample.slewStep;

    retune (nw.detune1, nw.detune2);

    //-- sample after sample: the LFO, the vibrato phase, the slews, the random draws -----------
    // The recursions run in locals (the stores to out[] could otherwise alias the members, which
    // the compiler would then write and read back every sample); written back after the loop.
    float lfoOut[RenderSegmentMax], vibratoSine[RenderSegmentMax];
    double vibratoPhases[RenderSegmentMax];
    {
        double vibPhase = vibratoPhase;
        uint32_t seed = randomSeed;
        const double vibStep = perSample.vibratoStep;
        // What rests over the segment goes out with these steps, its stores beside their chains.
        const float envAmt = nw.filterEnvAmt, width = nw.width, level1 = nw.level1, level2 = nw.level2, noiseLevel = nw.noise;
        const double base1 = perSample.base1, base2 = perSample.base2;
        // Each sample after the LFO's step (its value smoothed, its phase moved on): the
        // vibrato phase and the noise draw.
        lfo.runFree (n, lfoStep, seed, [&] (int i, float smoothed) noexcept
        {
            lfoOut[i] = smoothed;
            auto& s = out[i];
            s.lfoDepthNow = depth;
            s.modWheelCutoffScale = cutoffScale;
            s.lfoSmoothed = smoothed;
            s.filterEnvLevel = filterEnvLevels[i];
            s.filterEnvAmtNow = envAmt;
            o.base1[i] = base1;
            o.base2[i] = base2;
            o.width[i] = width;
            o.level1[i] = level1;
            o.level2[i] = level2;
            vibPhase += vibStep;
            if (vibPhase >= 1.0)
                vibPhase -= 1.0;
            vibratoPhases[i] = vibPhase;
            const float noise = nextRandom (seed);   // after the sample-and-hold draw, as in renderControl
            o.noiseTerm[i] = noise * noiseLevel * 0.28f;
        });
        vibratoPhase = vibPhase;
        randomSeed = seed;
    }
    // The slews (one at its target stays there, exactly).
    if (filterEnvVelScale == velocityScaleTarget && accentAmount == accentTarget)
    {
        for (int i = 0; i < n; ++i)
        {
            out[i].filterEnvVelScale = filterEnvVelScale;
            out[i].accentAmount = accentAmount;
        }
    }
    else
    {
        float velScale = filterEnvVelScale, accent = accentAmount;
        for (int i = 0; i < n; ++i)
        {
            velScale = slewTowards (velScale, velocityScaleTarget, slewStep);
            accent = slewTowards (accent, accentTarget, slewStep);
            out[i].filterEnvVelScale = velScale;
            out[i].accentAmount = accent;
        }
        filterEnvVelScale = velScale;
        accentAmount = accent;
    }

    //-- side by side: the LFO's and the vibrato's multipliers, the pitch ------------------------
    const float wFilter = nw.lfoDest[0], wPitch = nw.lfoDest[1], wAmp = nw.lfoDest[2], wPan = nw.lfoDest[3];
    float filterMult[RenderSegmentMax], pitchMult[RenderSegmentMax], vibratoMult[RenderSegmentMax], fb[RenderSegmentMax];
    {
        // exp2OrOne (3.5 depth^2 lfo wFilter) and exp2OrOne (depth lfo wPitch / 12), the products
        // taken in the same order.
        float x[RenderSegmentMax];
        const float filterScale = 3.5f * depth * depth;
        for (int i = 0; i < n; ++i)
            x[i] = filterScale * lfoOut[i];
        powersOfTwo (wFilter == 0.0f || filterScale == 0.0f ? 0.0f : wFilter, x, filterMult, n);
        for (int i = 0; i < n; ++i)
            x[i] = depth * lfoOut[i] * wPitch / 12.0f;
        powersOfTwo (depth == 0.0f || wPitch == 0.0f ? 0.0f : 1.0f, x, pitchMult, n);
        if (vibrato)
        {
            for (int i = 0; i < n; ++i)
                vibratoSine[i] = sin2PiOfCycle (vibratoPhases[i]);
            for (int i = 0; i < n; ++i)
                x[i] = vibratoSine[i] * wheel * nw.wheelDest[2] / 12.0f;
            for (int i = 0; i < n; ++i)
                vibratoMult[i] = fastExp2 (x[i]);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                vibratoMult[i] = 1.0f;
        }
    }
    const float pitch = juce::jmax (20.0f, glideTarget) * bendRatio;
    for (int i = 0; i < n; ++i)
        fb[i] = pitch * pitchMult[i] * vibratoMult[i];

    for (int i = 0; i < n; ++i)
    {
        auto& s = out[i];
        s.lfoFilterMult = filterMult[i];
        s.lfoAmpMult = 1.0f + 0.5f * depth * lfoOut[i] * wAmp;
        s.lfoPanOffset = 0.5f * depth * lfoOut[i] * wPan;
        s.voiceBaseFreq = fb[i];
        o.fb[i] = (double) fb[i];
    }
    lfoAmpMult = out[n - 1].lfoAmpMult;
    lfoPanOffset = out[n - 1].lfoPanOffset;

    //-- sample after sample: the pulse widths' slews (held once at their targets) --------------
    if (pwNow[0] == pwTarget[0] && pwNow[1] == pwTarget[1])
    {
        for (int i = 0; i < n; ++i)
        {
            o.pulseWidth1[i] = pwNow[0];
            o.pulseWidth2[i] = pwNow[1];
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float pwStep = 0.25f * fb[i] * perSample.inverseRate;
            for (int j = 0; j < 2; ++j)
                pwNow[j] = pwNow[j] < 0.0f ? pwTarget[j] : slewTowards (pwNow[j], pwTarget[j], pwStep);
            o.pulseWidth1[i] = pwNow[0];
            o.pulseWidth2[i] = pwNow[1];
        }
    }

    //-- sample after sample: the sub ---------------------------------------------------------
    const float subGain = nw.subOn;
    // One pitch over the segment (no LFO or vibrato moving it): the copies' increments and the
    // sub's stay as they are.
    pitchSteady = true;
    for (int i = 1; i < n; ++i)
        pitchSteady = pitchSteady && fb[i] == fb[0];
    subSteady = steadySineSub (fb);
    if (subSteady)
    {
        // A steady sine sub at one pitch: its increment and held increment stay as they are, so
        // only its phase moves (its sine is taken after the segment, in renderSegment).
        double phase = subPhase;
        const double subInc = perSample.subInc;
        for (int i = 0; i < n; ++i)
        {
            o.subSine[i] = true;
            o.subPhase[i] = phase;
            o.subLevel[i] = subLevelNow;
            o.subGain[i] = subGain;
            phase = advancePhase (phase, subInc);
        }
        subPhase = phase;
    }
    else
    {
        for (int i = 0; i < n; ++i)
            subSample (fb[i], subGain, i);
    }
    voiceSampleIndex += n;
}

//==============================================================================
// Per sample.

void VoiceControl::renderControl (const nolvprocessor::BlockTransport& t, VoiceSample& out, int i)
{
    const double sr = sampleRate;
    if (! nowResting)
        takeSmoothed();
    const auto& n = now;

    //-- LFO ------------------------------------------------------------------------
    // (The sine of this sample's phase may have been worked out ahead with the segment's.)
    lfo.step (i);
    const float rateNow = n.lfoRate;
    const double freeStep = lfo.isSynced() ? 0.0 : lfoRateStep.get (rateNow, [sr] (float r) { return r / sr; });
    lfo.advance (freeStep, t, voiceSampleIndex, randomSeed);

    //-- mod wheel and LFO destinations ---------------------------------------------------
    vibratoPhase += perSample.vibratoStep;
    if (vibratoPhase >= 1.0)
        vibratoPhase -= 1.0;

    const float wheel = n.modwheelAmt * modWheel;
    const float wDepth = n.wheelDest[0];
    const float wCutoff = n.wheelDest[1];
    const float wVibrato = n.wheelDest[2];
    const float wSub = n.wheelDest[3];

    const float depth = juce::jlimit (0.0f, 1.0f, n.lfoDepth + wheel * wDepth);
    out.lfoDepthNow = depth;
    out.modWheelCutoffScale = wCutoff * wheel * 1.5f;
    // With the wheel down or routed elsewhere the vibrato term is 0 and its multiplier exactly 1:
    // its sine is only needed otherwise.
    float vibratoMult = 1.0f;
    if (wheel != 0.0f && wVibrato != 0.0f)
    {
        const float vib = sin2Pi (vibratoPhase);
        vibratoMult = fastExp2 (vib * wheel * wVibrato / 12.0f);
    }
    subLevelNow = juce::jlimit (0.0f, 1.0f, n.sub + wheel * wSub);

    const float lfoOut = lfo.output();
    const float wFilter = n.lfoDest[0];
    const float wPitch = n.lfoDest[1];
    const float wAmp = n.lfoDest[2];
    const float wPan = n.lfoDest[3];
    out.lfoSmoothed = lfoOut;
    out.lfoFilterMult = exp2OrOne (3.5f * depth * depth * lfoOut * wFilter);
    const float lfoPitchMult = exp2OrOne (depth * lfoOut * wPitch / 12.0f);
    lfoAmpMult = 1.0f + 0.5f * depth * lfoOut * wAmp;
    lfoPanOffset = 0.5f * depth * lfoOut * wPan;
    out.lfoAmpMult = lfoAmpMult;
    out.lfoPanOffset = lfoPanOffset;

    //-- filter envelope --------------------------------------------------------------
    {
        out.filterEnvLevel = filterEnvRun ? filterEnvLevels[i] : filterEnv.step (filterEnvShape());

        const float step = perSample.slewStep;
        filterEnvVelScale = slewTowards (filterEnvVelScale, 1.0f - 0.6f * velAmount * (1.0f - noteVelocity), step);
        accentAmount = slewTowards (accentAmount, accentTarget, step);
        out.filterEnvVelScale = filterEnvVelScale;
        out.accentAmount = accentAmount;
        out.filterEnvAmtNow = n.filterEnvAmt;
    }

    //-- pitch ----------------------------------------------------------------------
    float f = glideTarget;
    if (glideLength > 0.0 && glidePos < glideLength)
    {
        f = glideStart * fastExp2 (fastLog2 (juce::jmax (0.1f, glideTarget) / juce::jmax (0.1f, glideStart))
                                   * (float) (glidePos / glideLength));
        glidePos += 1.0;
    }
    const float fb = juce::jmax (20.0f, f) * bendRatio * lfoPitchMult * vibratoMult;
    out.voiceBaseFreq = fb;

    const float pwStep = 0.25f * fb * perSample.inverseRate;
    for (int j = 0; j < 2; ++j)
        pwNow[j] = pwNow[j] < 0.0f ? pwTarget[j] : slewTowards (pwNow[j], pwTarget[j], pwStep);

    //-- oscillators over the unison copies -----------------------------------------------
    const float level1 = n.level1;
    const float level2 = n.level2;
    const double det1 = n.detune1;
    const double det2 = n.detune2;
    const float width = n.width;
    // Increments per Hz: they move only with the detune (or a new block's octave and coarse).
    retune (det1, det2);
    const double base1 = perSample.base1;
    const double base2 = perSample.base2;

    // What the copies' oscillators need of this sample (they run over the segment afterwards).
    auto& o = oscillatorInputs;
    o.fb[i] = (double) fb;
    o.base1[i] = base1;
    o.base2[i] = base2;
    o.width[i] = width;
    o.level1[i] = level1;
    o.level2[i] = level2;
    o.pulseWidth1[i] = pwNow[0];
    o.pulseWidth2[i] = pwNow[1];

    //-- sub and noise ------------------------------------------------------------------
    subSample (fb, n.subOn, i);

    const float noise = nextRandom (randomSeed);
    o.noiseTerm[i] = noise * n.noise * 0.28f;
    ++voiceSampleIndex;
}

nolvdsp::Envelope::Shape VoiceControl::filterEnvShape() const noexcept
{
    const float fs = juce::jlimit (0.0f, 1.0f, now.fSustain);
    return { filtAttackRate, accentActive ? accentDecayRate : filtDecayRate, filtReleaseRate,
             1.0f, fs, now.filtAtk, now.filtDec, now.filtRel };
}

//==============================================================================
// Over a segment.

void VoiceControl::beginSegment (int n)
{
    // The envelope over the segment while its shape rests.
    filterEnvRun = nowResting;
    if (filterEnvRun)
        filterEnv.run (filterEnvShape(), filterEnvLevels, n);

    // The LFO's phases for the segment follow their own recursion while the rate rests and the
    // LFO runs free: their sines side by side, ahead of the samples.
    if (lfo.sinesApply (nowResting))
    {
        const double sr = sampleRate;
        lfo.takeSines (lfoRateStep.get (now.lfoRate, [sr] (float r) { return r / sr; }), n);
    }
}

void VoiceControl::subSines (int n, bool wholeSegment)
{
    // The steady sine sub's samples.
    auto& o = oscillatorInputs;
    float sines[RenderSegmentMax];
    for (int i = 0; i < n; ++i)
        sines[i] = sin2PiOfCycle (o.subPhase[i]);
    if (wholeSegment && subSteady)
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
} // namespace nolvengine
