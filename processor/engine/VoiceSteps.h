#pragma once
// Steps of the voice's per-sample control shared by the sample-by-sample path (VoiceRender.cpp)
// and the segment path (VoiceControl.cpp), which must give the same values bit for bit.
// Render thread.
#include <cmath>

#include "processor/dsp/FastMath.h"
#include "processor/engine/Voice.h"

namespace voicesteps
{
using nolvdsp::floorOf;
using nolvdsp::sin2Pi;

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
} // namespace voicesteps

// The sub's step of one sample, the same in both paths: its increment from the pitch (kept while
// the pitch and octave rest), its held increment, then a steady sine's phase handed on (its sine
// is taken after the segment) or the shaped wave, then the phase's advance.
inline void Voice::subSample (float fb, float subGain, int i) noexcept
{
    using namespace voicesteps;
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
