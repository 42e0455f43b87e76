#pragma once
// Building blocks of the voice: band-limited oscillator waves, the wave crossfade record, the
// held-increment rule, the envelope curve law and the shared noise generator. Everything here is
// allocation-free and safe on the render thread.
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "processor/dsp/FastMath.h"
#include "processor/dsp/Memo.h"

namespace nolvdsp
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Oscillator wave numbers ("osc1Wave", "osc2Wave").
enum OscWave { waveSaw = 0, waveSquare = 1, waveTriangle = 2, waveSine = 3, wavePulse = 4 };

// Residual of a unit step smoothed over two samples (t in samples from the step, t > 0 after it).
inline double stepResidual2 (double t) noexcept
{
    if (t > -1.0 && t < 0.0)
        return (t + 1.0) * (t + 1.0) * 0.5;
    if (t >= 0.0 && t < 1.0)
        return -(1.0 - t) * (1.0 - t) * 0.5;
    return 0.0;
}

// Four-point residual: the integrated cubic B-spline minus the unit step. Smoother than the
// two-point one, used when a period spans at least four samples.
inline double stepResidual4 (double t) noexcept
{
    if (t <= -2.0 || t >= 2.0)
        return 0.0;
    if (t < -1.0)
    {
        const double u = t + 2.0;
        return u * u * u * u / 24.0;
    }
    const double t2 = t * t, t3 = t2 * t, t4 = t2 * t2;
    if (t < 0.0)
        return -t4 / 8.0 - t3 / 3.0 + 2.0 * t / 3.0 + 0.5;
    if (t < 1.0)
        return t4 / 8.0 - t3 / 3.0 + 2.0 * t / 3.0 - 0.5;
    const double u = 2.0 - t;
    return -u * u * u * u / 24.0;
}

// Residual of a slope change (the triangle's corners), always two-point.
inline double slopeResidual (double t) noexcept
{
    const double a = std::abs (t);
    if (a >= 1.0)
        return 0.0;
    const double u = 1.0 - a;
    return u * u * u / 6.0;
}

// Signed distance in samples from a point p of the cycle, wrapped to the nearer side.
inline double distanceTo (double a, double p, double e) noexcept
{
    double t = (a - p) * e;
    if (t > e * 0.5)
        t -= e;
    else if (t < -e * 0.5)
        t += e;
    return t;
}

// Whether the point p of the cycle is more than two increments away from a (either way round):
// there every residual is zero, and a wave is its naive shape. (A residual reaches two samples
// from its step; two increments are two samples.)
inline bool farFrom (double a, double p, double d) noexcept
{
    const double gap = std::abs (a - p);
    return gap >= 2.0 * d && gap <= 1.0 - 2.0 * d;
}

// One sample of a band-limited wave at phase a (0..1) with increment d (cycles per sample).
// Increments outside (0, 0.5) get the naive wave. Away from the wave's corners the residuals
// are zero and their terms are skipped (the value is the same).
inline float oscWave (double a, double d, int wave, float pulseWidth) noexcept
{
    const double w = (double) (pulseWidth < 0.05f ? 0.05f : (pulseWidth > 0.95f ? 0.95f : pulseWidth));
    const bool correct = d > 0.0 && d < 0.5;

    switch (wave)
    {
        case waveSaw:
        {
            const double naive = 2.0 * a - 1.0;
            if (! correct || farFrom (a, 0.0, d))
                return (float) naive;
            const double e = 1.0 / d;
            const double t0 = a <= 0.5 ? a * e : (a - 1.0) * e;
            const double r = e >= 4.0 ? stepResidual4 (t0) : stepResidual2 (t0);
            return (float) (naive - 2.0 * r);
        }
        case waveSquare:
        {
            const double naive = a < 0.5 ? 1.0 : -1.0;
            if (! correct || (farFrom (a, 0.0, d) && farFrom (a, 0.5, d)))
                return (float) naive;
            const double e = 1.0 / d;
            const double t0 = a <= 0.5 ? a * e : (a - 1.0) * e;
            const double th = distanceTo (a, 0.5, e);
            const bool four = e >= 4.0;
            const double r0 = four ? stepResidual4 (t0) : stepResidual2 (t0);
            const double rh = four ? stepResidual4 (th) : stepResidual2 (th);
            return (float) (naive + 2.0 * r0 - 2.0 * rh);
        }
        case waveTriangle:
        {
            const double naive = 4.0 * std::abs (a - 0.5) - 1.0;
            if (! correct || (farFrom (a, 0.0, d) && farFrom (a, 0.5, d)))
                return (float) naive;
            const double e = 1.0 / d;
            const double t0 = a <= 0.5 ? a * e : (a - 1.0) * e;
            const double th = distanceTo (a, 0.5, e);
            return (float) (naive - 8.0 * d * slopeResidual (t0) + 8.0 * d * slopeResidual (th));
        }
        case waveSine:
            return sin2Pi (a);
        case wavePulse:
        {
            const double naive = (a < w ? 1.0 : -1.0) - (2.0 * w - 1.0);
            if (! correct || (farFrom (a, 0.0, d) && farFrom (a, w, d)))
                return (float) naive;
            const double e = 1.0 / d;
            const double t0 = a <= 0.5 ? a * e : (a - 1.0) * e;
            const double tw = distanceTo (a, w, e);
            const bool four = e >= 4.0;
            const double r0 = four ? stepResidual4 (t0) : stepResidual2 (t0);
            const double rw = four ? stepResidual4 (tw) : stepResidual2 (tw);
            return (float) (naive + 2.0 * r0 - 2.0 * rw);
        }
        default:
            return 0.0f;
    }
}

