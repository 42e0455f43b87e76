// The voice's per-sample control over a whole segment (render thread): what renderControl does
// sample by sample, for the common case of a segment in which every smoother it reads rests
// (their values are the block's), the LFO runs free and no glide moves the pitch. The steps whose
// value feeds the next sample (the LFO and its smoothing, the vibrato phase, the slews, the shared
// random generator, the sub's phase and held increment) run sample after sample as before; what
// follows from them (the LFO's multipliers and offsets, the pitch, the noise term) is worked out
// side by side over the segment. Each value is the one renderControl gives, bit for bit. Also the
// copies' gains, spreads and drifts of a segment (segmentCopyValues).
#include "processor/engine/Voice.h"
#include "processor/engine/VoiceSteps.h"

#include <cmath>

using namespace nolvdsp;
using namespace voicesteps;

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
bool Voice::steadySineSub (const float* fb) noexcept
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

bool Voice::controlSegmentApplies() const noexcept
{
    return nowResting && ! lfo.isSynced() && ! (glideLength > 0.0 && glidePos < glideLength);
}

void Voice::renderControlSegment (VoiceSample* out, int n)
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
    const double lfoStep = voiceCache.lfoRateStep.get (nw.lfoRate, [sr] (float r) { return r / sr; });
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
// The copies' gains, spreads and drifts of a segment.

void Voice::segmentCopyValues (int n)
{
    auto& o = oscillatorInputs;
    // Moving copies without a wave crossfade: each copy's gains, spreads and drifts for the whole
    // segment, four smoothers side by side (the same values as sample by sample); a kind whose
    // smoothers all rest gives each copy's one value to every sample.
    if (copiesTaken)
    {
        auto take = [this, n] (std::array<nolvdsp::LinearSmoother, 8>& smoothers, float* values, std::array<float, 8>& last,
                               const float*& from, int& stride) noexcept
        {
            bool moving = false;
            for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
                moving = moving || smoothers[k].isSmoothing();
            if (moving)
            {
                nolvdsp::nextValuesSideBySide (smoothers.data(), unisonRenderCount, values, n);
                for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
                    last[k] = values[(n - 1) * 8 + (int) k];
                from = values;
                stride = 8;
            }
            else
            {
                // At rest: each one's target for every sample (stride 0).
                for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
                    last[k] = smoothers[k].getTargetValue();
                from = last.data();
                stride = 0;
            }
        };
        take (unisonGain, o.gain, copyGain, copyFrom.gain, copyFrom.gainStride);
        take (unisonSpread, o.spread, copySpread, copyFrom.spread, copyFrom.spreadStride);
        take (unisonDrift, o.drift, copyDrift, copyFrom.drift, copyFrom.driftStride);
    }
    else
    {
        // Resting copies: their one value for every sample (stride 0).
        copyFrom = { copyGain.data(), copySpread.data(), copyDrift.data(), 0, 0, 0 };
    }
}
