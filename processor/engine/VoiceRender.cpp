// The voice per sample: LFO and mod wheel, the filter envelope, pitch and glide, the oscillators
// over the unison copies with sub and noise, the amplitude stage and the pan. Render thread;
// nothing here allocates.
#include "processor/engine/Voice.h"

#include <cmath>

using namespace nolvdsp;

namespace
{
inline double fracD (double x) noexcept { return x - std::floor (x); }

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

inline float lfoShapeValue (int shape, double phase, float held) noexcept
{
    switch (shape)
    {
        case 0: return sin2Pi (phase);
        case 1: return (float) (4.0 * std::abs (phase - 0.5) - 1.0);
        case 2: return (float) (2.0 * phase - 1.0);
        case 3: return phase < 0.5 ? 1.0f : -1.0f;
        case 4: return held;
        default: return 0.0f;
    }
}

// An oscillator sample, crossfaded while its wave changes.
inline float fadedOsc (const WaveFade& fade, double phase, double inc, float width) noexcept
{
    const float now = oscWave (phase, inc, fade.wave, width);
    if (! fade.fading())
        return now;
    return equalPowerMix (oscWave (phase, inc, fade.previous, width), now, fade.position);
}

inline double advancePhase (double phase, double inc) noexcept
{
    phase += inc;
    if (phase >= 1.0)
        phase -= std::floor (phase);
    return phase;
}
} // namespace
//==============================================================================
// Per sample.