// The sub oscillator's shapes ("subWave"): 1 square, 2 triangle, anything else sine.
inline float subShape (double phase, double inc, int shape) noexcept
{
    if (shape == 1)
        return oscWave (phase, inc, waveSquare, 0.5f);
    if (shape == 2)
        return oscWave (phase, inc, waveTriangle, 0.5f);
    return oscWave (phase, inc, waveSine, 0.5f);
}

// The increment handed to the band-limiting follows the real increment only away from the
// wave's corners, where a changed smoothing width could otherwise produce a step.
inline double heldIncrement (double held, double inc, double phase, bool testWidth, double width) noexcept
{
    if (held <= 0.0 || inc == held)
        return inc;
    const double m = inc > held ? inc : held;
    const double reach = m <= 0.25 ? 2.0 * m : m;   // periods of four samples or more: two samples
    if (reach >= 0.25)
        return inc;
    if (phase < reach || phase > 1.0 - reach || std::abs (phase - 0.5) < reach
        || (testWidth && std::abs (phase - width) < reach))
        return held;
    return inc;
}

// A 12 ms equal-power crossfade between an old and a new wave; a change that arrives while a fade
// runs waits as one pending value.
class WaveFade
{
public:
    void blockUpdate (int w, double sampleRate) noexcept
    {
        if (current < 0)
        {
            before = current = w;
            pos = 1.0f;
        }
        else if (w == current)
        {
            pending = -1;
        }
        else if (pos >= 1.0f)
        {
            start (w, sampleRate);
        }
        else
        {
            pending = w;
        }
    }

    void start (int w, double sampleRate) noexcept
    {
        before = current;
        current = w;
        pending = -1;
        pos = 0.0f;
        step = (float) (1.0 / std::fmax (1.0, 0.012 * sampleRate));
    }

    // Resting on w, no fade: what a segment's copies read where the wave does not change.
    void hold (int w) noexcept
    {
        before = current = w;
        pos = 1.0f;
    }

    bool fading() const noexcept { return pos < 1.0f; }

    int wave() const noexcept { return current; }        // the wave faded to (-1 before the first block)
    int previous() const noexcept { return before; }      // the wave faded from
    float position() const noexcept { return pos; }       // 0..1 through the fade; 1: done

    // Called once per sample after the wave was evaluated.
    void advance (double sampleRate) noexcept
    {
        if (pos >= 1.0f)
            return;
        pos = std::fmin (1.0f, pos + step);
        if (pos >= 1.0f && pending >= 0)
            start (pending, sampleRate);
    }

private:
    int current = -1;
    int before = -1;
    int pending = -1;     // the wave asked for while a fade runs, started when it ends (-1: none)
    float pos = 1.0f;
    float step = 1.0f;
};

// Equal-power mix of the old (cos) and new (sin) value at a fade position.
inline float equalPowerMix (float oldValue, float newValue, float position) noexcept
{
    const double quarterTurns = (double) position * 0.25;
    return (float) ((double) sin2Pi (quarterTurns) * newValue + (double) cos2Pi (quarterTurns) * oldValue);
}

// The curve law's denominator e^(6c) - 1, which depends on the curve control alone.
inline double envCurveDenominator (float c) noexcept
{
    return std::exp (6.0 * c) - 1.0;
}

// Segment shape of the envelopes: linear near c = 0, otherwise an exponential bend; the
// denominator for c is given (the render path keeps it while c rests).
inline float envCurve (float p, float c, double denominator) noexcept
{
    if (std::abs (c) < 0.001f)
        return p;
    return (float) ((fastExpD (6.0 * c * p) - 1.0) / denominator);
}

// 2^x (within 3e-7, FastMath.h), answering the common x = 0 (a modulation at zero depth or
// weight) at once: 2^(+-0) is exactly 1.
inline float exp2OrOne (float x) noexcept
{
    return x == 0.0f ? 1.0f : fastExp2 (x);
}

// Values of the control path's block intake kept while the parameters they follow rest (a rate
// must clear them: the times and the LFO's smoothing depend on it).
struct VoiceBlockCache
{
    Memo<float> octave1, coarse1, octave2, coarse2, subOctave;   // exponent -> 2^exponent
    Memo<double> filtAttack, filtDecay, filtRelease;             // seconds -> position per sample
    double lfoSmoothRate = -1.0;                                 // the rate lfoSmoothCoef is for (Hz)
    float lfoSmoothCoef = 1.0f;
};

// The shared 32-bit linear-congruential generator (noise and sample-and-hold).
inline float nextRandom (uint32_t& seed) noexcept
{
    seed = seed * 1664525u + 1013904223u;
    return (float) ((double) (int32_t) seed * (1.0 / 2147483648.0));
}

// Envelope stages.
enum EnvStage { envIdle = 0, envAttack = 1, envDecay = 2, envSustain = 3, envRelease = 4 };
} // namespace nolvdsp
