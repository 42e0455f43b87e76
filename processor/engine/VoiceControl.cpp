// The voice's control path per block: its preparation, its smoothed settings and their intake,
// and what the voice's notes set of it (its samples: VoiceControlRender.cpp). Render thread;
// nothing here allocates.
#include "processor/engine/VoiceControl.h"
#include "processor/engine/SmootherSteps.h"
#include "params/TempoDivisions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace nolvengine
{
using P = nolvparams::ParamId;

//==============================================================================
VoiceControl::VoiceControl (const nolvprocessor::ParamCache& paramCache) : params (paramCache)
{
}

// Starting values are read from the parameter cache, while the block intake sets its targets from
// the block record. The scalings and thresholds are written out in both places, so change them
// together: a different formula here would make an unchanged setting ramp once the first targets
// arrive.
void VoiceControl::prepare (double sr)
{
    sampleRate = sr;
    subPhase = 0.0;
    subHeldInc = 0.0;
    vibratoPhase = 0.0;

    resetSmoother (lfoDepthSmooth, sr, 0.020, params[P::lfoDepth]);
    resetSmoother (lfoRateSmooth, sr, 0.020, params[P::lfoRate]);
    resetSmoother (modwheelAmtSmooth, sr, 0.020, params[P::modwheelAmt]);

    resetSmoother (filtAtkCrvSmooth, sr, 0.020, params[P::filtAtkCrv]);
    resetSmoother (filtDecCrvSmooth, sr, 0.020, params[P::filtDecCrv]);
    resetSmoother (filtRelCrvSmooth, sr, 0.020, params[P::filtRelCrv]);

    resetSmoother (fSustainSmooth, sr, 0.020, params[P::fSustain]);

    lfo.prepare (sr, (int) params[P::lfoShape]);

    const int lfoDest = (int) params[P::lfoDest];
    // Exactly one weight is 1 for a destination of 0 to 3: lfoDest 2 gives 0, 0, 1, 0.
    for (int d = 0; d < 4; ++d)
        resetSmoother (lfoDestWeight[(size_t) d], sr, 0.015, d == lfoDest ? 1.0f : 0.0f);

    resetSmoother (level1Smooth, sr, 0.020, params[P::level1]);
    resetSmoother (level2Smooth, sr, 0.020, params[P::level2]);
    resetSmoother (noiseSmooth, sr, 0.020, params[P::noise]);
    resetSmoother (subSmooth, sr, 0.020, params[P::sub]);
    resetSmoother (unisonWidth, sr, 0.020, 0.04f * params[P::unisonDetune]);

    resetSmoother (filterEnvAmtSmooth, sr, 0.020, params[P::filterEnvAmt]);
    // Detune is held as a pitch ratio close to 1, so a setting of 0.5 becomes 1.01. Oscillator 2's
    // setting is P::detune, without a number.
    resetSmoother (detune1Smooth, sr, 0.020, 1.0f + 0.02f * params[P::detune1]);
    resetSmoother (detune2Smooth, sr, 0.020, 1.0f + 0.02f * params[P::detune]);

    const int wheelDest = (int) params[P::modwheelDest];
    // Destination 0 means none, hence the d + 1: wheelDest 2 raises weight 1, and 0 leaves all
    // four at zero.
    for (int d = 0; d < 4; ++d)
        resetSmoother (modWheelDestWeight[(size_t) d], sr, 0.020, d + 1 == wheelDest ? 1.0f : 0.0f);

    resetSmoother (subOnSmooth, sr, 0.020, params[P::subOn] > 0.5f ? 0.72f : 0.0f);

    pwNow[0] = pwNow[1] = -1.0f;
    randomSeed = 12345;
    lfoRateStep = {};
    // The memos are keyed on seconds alone, while the rates they hold also depend on the sample
    // rate. Without this clearing, unchanged envelope times would keep the rates of the old sample
    // rate.
    blockCache = {};
    // The defaults put the remembered detunes at -1, which no real detune ratio equals, so the
    // next retune works base1 and base2 out at the new rate. This has to precede the three
    // assignments below, which it would otherwise wipe. At 48000 Hz they give a vibrato step of 6
    // / 48000 = 0.000125 and a slew step of 1 / 240.
    perSample = {};
    perSample.vibratoStep = 6.0 / sr;
    perSample.slewStep = (float) (1.0 / (0.005 * sr));
    perSample.inverseRate = (float) (1.0 / sr);

    filterEnv.clear();
    filterEnvVelScale = 1.0f;
    accentAmount = 0.0f;
    lfoAmpMult = 1.0f;
    lfoPanOffset = 0.0f;
    voiceSampleIndex = 0;

    // The note state starts over too.
    bendSemitones = 0.0f;
    bendRatio = 1.0f;
    modWheel = 0.0f;
    accentActive = false;
    accentTarget = 0.0f;
}

void VoiceControl::snapSmoothers()
{
    // A smoother added to this class belongs here, in lookAtSmoothers and in takeSmoothed as well;
    // the two weight arrays have loops of their own below.
    for (auto* s : { &lfoDepthSmooth, &lfoRateSmooth, &modwheelAmtSmooth, &subOnSmooth,
                     &filtAtkCrvSmooth, &filtDecCrvSmooth, &filtRelCrvSmooth, &fSustainSmooth,
                     &detune1Smooth, &detune2Smooth, &filterEnvAmtSmooth, &level1Smooth, &level2Smooth,
                     &noiseSmooth, &subSmooth, &unisonWidth })
        snap (*s);

    for (auto& s : lfoDestWeight)
        snap (s);
    for (auto& s : modWheelDestWeight)
        snap (s);
}

//==============================================================================
// Per block (see Voice::takePitchAndLfoSettings).

void VoiceControl::takePitchAndLfoSettings (const nolvprocessor::BlockParams& p)
{
    // Only the targets are set; pwNow is left where it is, so a change of width does not jump.
    pwTarget[0] = p[P::pulseWidth];
    pwTarget[1] = p[P::pulseWidth2];

    auto& c = blockCache;
    auto exp2 = [] (float x) { return std::exp2 (x); };
    // The casts keep whole octaves and semitones, and the two ratios multiply: octave -1 with
    // coarse 7 gives 0.5 * 1.498 = 0.749. Mind the names: P::octave belongs to oscillator 1, but
    // P::coarse to oscillator 2.
    osc1PitchFactor = c.octave1.get ((float) (int) p[P::octave], exp2) * c.coarse1.get ((float) (int) p[P::coarse1] / 12.0f, exp2);
    osc2PitchFactor = c.octave2.get ((float) (int) p[P::octave2], exp2) * c.coarse2.get ((float) (int) p[P::coarse] / 12.0f, exp2);

    lfoDepthSmooth.setTargetValue (p[P::lfoDepth]);
    lfoRateSmooth.setTargetValue (p[P::lfoRate]);
    modwheelAmtSmooth.setTargetValue (p[P::modwheelAmt]);

    lfo.setShape ((int) p[P::lfoShape], sampleRate);

    const int dest = (int) p[P::lfoDest];
    // On a change the old destination's weight ramps to 0 while the new one's ramps to 1, so the
    // LFO crosses over between them.
    for (int d = 0; d < 4; ++d)
        lfoDestWeight[(size_t) d].setTargetValue (d == dest ? 1.0f : 0.0f);
}

// Unlike the other two takes this runs every block, since the transport can change while the block
// record stays the same.
void VoiceControl::lfoTempoSync (const nolvprocessor::BlockParams& p, const nolvprocessor::BlockTransport& t)
{
    voiceSampleIndex = 0;

    // The division is looked up only when synced: a free LFO's blocks pay nothing for it.
    const bool sync = p.on (P::lfoSync);
    const auto* div = sync ? &nolvparams::lfoDivision ((int) p[P::lfoDiv]) : nullptr;
    const double r = lfo.takeTempo (sync, div != nullptr ? div->bars : 0.0, div != nullptr ? div->beats : 0.0,
                                    p[P::lfoRate], t, sampleRate);

    auto& c = blockCache;
    // The exponential is worked out again only when the rate has moved; prepare clears the kept
    // rate along with the rest of the cache.
    if (! (r == c.lfoSmoothRate))
    {
        c.lfoSmoothRate = r;
        // One-pole coefficient for a time of 0.03 / r seconds, at most 1.5 ms and at least one
        // sample. At 48000 Hz, r = 5 hits the cap: 72 samples, coefficient about 0.0138. With r =
        // 40 it is 0.75 ms: 36 samples, about 0.0274. The floor of 0.01 keeps a rate of zero out
        // of the division.
        c.lfoSmoothCoef = (float) (1.0 - std::exp (-1.0 / juce::jmax (1.0, juce::jmin (0.03 / juce::jmax (r, 0.01), 0.0015) * sampleRate)));
    }
    lfo.setSmoothing (c.lfoSmoothCoef);

    // Block copies for the note starts of this block.
    glideTime = p[P::glide];
    velAmount = p[P::velAmt];
}

void VoiceControl::takeLevelAndEnvelopeSettings (const nolvprocessor::BlockParams& p)
{
    auto& c = blockCache;
    subOctFactor = c.subOctave.get ((float) (int) p[P::subOct], [] (float x) { return std::exp2 (x); });
    subOnSmooth.setTargetValue (p[P::subOn] > 0.5f ? 0.72f : 0.0f);

    filtAtkCrvSmooth.setTargetValue (p[P::filtAtkCrv]);
    filtDecCrvSmooth.setTargetValue (p[P::filtDecCrv]);
    filtRelCrvSmooth.setTargetValue (p[P::filtRelCrv]);
    fSustainSmooth.setTargetValue (p[P::fSustain]);

    // Seconds become envelope position per sample: 0.1 s at 48000 Hz gives 1 / 4800. The floor of
    // one sample turns a time of 0 into a rate of 1 instead of a division by zero.
    auto rate = [this] (float seconds) { return 1.0 / juce::jmax (1.0, (double) seconds * sampleRate); };
    filtAttackRate = c.filtAttack.get (p[P::fAttack], rate);
    filtDecayRate = c.filtDecay.get (p[P::fDecay], rate);
    filtReleaseRate = c.filtRelease.get (p[P::fRelease], rate);
    // Twice the rate is half the time: a 0.1 s decay takes 0.05 s at this rate. It follows
    // filtDecayRate, so it is set after it.
    accentDecayRate = 2.0 * filtDecayRate;

    detune1Smooth.setTargetValue (1.0f + 0.02f * p[P::detune1]);
    detune2Smooth.setTargetValue (1.0f + 0.02f * p[P::detune]);
    filterEnvAmtSmooth.setTargetValue (p[P::filterEnvAmt]);
    level1Smooth.setTargetValue (p[P::level1]);
    level2Smooth.setTargetValue (p[P::level2]);
    noiseSmooth.setTargetValue (p[P::noise]);
    subSmooth.setTargetValue (p[P::sub]);
    unisonWidth.setTargetValue (0.04f * p[P::unisonDetune]);

    const int wheelDest = (int) p[P::modwheelDest];
    for (int d = 0; d < 4; ++d)
        modWheelDestWeight[(size_t) d].setTargetValue (d + 1 == wheelDest ? 1.0f : 0.0f);
}

// Every smoother `now` reads takes its target from the block record alone, and a target set
// again to the value it holds is left as it is: with the record the last block's and those
// smoothers resting at its start, they rest on the same targets still, and `now` (written only
// while they move) holds this block's values already (beginBlock skips this then).
void VoiceControl::lookAtSmoothers()
{
    // This list must hold every smoother takeSmoothed reads. One left out could still be moving
    // while nowResting is true, and its value would then stand still for the whole block.
    std::initializer_list<const juce::SmoothedValue<float>*> all {
        &lfoRateSmooth, &modwheelAmtSmooth, &lfoDepthSmooth, &subSmooth, &filterEnvAmtSmooth,
        &modWheelDestWeight[0], &modWheelDestWeight[1], &modWheelDestWeight[2], &modWheelDestWeight[3],
        &lfoDestWeight[0], &lfoDestWeight[1], &lfoDestWeight[2], &lfoDestWeight[3],
        &fSustainSmooth, &filtAtkCrvSmooth, &filtDecCrvSmooth, &filtRelCrvSmooth,
        &level1Smooth, &level2Smooth, &unisonWidth, &noiseSmooth, &subOnSmooth, &detune1Smooth, &detune2Smooth
    };
    nowResting = std::none_of (all.begin(), all.end(), [] (const auto* s) { return s->isSmoothing(); });
    if (nowResting)
        takeSmoothed();   // the targets, for the whole block
}

// Each call moves every running smoother on by one step, so while any of them runs it may be
// called just once per sample. On resting smoothers it simply returns the targets.
void VoiceControl::takeSmoothed()
{
    auto& n = now;
    n.lfoRate = lfoRateSmooth.getNextValue();
    n.modwheelAmt = modwheelAmtSmooth.getNextValue();
    for (size_t d = 0; d < 4; ++d)
    {
        n.wheelDest[d] = modWheelDestWeight[d].getNextValue();
        n.lfoDest[d] = lfoDestWeight[d].getNextValue();
    }
    n.lfoDepth = lfoDepthSmooth.getNextValue();
    n.sub = subSmooth.getNextValue();
    n.fSustain = fSustainSmooth.getNextValue();
    n.filtAtk = filtAtkCrvSmooth.getNextValue();
    n.filtDec = filtDecCrvSmooth.getNextValue();
    n.filtRel = filtRelCrvSmooth.getNextValue();
    n.filterEnvAmt = filterEnvAmtSmooth.getNextValue();
    n.level1 = level1Smooth.getNextValue();
    n.level2 = level2Smooth.getNextValue();
    n.detune1 = detune1Smooth.getNextValue();
    n.detune2 = detune2Smooth.getNextValue();
    n.width = unisonWidth.getNextValue();
    n.subOn = subOnSmooth.getNextValue();
    n.noise = noiseSmooth.getNextValue();
}

//==============================================================================
// What the voice's notes set.

float VoiceControl::startNote (float f, float velocity, bool legato, bool fromSilence, bool restartSub)
{
    // A glide needs an open gate, a glide time above 0.01 and an earlier pitch to leave from;
    // otherwise the pitch jumps. Interrupted glides are evaluated by ratio, not by difference:
    // halfway from 220 to 440 Hz is about 311 Hz, not 330.
    if (legato && glideTime > 0.01f && glideTarget > 0.0f)
    {
        // Legato: glide from whatever pitch sounds now, also from the middle of a glide.
        if (glideLength > 0.0 && glidePos < glideLength)
            glideStart = glideStart * std::pow (juce::jmax (0.1f, glideTarget) / juce::jmax (0.1f, glideStart),
                                                (float) (glidePos / glideLength));
        else
            glideStart = glideTarget;
        // The glide lasts half the setting in seconds: 0.2 at 48000 Hz is 4800 samples. Length and
        // position are overwritten only now because the starting pitch above was worked out from
        // the old ones.
        glideLength = glideTime * 0.5 * sampleRate;
        glidePos = 0.0;
    }
    else
    {
        glideStart = f;
        glidePos = 0.0;
        // A length of 0 marks that no glide is under way; settled() and slideTo test for it.
        glideLength = 0.0;
    }

    // Stored after the branch, which still needs the previous note's target as its starting pitch.
    glideTarget = f;
    noteVelocity = juce::jlimit (0.0f, 1.0f, velocity);
    // Each note start drops the accent, so accent() takes effect only when called after the start
    // of the note it is meant for.
    accentActive = false;
    accentTarget = 0.0f;

    // When the voice still sounds, the filter envelope's level and the sub's phase are left alone
    // here, since a jump in either could click.
    if (fromSilence)
    {
        filterEnv.setLevel (0.0f);
        if (restartSub)
        {
            subPhase = 0.0;
            subHeldInc = 0.0;
        }
    }
    // Runs for legato notes too; a pitch change without a new filter attack goes through slideTo.
    filterEnv.start();
    return noteVelocity;
}

void VoiceControl::releaseNote()
{
    filterEnv.release();
}

void VoiceControl::slideTo (float hz)
{
    // Pitch moves from where it sounds now; no envelope restarts.
    float sounding = glideTarget;
    // Same ratio interpolation as in startNote. The floors of 0.1 Hz keep the division and the
    // power defined.
    if (glideLength > 0.0 && glidePos < glideLength)
        sounding = glideStart
            * (float) std::pow ((double) juce::jmax (0.1f, glideTarget) / (double) juce::jmax (0.1f, glideStart),
                                glidePos / glideLength);
    glideStart = sounding;
    // A slide always glides, even with the glide setting at zero: it then takes 0.06 s, or 2880
    // samples at 48000 Hz.
    glideLength = (glideTime > 0.01f ? glideTime * 0.5 : 0.06) * sampleRate;
    glidePos = 0.0;
    glideTarget = hz;
}

void VoiceControl::accent() noexcept
{
    // Only the flag and the target change here; accentAmount is not touched, so the accent comes
    // in without a step.
    accentActive = true;
    accentTarget = 1.0f;
}

void VoiceControl::pitchBend (int value14bit)
{
    // The centre 8192 becomes 0 and the range is two semitones each way: 0 gives -2, 12288 gives
    // +1 (ratio about 1.0595), and the top value 16383 stops just short of +2.
    const int v = juce::jlimit (-8192, 8191, value14bit - 8192);
    bendSemitones = (float) v / 8192.0f * 2.0f;
    bendRatio = std::pow (2.0f, bendSemitones / 12.0f);
}

void VoiceControl::resetControllers() noexcept
{
    modWheel = 0.0f;
    // The semitones and the ratio describe the same bend, so they are reset together; the pedal is
    // the voice's own state.
    bendSemitones = 0.0f;
    bendRatio = 1.0f;
}
} // namespace nolvengine