float Voice::render (const BlockTransport& t, VoiceSample& out)
{
    const double sr = sampleRate;

    //-- LFO ------------------------------------------------------------------------
    float v = lfoShapeValue (lfoShapeNow, lfoPhase, lfoHeldValue);
    if (lfoShapeFade < 1.0f)
    {
        v = equalPowerMix (lfoShapeValue (lfoShapeBefore, lfoPhase, lfoHeldValue), v, lfoShapeFade);
        lfoShapeFade = std::fmin (1.0f, lfoShapeFade + lfoShapeFadeStep);
    }
    lfoSmoothed += (v - lfoSmoothed) * lfoSmoothCoef;

    const float rateNow = lfoRateSmooth.getNextValue();
    if (! lfoSynced)
    {
        lfoPhase += voiceCache.lfoRateStep.get (rateNow, [sr] (float r) { return r / sr; });
        if (lfoPhase >= 1.0)
        {
            lfoPhase -= 1.0;
            lfoHeldValue = nextRandom (randomSeed);
        }
    }
    else
    {
        double p = lfoPhase + lfoSyncInc;
        if (lfoFollowHost)
        {
            double h = t.ppqPosition + (double) (voiceSampleIndex + 1) / t.samplesPerQuarter;
            const double loopLength = t.loopEnd - t.loopStart;
            if (t.looping && loopLength > 1.0e-9 && t.ppqPosition < t.loopEnd && h >= t.loopEnd - 1.0e-9)
            {
                double r = std::fmod (h - t.loopStart, loopLength);
                if (r < 0.0 || r > loopLength - 1.0e-9)
                    r = 0.0;
                h = t.loopStart + r;
            }
            const double target = fracD ((h + lfoSyncOffset) / lfoPeriodQuarters);
            if (lfoSyncRunning)
            {
                // A jump of the host position becomes a glide of the phase (error / e every 25 ms).
                double d = (p - target) - std::floor (p - target + 0.5);
                d *= lfoSyncDecay;
                p = std::abs (d) < 1.0e-9 ? target : target + d;
            }
            else
            {
                p = target;
            }
        }

        lfoPhase += (p - lfoPhase) - std::floor (p - lfoPhase + 0.5);
        if (lfoPhase >= 1.0)
        {
            lfoPhase -= 1.0;
            lfoHeldValue = nextRandom (randomSeed);
        }
        else if (lfoPhase < 0.0)
        {
            lfoPhase += 1.0;
        }
    }

    //-- mod wheel and LFO destinations ---------------------------------------------------
    vibratoPhase += 6.0 / sr;
    if (vibratoPhase >= 1.0)
        vibratoPhase -= 1.0;

    const float wheel = modwheelAmtSmooth.getNextValue() * modWheel;
    const float wDepth = modWheelDestWeight[0].getNextValue();
    const float wCutoff = modWheelDestWeight[1].getNextValue();
    const float wVibrato = modWheelDestWeight[2].getNextValue();
    const float wSub = modWheelDestWeight[3].getNextValue();

    const float depth = juce::jlimit (0.0f, 1.0f, lfoDepthSmooth.getNextValue() + wheel * wDepth);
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
    subLevelNow = juce::jlimit (0.0f, 1.0f, subSmooth.getNextValue() + wheel * wSub);

    const float lfo = lfoSmoothed;
    const float wFilter = lfoDestWeight[0].getNextValue();
    const float wPitch = lfoDestWeight[1].getNextValue();
    const float wAmp = lfoDestWeight[2].getNextValue();
    const float wPan = lfoDestWeight[3].getNextValue();
    out.lfoSmoothed = lfo;
    out.lfoFilterMult = exp2OrOne (3.5f * depth * depth * lfo * wFilter);
    const float lfoPitchMult = exp2OrOne (depth * lfo * wPitch / 12.0f);
    lfoAmpMult = 1.0f + 0.5f * depth * lfo * wAmp;
    lfoPanOffset = 0.5f * depth * lfo * wPan;

    //-- filter envelope --------------------------------------------------------------
    {
        const float fs = juce::jlimit (0.0f, 1.0f, fSustainSmooth.getNextValue());
        const float atkCrv = filtAtkCrvSmooth.getNextValue();
        const float decCrv = filtDecCrvSmooth.getNextValue();
        const float relCrv = filtRelCrvSmooth.getNextValue();

        const nolvdsp::Envelope::Shape shape { filtAttackRate, accentActive ? accentDecayRate : filtDecayRate, filtReleaseRate,
                                                1.0f, fs, atkCrv, decCrv, relCrv };
        out.filterEnvLevel = filterEnv.step (shape);

        const float step = (float) (1.0 / (0.005 * sr));
        filterEnvVelScale = slewTowards (filterEnvVelScale, 1.0f - 0.6f * velAmount * (1.0f - noteVelocity), step);
        accentAmount = slewTowards (accentAmount, accentTarget, step);
        out.filterEnvVelScale = filterEnvVelScale;
        out.accentAmount = accentAmount;
        out.filterEnvAmtNow = filterEnvAmtSmooth.getNextValue();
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

    const float pwStep = 0.25f * fb / (float) sr;
    for (int j = 0; j < 2; ++j)
        pwNow[j] = pwNow[j] < 0.0f ? pwTarget[j] : slewTowards (pwNow[j], pwTarget[j], pwStep);

    //-- oscillators over the unison copies -----------------------------------------------
    const float level1 = level1Smooth.getNextValue();
    const float level2 = level2Smooth.getNextValue();
    const double det1 = detune1Smooth.getNextValue();
    const double det2 = detune2Smooth.getNextValue();
    const float width = unisonWidth.getNextValue();
    const double base1 = (double) osc1PitchFactor * det1 / sr;
    const double base2 = (double) osc2PitchFactor * det2 / sr;

    float sum = 0.0f, power = 0.0f;
    for (int k = 0; k < unisonRenderCount; ++k)
    {
        const float g = unisonGain[(size_t) k].getNextValue();
        const float spread = unisonSpread[(size_t) k].getNextValue();
        const double drift = unisonDrift[(size_t) k].getNextValue();
        const double fk = (double) fb * (1.0 + (double) spread * width);
        const double inc1 = fk * base1 * drift;
        const double inc2 = fk * base2 * drift;

        auto& u = unisonOsc[(size_t) k];
        u.heldInc1 = heldIncrement (u.heldInc1, inc1, u.phase1, true, pwNow[0]);
        u.heldInc2 = heldIncrement (u.heldInc2, inc2, u.phase2, true, pwNow[1]);

        const float o1 = fadedOsc (osc1Fade, u.phase1, u.heldInc1, pwNow[0]);
        const float o2 = fadedOsc (osc2Fade, u.phase2, u.heldInc2, pwNow[1]);
        sum += g * (o1 * level1 + o2 * level2);
        power += g * g;

        u.phase1 = advancePhase (u.phase1, inc1);
        u.phase2 = advancePhase (u.phase2, inc2);
    }
    osc1Fade.advance (sr);
    osc2Fade.advance (sr);
    const float oscSum = sum * 0.5f / std::sqrt (juce::jmax (power, 1.0e-4f));

    //-- sub and noise ------------------------------------------------------------------
    const double subInc = (double) subOctFactor * fb / sr;
    subHeldInc = heldIncrement (subHeldInc, subInc, subPhase, false, 0.0);
    float subOut = subShape (subPhase, subHeldInc, subFade.wave);
    if (subFade.fading())
        subOut = equalPowerMix (subShape (subPhase, subHeldInc, subFade.previous), subOut, subFade.position);
    subFade.advance (sr);
    subPhase = advancePhase (subPhase, subInc);
    const float subGain = subOnSmooth.getNextValue();

    const float noise = nextRandom (randomSeed);
    const float pre = oscSum + subOut * subLevelNow * subGain + noise * noiseSmooth.getNextValue() * 0.28f;

    out.voicePreFilter = pre;
    ++voiceSampleIndex;
    return pre;
}

float Voice::ampStage (float x, VoiceSample& out)
{
    const float peak = velocityGain;
    const float sus = juce::jmax (0.0f, sustainSmooth.getNextValue() * velocityGain);
    const float atkCrv = ampAtkCrvSmooth.getNextValue();
    const float decCrv = ampDecCrvSmooth.getNextValue();
    const float relCrv = ampRelCrvSmooth.getNextValue();

    const nolvdsp::Envelope::Shape shape { ampAttackRate, ampDecayRate, ampReleaseRate, peak, sus, atkCrv, decCrv, relCrv };
    const float level = ampEnv.step (shape);

    const float gain = level * 1.5f * outputSmooth.getNextValue() * trimSmooth.getNextValue() * lfoAmpMult;
    out.voiceSignal = x;
    out.voiceOutGain = gain;
    return x * gain;
}

void Voice::panAndWrite (float x, float haloLeft, float haloRight, float* left, float* right, int i)
{
    const float position = juce::jlimit (0.0f, 1.0f, panSmooth.getNextValue() * 0.5f + 0.5f + lfoPanOffset);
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
