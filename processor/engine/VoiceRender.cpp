// The voice per sample: LFO and mod wheel, the filter envelope, pitch and glide, the oscillators
// over the unison copies with sub and noise, the amplitude stage and the pan. Render thread;
// nothing here allocates.
#include "processor/engine/Voice.h"
#include "processor/engine/VoiceSteps.h"

#include <cmath>

using namespace nolvdsp;
using namespace voicesteps;

//==============================================================================
// Per sample.

void Voice::renderControl (const BlockTransport& t, VoiceSample& out, int i)
{
    const double sr = sampleRate;
    if (! nowResting)
        takeSmoothed();
    if (! copiesResting && ! copiesTaken)
        takeCopies();
    const auto& n = now;

    //-- LFO ------------------------------------------------------------------------
    // (The sine of this sample's phase may have been worked out ahead with the segment's.)
    lfo.step (i);
    const float rateNow = n.lfoRate;
    const double freeStep = lfo.isSynced() ? 0.0 : voiceCache.lfoRateStep.get (rateNow, [sr] (float r) { return r / sr; });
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

nolvdsp::Envelope::Shape Voice::filterEnvShape() const noexcept
{
    const float fs = juce::jlimit (0.0f, 1.0f, now.fSustain);
    return { filtAttackRate, accentActive ? accentDecayRate : filtDecayRate, filtReleaseRate,
             1.0f, fs, now.filtAtk, now.filtDec, now.filtRel };
}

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
    const auto [gl, gr] = voiceCache.pan.get (position, [] (float pos)
    {
        const double quarterTurns = (double) pos * 0.25;
        return std::pair<float, float> { cos2Pi (quarterTurns), sin2Pi (quarterTurns) };
    });

    left[i] = x * gl + haloLeft * gl;
    if (right != nullptr)
        right[i] = x * gr + haloRight * gr;
}
