// Voice: oscillators, sub, noise, unison, envelopes, LFO, mod wheel, output gain and pan.
//
// All of this runs on the render thread, once per block (intake and block steps) or once per
// sample (renderVoiceSample, ampStage, panAndWrite); nothing here allocates.
#include "processor/PluginProcessor.h"

using P = nolvparams::ParamId;
#include "params/TempoDivisions.h"

#include <cmath>

using namespace nolvvoice;

namespace
{
// Taking the floor rather than truncating wraps negative input upward: -0.25 gives 0.75.
// lfoTempoSync relies on that for host positions before zero.
inline double fracD (double x) noexcept { return x - std::floor (x); }

// A stage ends when its position reaches 1. The margin keeps a stage of n samples n samples long
// when its time, stored as a float parameter, lands a hair above n samples.
constexpr double kStageEnd = 1.0 - 1.0e-6;

// Sets the ramp time first, then places current and target value together, so the next block
// starts level with no ramp left over from an earlier run.
inline void resetSmoother (juce::SmoothedValue<float>& s, double sr, double seconds, float value)
{
    s.reset (sr, seconds);
    s.setCurrentAndTargetValue (value);
}

inline void snap (juce::SmoothedValue<float>& s) noexcept
{
    s.setCurrentAndTargetValue (s.getTargetValue());
}

// One step of an envelope-like value towards a target, at most maxStep. (The comparisons pick
// what fmin and fmax would for these finite values, without the library calls.)
inline float slewTowards (float value, float target, float maxStep) noexcept
{
    // The step is clipped at the target, so the value lands on it exactly and does not overshoot:
    // from 0.45 towards 0.5 with a step of 0.1 the result is 0.5. maxStep has to be zero or
    // positive.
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
    // Phase is expected in 0 to 1, and the computed shapes span -1 to 1. Shape 1 starts at its
    // peak: phase 0 gives 1, phase 0.5 gives -1. An unknown shape gives 0, which leaves the LFO
    // without effect.
    switch (shape)
    {
        case 0: return (float) std::sin (kTwoPi * phase);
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
    // Both waves are read at the same phase and increment, so a wave change alters the shape but
    // not the pitch or position. The second wave is computed only while a fade runs.
    const float now = oscWave (phase, inc, fade.wave, width);
    if (! fade.fading())
        return now;
    return equalPowerMix (oscWave (phase, inc, fade.previous, width), now, fade.position);
}

inline double advancePhase (double phase, double inc) noexcept
{
    phase += inc;
    // floor copes with increments above one cycle: 0.9 plus 2.3 wraps to 0.2. Only the upper end
    // is wrapped, so the increment must not be negative.
    if (phase >= 1.0)
        phase -= std::floor (phase);
    return phase;
}
} // namespace

//==============================================================================
void NolvBassSynthAudioProcessor::constructVoice()
{
    for (size_t v = 0; v < unisonOsc.size(); ++v)
    {
        auto& u = unisonOsc[v];
        // Each copy gets its own start phases, so that the copies do not begin in step and add up
        // as one: copy 1 starts at 0.207 and 0.641, and copy 7 wraps from 1.029 to 0.029.
        // prepareVoice leaves these phases alone.
        u.phase1 = fracD (0.07 + 0.137 * (double) v);
        u.phase2 = fracD (0.41 + 0.231 * (double) v);
        u.heldInc1 = u.heldInc2 = 0.0;
    }

    // Room for every note number, so that playing never allocates.
    heldNotes.reserve (128);

    // Learned controllers move their parameters from the render thread: look each one up now.
    learnableParams.clear();
    // Entries stay in the order of learnableIds, so one index serves both lists. An id the
    // parameter state does not know gives a null entry, which keeps the later indices aligned.
    learnableParams.reserve (learnableIds.size());
    for (const auto& id : learnableIds)
        learnableParams.push_back (apvts.getParameter (id));
}

// Puts the voice in a silent start state and places the smoothers on the current parameter values.
// The scalings here (0.02 for detune, 0.04 for unison width, 0.72 for the sub) must match those in
// voiceIntake1 and voiceIntake2, or the first block would ramp from one scaling to the other.
void NolvBassSynthAudioProcessor::prepareVoice (double sr, int)
{
    subPhase = 0.0;
    subHeldInc = 0.0;
    lfoPhase = 0.0;
    vibratoPhase = 0.0;
    lfoHeldValue = 0.0f;

    resetSmoother (lfoDepthSmooth, sr, 0.020, params[P::lfoDepth]);
    resetSmoother (lfoRateSmooth, sr, 0.020, params[P::lfoRate]);
    resetSmoother (modwheelAmtSmooth, sr, 0.020, params[P::modwheelAmt]);
    resetSmoother (panSmooth, sr, 0.020, params[P::pan]);
    resetSmoother (outputSmooth, sr, 0.020, params[P::output]);
    resetSmoother (trimSmooth, sr, 0.020, presetTrim.load (std::memory_order_relaxed));

    resetSmoother (ampAtkCrvSmooth, sr, 0.020, params[P::ampAtkCrv]);
    resetSmoother (ampDecCrvSmooth, sr, 0.020, params[P::ampDecCrv]);
    resetSmoother (ampRelCrvSmooth, sr, 0.020, params[P::ampRelCrv]);
    resetSmoother (filtAtkCrvSmooth, sr, 0.020, params[P::filtAtkCrv]);
    resetSmoother (filtDecCrvSmooth, sr, 0.020, params[P::filtDecCrv]);
    resetSmoother (filtRelCrvSmooth, sr, 0.020, params[P::filtRelCrv]);

    for (size_t k = 0; k < 8; ++k)
    {
        // Only the ramp times are set here. The values depend on the number of copies, so
        // unisonBlockStep places them while smoothersPrimed is still false.
        unisonGain[k].reset (sr, 0.015);
        unisonSpread[k].reset (sr, 0.015);
    }

    resetSmoother (sustainSmooth, sr, 0.020, params[P::sustain]);
    resetSmoother (fSustainSmooth, sr, 0.020, params[P::fSustain]);

    lfoShapeNow = lfoShapeBefore = (int) params[P::lfoShape];
    // A fade position of 1 means no shape crossfade is running.
    lfoShapeFade = 1.0f;
    lfoShapeFadeStep = 1.0f;
    lfoSmoothed = 0.0f;
    // Factor per sample by which a phase error against the host shrinks. At 48 kHz, 25 ms is 1200
    // samples, so the factor is about 0.99917 and the error falls to 1/e after those 1200 samples.
    lfoSyncDecay = std::exp (-1.0 / (0.025 * sr));
    lfoSyncRunning = false;

    const int lfoDest = (int) params[P::lfoDest];
    for (int d = 0; d < 4; ++d)
        resetSmoother (lfoDestWeight[(size_t) d], sr, 0.015, d == lfoDest ? 1.0f : 0.0f);

    resetSmoother (level1Smooth, sr, 0.020, params[P::level1]);
    resetSmoother (level2Smooth, sr, 0.020, params[P::level2]);
    resetSmoother (noiseSmooth, sr, 0.020, params[P::noise]);
    resetSmoother (subSmooth, sr, 0.020, params[P::sub]);
    resetSmoother (unisonWidth, sr, 0.020, 0.04f * params[P::unisonDetune]);

    resetSmoother (filterEnvAmtSmooth, sr, 0.020, params[P::filterEnvAmt]);
    resetSmoother (detune1Smooth, sr, 0.020, 1.0f + 0.02f * params[P::detune1]);
    resetSmoother (detune2Smooth, sr, 0.020, 1.0f + 0.02f * params[P::detune]);

    const int wheelDest = (int) params[P::modwheelDest];
    // The d + 1 shift makes destination 0 match no weight, so the wheel then drives nothing. The
    // LFO destinations above have no such off position.
    for (int d = 0; d < 4; ++d)
        resetSmoother (modWheelDestWeight[(size_t) d], sr, 0.020, d + 1 == wheelDest ? 1.0f : 0.0f);

    for (auto& s : unisonDrift)
        resetSmoother (s, sr, 0.050, 1.0f);
    resetSmoother (subOnSmooth, sr, 0.020, params[P::subOn] > 0.5f ? 0.72f : 0.0f);

    for (size_t k = 0; k < 8; ++k)
    {
        // From copy 2 upwards this starts beyond 1 (copy 7 at 5.5237). The sine is periodic, so
        // the drift is unaffected while unisonBlockStep takes off one whole cycle per block.
        driftPhaseA[k] = 0.7891 * (double) k;
        driftPhaseB[k] = 0.1234 * (double) k;
    }

    // A negative width marks "not set yet": renderVoiceSample then takes the target at once
    // instead of slewing up from an arbitrary width.
    pwNow[0] = pwNow[1] = -1.0f;
    // The fixed seed makes noise and held LFO values run through the same sequence after every
    // prepare.
    randomSeed = 12345;
    // The cache must be emptied here: the LFO step it holds is looked up by rate alone but
    // computed with the sample rate, so an entry from an earlier sample rate would give the wrong
    // speed.
    voiceCache = {};

    ampEnvStage = filterEnvStage = envIdle;
    ampEnvLevel = ampEnvReleaseFrom = ampEnvAttackFrom = 0.0f;
    ampEnvPos = filterEnvPos = 0.0;
    filterEnvLevel = filterEnvReleaseFrom = filterEnvAttackFrom = 0.0f;
    filterEnvVelScale = 1.0f;
    accentAmount = 0.0f;
    ampEnvLevelShown.store (0.0f, std::memory_order_relaxed);
    ampEnvStageShown.store (0, std::memory_order_relaxed);
    filterEnvLevelShown.store (0.0f, std::memory_order_relaxed);
    filterEnvStageShown.store (0, std::memory_order_relaxed);

    lfoDepthNow = 0.0f;
    lfoFilterMult = lfoPitchMult = vibratoMult = lfoAmpMult = 1.0f;
    lfoPanOffset = modWheelCutoffScale = 0.0f;
    voicePreFilter = voiceSignal = voiceOutGain = 0.0f;
    voiceBlockLength = voiceSampleIndex = 0;
}

// Ends the ramps by jumping to their targets. A new voice smoother has to be added here as well,
// or it would still ramp where the others jump. unisonGain and unisonSpread are left out because
// unisonBlockStep places them itself.
void NolvBassSynthAudioProcessor::snapVoiceSmoothers()
{
    for (auto* s : { &lfoDepthSmooth, &lfoRateSmooth, &modwheelAmtSmooth, &subOnSmooth,
                     &ampAtkCrvSmooth, &ampDecCrvSmooth, &ampRelCrvSmooth, &sustainSmooth,
                     &filtAtkCrvSmooth, &filtDecCrvSmooth, &filtRelCrvSmooth, &fSustainSmooth,
                     &detune1Smooth, &detune2Smooth, &filterEnvAmtSmooth, &level1Smooth, &level2Smooth,
                     &noiseSmooth, &subSmooth, &unisonWidth, &panSmooth, &outputSmooth, &trimSmooth })
        snap (*s);

    for (auto& s : lfoDestWeight)
        snap (s);
    for (auto& s : modWheelDestWeight)
        snap (s);
    for (auto& s : unisonDrift)
        snap (s);
}

//==============================================================================
// Per block.

void NolvBassSynthAudioProcessor::voiceIntake1 (const BlockParams& p)
{
    osc1Fade.blockUpdate ((int) p[P::osc1Wave], sampleRate);
    osc2Fade.blockUpdate ((int) p[P::osc2Wave], sampleRate);
    // Only targets are stored; renderVoiceSample moves the actual widths towards them at a speed
    // tied to the pitch.
    pwTarget[0] = p[P::pulseWidth];
    pwTarget[1] = p[P::pulseWidth2];

    // Whole octaves times whole semitones: octave -1 with coarse 7 gives 0.5 * 1.498 = 0.749. The
    // factor is not smoothed, so a change takes effect from the first sample of the block.
    osc1PitchFactor = std::exp2 ((float) (int) p[P::octave]) * std::exp2 ((float) (int) p[P::coarse1] / 12.0f);
    osc2PitchFactor = std::exp2 ((float) (int) p[P::octave2]) * std::exp2 ((float) (int) p[P::coarse] / 12.0f);

    // The clamp keeps the count within the eight-entry unison arrays and above zero.
    unisonCount = juce::jlimit (1, 8, (int) p[P::unisonVoices]);

    lfoDepthSmooth.setTargetValue (p[P::lfoDepth]);
    lfoRateSmooth.setTargetValue (p[P::lfoRate]);
    modwheelAmtSmooth.setTargetValue (p[P::modwheelAmt]);

    const int shape = (int) p[P::lfoShape];
    if (shape != lfoShapeNow)
    {
        // The fade starts from the shape that was current, even if that one was still fading in.
        // It lasts 15 ms, 720 samples at 48 kHz, and the floor of one sample keeps the step at 1
        // or below.
        lfoShapeBefore = lfoShapeNow;
        lfoShapeNow = shape;
        lfoShapeFade = 0.0f;
        lfoShapeFadeStep = (float) (1.0 / juce::jmax (1.0, 0.015 * sampleRate));
    }

    const int dest = (int) p[P::lfoDest];
    for (int d = 0; d < 4; ++d)
        lfoDestWeight[(size_t) d].setTargetValue (d == dest ? 1.0f : 0.0f);

    // Envelope times are read once per block and not smoothed.
    auto rate = [this] (float seconds) { return 1.0 / juce::jmax (1.0, (double) seconds * sampleRate); };
    // Rates are the share of a stage covered per sample: 10 ms at 48 kHz gives 1/480. A time of
    // zero gives 1, so the stage ends on its first sample. A stage already running keeps its
    // position and goes on at the new speed.
    ampAttackRate = rate (p[P::attack]);
    ampDecayRate = rate (p[P::decay]);
    ampReleaseRate = rate (p[P::release]);
}

void NolvBassSynthAudioProcessor::lfoTempoSync (const BlockParams& p, const BlockTransport& t)
{
    // unisonBlockStep scales its drift by this length and renderVoiceSample counts from this
    // index, so this method has to run before both in each block.
    voiceBlockLength = t.numSamples;
    voiceSampleIndex = 0;

    double r = p[P::lfoRate];
    lfoSynced = params[P::lfoSync] > 0.5f;
    lfoFollowHost = false;

    if (lfoSynced)
    {
        const auto& div = nolvparams::lfoDivision ((int) params[P::lfoDiv]);
        // A division given in bars follows the time signature: two bars of 3/4 are 6 quarters.
        // Otherwise the length is a fixed number of quarters.
        lfoPeriodQuarters = div.bars > 0.0 ? div.bars * t.barLengthQuarters : div.beats;
        // Cycles per second: at 120 bpm a period of one quarter gives 2 Hz, one of 6 quarters
        // 0.333 Hz. The floor of 1 bpm keeps the rate above zero if the host reports no usable
        // tempo.
        r = juce::jmax (1.0, hostBpm) / (60.0 * lfoPeriodQuarters);
        lfoSyncInc = r / sampleRate;

        lfoFollowHost = t.playing && t.hasPpqPosition;
        if (lfoFollowHost)
        {
            lfoSyncOffset = 0.0;
            if (t.hasLastBarStart)
            {
                const double bar = t.barLengthQuarters;
                // Shifts the host position so that the last bar line falls on a multiple of the
                // bar length, as it may not after a change of time signature. With 3-quarter bars
                // and a bar line at 4, the offset is 3 - 4 = -1, so position 4 counts as 3 and a
                // bar-long LFO starts on the bar.
                lfoSyncOffset = std::round (t.ppqLastBarStart / bar) * bar - t.ppqLastBarStart;
            }
            // Until a first block has finished, the phase is set straight to the host's; from then
            // on renderVoiceSample glides towards it.
            if (! lfoSyncRunning)
                lfoPhase = fracD ((t.ppqPosition + lfoSyncOffset) / lfoPeriodQuarters);
        }
    }

    // One-pole smoothing that rounds the jumps of the stepped shapes. Its time constant is 3 % of
    // a cycle but at most 1.5 ms, so the cap applies below 20 Hz; at 40 Hz it is 0.75 ms, and fast
    // LFOs keep their depth.
    lfoSmoothCoef = (float) (1.0 - std::exp (-1.0 / juce::jmax (1.0, juce::jmin (0.03 / juce::jmax (r, 0.01), 0.0015) * sampleRate)));

    // Block copies for the note starts of this block.
    glideTime = p[P::glide];
    // renderVoiceSample also reads this on every sample, to scale the filter envelope by velocity.
    velAmount = p[P::velAmt];
}

void NolvBassSynthAudioProcessor::voiceIntake2 (const BlockParams& p)
{
    subPhaseResetOn = p[P::subPhaseReset] > 0.5f;
    subFade.blockUpdate ((int) p[P::subWave], sampleRate);
    subOctFactor = std::exp2 ((float) (int) p[P::subOct]);
    // The switch is smoothed as a gain between 0 and 0.72, so turning the sub on or off in a held
    // note fades instead of clicking.
    subOnSmooth.setTargetValue (p[P::subOn] > 0.5f ? 0.72f : 0.0f);

    ampAtkCrvSmooth.setTargetValue (p[P::ampAtkCrv]);
    ampDecCrvSmooth.setTargetValue (p[P::ampDecCrv]);
    ampRelCrvSmooth.setTargetValue (p[P::ampRelCrv]);
    sustainSmooth.setTargetValue (p[P::sustain]);
    filtAtkCrvSmooth.setTargetValue (p[P::filtAtkCrv]);
    filtDecCrvSmooth.setTargetValue (p[P::filtDecCrv]);
    filtRelCrvSmooth.setTargetValue (p[P::filtRelCrv]);
    fSustainSmooth.setTargetValue (p[P::fSustain]);

    auto rate = [this] (float seconds) { return 1.0 / juce::jmax (1.0, (double) seconds * sampleRate); };
    filtAttackRate = rate (p[P::fAttack]);
    filtDecayRate = rate (p[P::fDecay]);
    filtReleaseRate = rate (p[P::fRelease]);
    // An accented note runs its filter decay in half the set time: 0.4 s becomes 0.2 s.
    accentDecayRate = 2.0 * filtDecayRate;

    // A frequency ratio: a detune of 0.5 gives 1.01, about 17 cents sharp.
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

void NolvBassSynthAudioProcessor::unisonBlockStep (const BlockParams&)
{
    // Needs unisonCount from voiceIntake1 and voiceBlockLength from lfoTempoSync, so both must
    // have run for this block.
    const int c = unisonCount;
    const int n = juce::jmin (8, c);

    for (int k = 0; k < 8; ++k)
    {
        auto& gain = unisonGain[(size_t) k];
        auto& spread = unisonSpread[(size_t) k];
        const float gainTarget = k < c ? 1.0f : 0.0f;
        float spreadTarget = spread.getTargetValue();   // inactive copies keep theirs
        // Spreads the active copies evenly from -1 to 1: three copies get -1, 0 and 1. A single
        // copy sits at 0, which also avoids dividing by n - 1 = 0.
        if (k < c)
            spreadTarget = c >= 2 ? 2.0f * ((float) k / (float) (n - 1) - 0.5f) : 0.0f;

        if (! smoothersPrimed)
        {
            gain.setCurrentAndTargetValue (gainTarget);
            spread.setCurrentAndTargetValue (spreadTarget);
        }
        else
        {
            gain.setTargetValue (gainTarget);
            spread.setTargetValue (spreadTarget);
        }
    }

    // Jumps to the targets as they stand at this moment, so a target set later in the block still
    // ramps.
    if (! smoothersPrimed)
        snapSmoothersToTargets();

    // Copies above the count keep sounding until they have faded out.
    unisonRenderCount = n;
    // Searching downwards finds the highest copy still audible, and rendering up to it covers
    // those below. Going from 5 copies to 2, copies 2 to 4 stay in the loop until their gains
    // reach 1.0e-5; their gain ramps move only while they are rendered.
    for (int k = 7; k >= c; --k)
    {
        if (unisonGain[(size_t) k].getCurrentValue() > 1.0e-5f)
        {
            unisonRenderCount = k + 1;
            break;
        }
    }

    // Slow drift of each copy around the note; the gain-weighted mean stays on pitch.
    const double blockSeconds = (double) voiceBlockLength / sampleRate;
    float cents[8] {};
    double weighted = 0.0, gainSum = 0.0;
    for (size_t k = 0; k < 8; ++k)
    {
        driftPhaseA[k] += (0.113 + 0.019 * (double) k) * blockSeconds;
        driftPhaseB[k] += (0.071 + 0.013 * (double) k) * blockSeconds;
        // One subtraction per block is enough, as the fastest drift here takes about 4 seconds per
        // cycle.
        if (driftPhaseA[k] >= 1.0)
            driftPhaseA[k] -= 1.0;
        if (driftPhaseB[k] >= 1.0)
            driftPhaseB[k] -= 1.0;

        // The two slow sines together stay within 1.2 cents either way, and kVoiceTol adds a fixed
        // offset per copy.
        cents[k] = (float) (1.2 * (0.6 * std::sin (kTwoPi * driftPhaseA[k]) + std::sin (kTwoPi * driftPhaseB[k])) / 1.6
                            + 0.6 * kVoiceTol[k]);
        const double g = unisonGain[k].getCurrentValue();
        weighted += cents[k] * g;
        gainSum += g;
    }
    // Weighting by gain lets a copy fade in or out without a jump in the mean. Two full copies at
    // 1.0 and -0.4 cents have a mean of 0.3 and end at 0.7 and -0.7. A copy sounding alone is its
    // own mean, so it does not drift at all. The guard covers the case that all gains are near
    // zero.
    const float mean = gainSum > 1.0e-6 ? (float) (weighted / gainSum) : 0.0f;
    for (size_t k = 0; k < 8; ++k)
        unisonDrift[k].setTargetValue (std::exp2 ((cents[k] - mean) / 1200.0f));
}

void NolvBassSynthAudioProcessor::outputTargets (const BlockParams& p)
{
    panSmooth.setTargetValue (p[P::pan]);
    outputSmooth.setTargetValue (p[P::output]);
    // The trim can be changed by another thread at any time; reading it once per block and ramping
    // to it keeps such a change from stepping the level.
    trimSmooth.setTargetValue (presetTrim.load (std::memory_order_relaxed));
}

void NolvBassSynthAudioProcessor::publishVoiceMeters()
{
    // The envelope peaks at velocityGain, so dividing shows a soft note at full scale too: level
    // 0.4 with gain 0.5 shows 0.8. The clamp matters when the level is still above the present
    // gain.
    const float shownLevel = velocityGain > 1.0e-6f ? juce::jlimit (0.0f, 1.0f, ampEnvLevel / velocityGain) : 0.0f;
    ampEnvLevelShown.store (shownLevel, std::memory_order_relaxed);
    ampEnvStageShown.store (ampEnvStage, std::memory_order_relaxed);
    filterEnvLevelShown.store (juce::jlimit (0.0f, 1.0f, filterEnvLevel), std::memory_order_relaxed);
    filterEnvStageShown.store (filterEnvStage, std::memory_order_relaxed);
    // Not just for display: from the next block on, a synced LFO glides to the host position
    // instead of jumping to it. prepareVoice clears the flag.
    lfoSyncRunning = true;
}

//==============================================================================
// Per sample.

float NolvBassSynthAudioProcessor::renderVoiceSample (const BlockTransport& t)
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

    // Fetched in synced mode too, so the ramp keeps moving and the rate is up to date when sync is
    // switched off.
    const float rateNow = lfoRateSmooth.getNextValue();
    if (! lfoSynced)
    {
        lfoPhase += voiceCache.lfoRateStep.get (rateNow, [sr] (float r) { return r / sr; });
        if (lfoPhase >= 1.0)
        {
            lfoPhase -= 1.0;
            // A new random value is drawn only when the phase wraps, which holds shape 4 steady
            // for a whole cycle.
            lfoHeldValue = nextRandom (randomSeed);
        }
    }
    else
    {
        double p = lfoPhase + lfoSyncInc;
        if (lfoFollowHost)
        {
            // The LFO value for this sample was read above, so the phase worked out here belongs
            // to the next one, hence the + 1.
            double h = t.ppqPosition + (double) (voiceSampleIndex + 1) / t.samplesPerQuarter;
            const double loopLength = t.loopEnd - t.loopStart;
            if (t.looping && loopLength > 1.0e-9 && t.ppqPosition < t.loopEnd && h >= t.loopEnd - 1.0e-9)
            {
                // Folds a position past the loop end back inside the loop: with a loop from 4 to
                // 8, 8.5 becomes 4.5. A remainder within 1.0e-9 of the loop length counts as the
                // loop start, so rounding cannot leave the phase at the end of the loop.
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
                // d is the error taken the short way round the cycle, at most half a cycle: p =
                // 0.95 and target = 0.05 give -0.1, not 0.9. p may therefore land outside 0 to 1,
                // which the step below allows for.
                d *= lfoSyncDecay;
                p = std::abs (d) < 1.0e-9 ? target : target + d;
            }
            else
            {
                p = target;
            }
        }

        // Moves by the short way round instead of assigning p, so that a new cycle is noticed even
        // when p has already wrapped: from 0.98 to 0.01 is a step of 0.03 to 1.01, which wraps and
        // draws a new held value.
        lfoPhase += (p - lfoPhase) - std::floor (p - lfoPhase + 0.5);
        if (lfoPhase >= 1.0)
        {
            lfoPhase -= 1.0;
            lfoHeldValue = nextRandom (randomSeed);
        }
        else if (lfoPhase < 0.0)
        {
            // Gliding backwards over the cycle start is not a new cycle, so the held value stays.
            lfoPhase += 1.0;
        }
    }

    //-- mod wheel and LFO destinations ---------------------------------------------------
    vibratoPhase += 6.0 / sr;
    // The vibrato runs at a fixed 6 Hz, independent of the LFO, and keeps running with the wheel
    // down.
    if (vibratoPhase >= 1.0)
        vibratoPhase -= 1.0;

    const float wheel = modwheelAmtSmooth.getNextValue() * modWheel;
    const float wDepth = modWheelDestWeight[0].getNextValue();
    const float wCutoff = modWheelDestWeight[1].getNextValue();
    const float wVibrato = modWheelDestWeight[2].getNextValue();
    const float wSub = modWheelDestWeight[3].getNextValue();

    const float depth = juce::jlimit (0.0f, 1.0f, lfoDepthSmooth.getNextValue() + wheel * wDepth);
    lfoDepthNow = depth;
    modWheelCutoffScale = wCutoff * wheel * 1.5f;
    // With the wheel down or routed elsewhere the vibrato term is 0 and its multiplier exactly 1:
    // its sine is only needed otherwise.
    if (wheel == 0.0f || wVibrato == 0.0f)
    {
        vibratoMult = 1.0f;
    }
    else
    {
        const float vib = (float) std::sin (kTwoPi * vibratoPhase);
        // With wheel and weight at 1 the pitch swings one semitone either way, a factor of up to
        // 1.0595.
        vibratoMult = std::exp2 (vib * wheel * wVibrato / 12.0f);
    }
    subLevelNow = juce::jlimit (0.0f, 1.0f, subSmooth.getNextValue() + wheel * wSub);

    const float lfo = lfoSmoothed;
    const float wFilter = lfoDestWeight[0].getNextValue();
    const float wPitch = lfoDestWeight[1].getNextValue();
    const float wAmp = lfoDestWeight[2].getNextValue();
    const float wPan = lfoDestWeight[3].getNextValue();
    // Squaring the depth makes low settings finer: at full depth the exponent reaches 3.5, at half
    // depth only 0.875. The pitch line below is linear and reaches one semitone.
    lfoFilterMult = exp2OrOne (3.5f * depth * depth * lfo * wFilter);
    lfoPitchMult = exp2OrOne (depth * lfo * wPitch / 12.0f);
    lfoAmpMult = 1.0f + 0.5f * depth * lfo * wAmp;
    lfoPanOffset = 0.5f * depth * lfo * wPan;

    //-- filter envelope --------------------------------------------------------------
    {
        // The level is computed from the position in the stage, not from the last level. Decay
        // aims at the sustain value of the moment, so a sustain change during decay joins up
        // without a step. Reaching sustain leaves filterEnvPos at its end, so a release has to
        // start by setting it to 0.
        const float fs = juce::jlimit (0.0f, 1.0f, fSustainSmooth.getNextValue());
        const float atkCrv = filtAtkCrvSmooth.getNextValue();
        const float decCrv = filtDecCrvSmooth.getNextValue();
        const float relCrv = filtRelCrvSmooth.getNextValue();

        switch (filterEnvStage)
        {
            case envAttack:
                filterEnvPos += filtAttackRate;
                if (filterEnvPos >= kStageEnd)
                {
                    filterEnvLevel = 1.0f;
                    filterEnvStage = envDecay;
                    filterEnvPos = 0.0;
                }
                else
                {
                    // Starting from filterEnvAttackFrom lets a retriggered note rise from the
                    // level it had. Filter curves use cache slots 3 to 5 and ampStage uses 0 to 2;
                    // sharing a slot between different curve values would recompute it on every
                    // sample.
                    filterEnvLevel = filterEnvAttackFrom + (1.0f - filterEnvAttackFrom) * envCurve ((float) filterEnvPos, atkCrv, voiceCache.curve[3].get (atkCrv, envCurveDenominator));
                }
                break;
            case envDecay:
                filterEnvPos += accentActive ? accentDecayRate : filtDecayRate;
                if (filterEnvPos >= kStageEnd)
                {
                    filterEnvLevel = fs;
                    filterEnvStage = envSustain;
                }
                else
                {
                    filterEnvLevel = 1.0f + (fs - 1.0f) * envCurve ((float) filterEnvPos, decCrv, voiceCache.curve[4].get (decCrv, envCurveDenominator));
                }
                break;
            case envSustain:
                filterEnvLevel = fs;
                break;
            case envRelease:
                filterEnvPos += filtReleaseRate;
                if (filterEnvPos >= kStageEnd)
                {
                    filterEnvStage = envIdle;
                    filterEnvLevel = 0.0f;
                }
                else
                {
                    filterEnvLevel = filterEnvReleaseFrom * (1.0f - envCurve ((float) filterEnvPos, relCrv, voiceCache.curve[5].get (relCrv, envCurveDenominator)));
                }
                break;
            default:
                filterEnvLevel = 0.0f;
                break;
        }

        // A full change from 0 to 1 takes 5 ms, 240 samples at 48 kHz, so a new note's velocity or
        // accent does not step the filter.
        const float step = (float) (1.0 / (0.005 * sr));
        // With velAmount at 1, velocity 0 scales to 0.4, 0.5 to 0.7 and 1 to 1.
        filterEnvVelScale = slewTowards (filterEnvVelScale, 1.0f - 0.6f * velAmount * (1.0f - noteVelocity), step);
        accentAmount = slewTowards (accentAmount, accentTarget, step);
        filterEnvAmtNow = filterEnvAmtSmooth.getNextValue();
    }

    //-- pitch ----------------------------------------------------------------------
    float f = glideTarget;
    if (glideLength > 0.0 && glidePos < glideLength)
    {
        // Interpolates by ratio, so the glide covers equal intervals in equal times: halfway from
        // 55 to 110 Hz is 77.8 Hz. The 0.1 floors keep the ratio finite when a frequency is zero.
        f = glideStart * std::pow (juce::jmax (0.1f, glideTarget) / juce::jmax (0.1f, glideStart),
                                   (float) (glidePos / glideLength));
        glidePos += 1.0;
    }
    // The 20 Hz floor applies before bend and modulation, which can still take the result lower.
    const float fb = juce::jmax (20.0f, f) * bendRatio * lfoPitchMult * vibratoMult;
    voiceBaseFreq = fb;

    // Limits the pulse width to a change of 0.25 per cycle of the note: at 100 Hz and 48 kHz,
    // about 0.00052 per sample.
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
        // Sums the squared gains so that the level can be evened out after the loop.
        power += g * g;

        // The phase moves by the exact increment; the held one only goes to the wave functions, so
        // holding it does not affect the pitch.
        u.phase1 = advancePhase (u.phase1, inc1);
        u.phase2 = advancePhase (u.phase2, inc2);
    }
    // The fades advance once per sample, outside the loop over copies; inside it they would run
    // faster with more copies.
    osc1Fade.advance (sr);
    osc2Fade.advance (sr);
    // Dividing by the root of the power keeps the loudness about even as copies are added: one
    // copy is scaled by 0.5, four by 0.25. The floor avoids a division by zero.
    const float oscSum = sum * 0.5f / std::sqrt (juce::jmax (power, 1.0e-4f));

    //-- sub and noise ------------------------------------------------------------------
    const double subInc = (double) subOctFactor * fb / sr;
    // The sub follows the note frequency without unison spread or drift, so it stays one steady
    // tone under the copies.
    subHeldInc = heldIncrement (subHeldInc, subInc, subPhase, false, 0.0);
    float subOut = subShape (subPhase, subHeldInc, subFade.wave);
    if (subFade.fading())
        subOut = equalPowerMix (subShape (subPhase, subHeldInc, subFade.previous), subOut, subFade.position);
    subFade.advance (sr);
    subPhase = advancePhase (subPhase, subInc);
    const float subGain = subOnSmooth.getNextValue();

    // Noise and the held LFO values draw from the same random sequence, so an extra draw anywhere
    // shifts both.
    const float noise = nextRandom (randomSeed);
    const float pre = oscSum + subOut * subLevelNow * subGain + noise * noiseSmooth.getNextValue() * 0.28f;

    voicePreFilter = pre;
    ++voiceSampleIndex;
    return pre;
}

float NolvBassSynthAudioProcessor::ampStage (float x)
{
    // This envelope runs from 0 to velocityGain rather than to 1, so velocity is already in the
    // level. Smoothers and position move on each call, so it must be called exactly once per
    // sample.
    const float peak = velocityGain;
    const float sus = juce::jmax (0.0f, sustainSmooth.getNextValue() * velocityGain);
    const float atkCrv = ampAtkCrvSmooth.getNextValue();
    const float decCrv = ampDecCrvSmooth.getNextValue();
    const float relCrv = ampRelCrvSmooth.getNextValue();

    switch (ampEnvStage)
    {
        case envAttack:
            ampEnvPos += ampAttackRate;
            if (ampEnvPos >= kStageEnd)
            {
                ampEnvLevel = peak;
                ampEnvStage = envDecay;
                ampEnvPos = 0.0;
            }
            else
            {
                // Rises from the level at the note start, so a retriggered note does not drop to
                // zero and click.
                ampEnvLevel = ampEnvAttackFrom + (peak - ampEnvAttackFrom) * envCurve ((float) ampEnvPos, atkCrv, voiceCache.curve[0].get (atkCrv, envCurveDenominator));
            }
            break;
        case envDecay:
            ampEnvPos += ampDecayRate;
            if (ampEnvPos >= kStageEnd)
            {
                ampEnvLevel = sus;
                ampEnvStage = envSustain;
            }
            else
            {
                ampEnvLevel = peak + (sus - peak) * envCurve ((float) ampEnvPos, decCrv, voiceCache.curve[1].get (decCrv, envCurveDenominator));
            }
            break;
        case envSustain:
            ampEnvLevel = sus;
            break;
        case envRelease:
            ampEnvPos += ampReleaseRate;
            if (ampEnvPos >= kStageEnd)
            {
                ampEnvStage = envIdle;
                ampEnvLevel = 0.0f;
            }
            else
            {
                // Scales down from the level at which the release began, so a note let go during
                // attack or decay fades from where it was.
                ampEnvLevel = ampEnvReleaseFrom * (1.0f - envCurve ((float) ampEnvPos, relCrv, voiceCache.curve[2].get (relCrv, envCurveDenominator)));
            }
            break;
        default:
            ampEnvLevel = 0.0f;
            break;
    }

    const float gain = ampEnvLevel * 1.5f * outputSmooth.getNextValue() * trimSmooth.getNextValue() * lfoAmpMult;
    // Keeps the signal before the gain and the gain itself separately, next to the product that is
    // returned.
    voiceSignal = x;
    voiceOutGain = gain;
    return x * gain;
}

void NolvBassSynthAudioProcessor::panAndWrite (float x, float* left, float* right, int i)
{
    // Maps a pan of -1 to 1 onto 0 to 1, then adds the LFO offset; the clamp stops pan and LFO
    // together from passing hard left or right.
    const float position = juce::jlimit (0.0f, 1.0f, panSmooth.getNextValue() * 0.5f + 0.5f + lfoPanOffset);
    // The gains change only when the position does (a pan move or LFO pan).
    const auto [gl, gr] = voiceCache.pan.get (position, [] (float pos)
    {
        // A quarter circle keeps the summed power constant: the centre, 0.5, gives both sides
        // 0.707, and 0 gives left 1 and right 0.
        const double theta = (double) pos * kPi * 0.5;
        return std::pair<float, float> { (float) std::cos (theta), (float) std::sin (theta) };
    });

    left[i] = x * gl + haloOutL * gl;
    // Without a right buffer only the left one is written, still with its pan gain.
    if (right != nullptr)
        right[i] = x * gr + haloOutR * gr;
}
