#pragma once
// The voice's LFO (render thread only): five shapes (0 sine, 1 triangle, 2 saw, 3 square,
// 4 sample-and-hold) with a 15 ms equal-power crossfade when the shape changes, a one-pole
// smoothing of its output, and a phase that runs free at the rate or follows the host's beat.
// The sample-and-hold draws from the voice's random generator (shared with the noise), which
// comes in by reference so that the draws keep their order.
#include <cmath>
#include <cstdint>

#include "processor/BlockContext.h"
#include "processor/engine/RenderSegment.h"
#include "processor/dsp/FastMath.h"
#include "processor/dsp/VoiceDsp.h"

struct VoiceLfoProbe;

namespace nolvengine
{
class VoiceLfo
{
public:
    // For the rate and the shape at the start: phase, held value and smoothing from rest.
    void prepare (double sampleRate, int shape) noexcept
    {
        phase = 0.0;
        heldValue = 0.0f;
        shapeNow = shapeBefore = shape;
        shapeFade = 1.0f;
        shapeFadeStep = 1.0f;
        smoothed = 0.0f;
        syncDecay = std::exp (-1.0 / (0.025 * sampleRate));
        syncRunning = false;
    }

    // The block's tempo sync, at its first sample: off, or the division's period (bars, else
    // beats) at the host's tempo and, while the host plays, the offset that lines the phase up
    // with its bars (the phase jumps there before the first block that follows it). Returns the
    // rate the output's smoothing is set for: rateHz when not synced, else the synced rate.
    double takeTempo (bool sync, double divisionBars, double divisionBeats, double rateHz,
                      const nolvprocessor::BlockTransport& t, double sampleRate) noexcept
    {
        synced = sync;
        followHost = false;
        if (! synced)
            return rateHz;

        periodQuarters = divisionBars > 0.0 ? divisionBars * t.barLengthQuarters : divisionBeats;
        const double r = (1.0 < t.bpm ? t.bpm : 1.0) / (60.0 * periodQuarters);   // at least 1 bpm
        syncInc = r / sampleRate;

        followHost = followsHost (true, t);
        if (followHost)
        {
            syncOffset = 0.0;
            if (t.hasLastBarStart)
            {
                const double bar = t.barLengthQuarters;
                syncOffset = std::round (t.ppqLastBarStart / bar) * bar - t.ppqLastBarStart;
            }
            if (! syncRunning)
            {
                const double q = (t.ppqPosition + syncOffset) / periodQuarters;
                phase = q - std::floor (q);
            }
        }
        return r;
    }

    // Whether an LFO (synced or not) follows the host's position in a block: synced, with the host
    // playing and telling its position.
    static bool followsHost (bool sync, const nolvprocessor::BlockTransport& t) noexcept { return sync && t.playing && t.hasPpqPosition; }

    // The output's one-pole smoothing coefficient for the block.
    void setSmoothing (float coef) noexcept { smoothCoef = coef; }
    // A block has followed the host: a later jump of its position glides instead of jumping.
    void markFollowing() noexcept { syncRunning = true; }

    bool isSynced() const noexcept { return synced; }
    float output() const noexcept { return smoothed; }        // the LFO output L, smoothed
    double phaseNow() const noexcept { return phase; }        // cycles, 0..1
    double syncPeriodQuarters() const noexcept { return periodQuarters; }

    // A new shape fades in over 15 ms from the one sounding.
    void setShape (int shape, double sampleRate) noexcept
    {
        if (shape == shapeNow)
            return;
        shapeBefore = shapeNow;
        shapeNow = shape;
        shapeFade = 0.0f;
        shapeFadeStep = (float) (1.0 / std::fmax (1.0, 0.015 * sampleRate));
    }

    // Whether a segment's sines can be worked out ahead: the rate rests, the phase runs free and
    // the sine sounds (alone or fading).
    bool sinesApply (bool resting) noexcept
    {
        sinesReady = resting && ! synced && (shapeNow == 0 || (shapeFade < 1.0f && shapeBefore == 0));
        return sinesReady;
    }

    // The segment's sines ahead of its n samples, from the phase and the step (cycles per sample).
    void takeSines (double step, int n) noexcept
    {
        double phases[RenderSegmentMax];
        double p = phase;
        for (int i = 0; i < n; ++i)
        {
            phases[i] = p;
            p += step;
            if (p >= 1.0)
                p -= 1.0;
        }
        for (int i = 0; i < n; ++i)
            sines[i] = nolvdsp::sin2PiOfCycle (phases[i]);
    }

    // A shape's value at a phase, with the sample-and-hold's value held.
    static float shapeAt (int shape, double phase, float held) noexcept
    {
        switch (shape)
        {
            case 0: return nolvdsp::sin2Pi (phase);
            case 1: return (float) (4.0 * std::abs (phase - 0.5) - 1.0);
            case 2: return (float) (2.0 * phase - 1.0);
            case 3: return phase < 0.5 ? 1.0f : -1.0f;
            case 4: return held;
            default: return 0.0f;
        }
    }

    // The value of the shape at the phase (sample i of the segment, whose sine may be ahead).
    float shapeValue (int shape, int i) const noexcept
    {
        return shape == 0 && sinesReady ? sines[i] : shapeAt (shape, phase, heldValue);
    }

    // A segment's n samples running free at step cycles per sample (the voice's control
    // segment): each sample's output, the shape (crossfading, or the sine worked out ahead) then
    // the smoothing, goes to each (i, output) once the phase has moved on (a wrap draws the next
    // held value from seed, before anything each draws). The recursion runs in locals and is
    // written back after the loop.
    template <typename Each>
    void runFree (int n, double step, uint32_t& seed, Each&& each) noexcept
    {
        double p = phase;
        float out = smoothed, held = heldValue;
        const float coef = smoothCoef;
        auto advanceWith = [&] (int i, float v) noexcept
        {
            out += (v - out) * coef;
            p += step;
            if (p >= 1.0)
            {
                p -= 1.0;
                held = nolvdsp::nextRandom (seed);
            }
            each (i, out);
        };
        if (shapeFade >= 1.0f && shapeNow == 0 && sinesReady)
        {
            // A steady sine: its values were worked out ahead (takeSines).
            for (int i = 0; i < n; ++i)
                advanceWith (i, sines[i]);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                auto valueOf = [&] (int shape) noexcept
                {
                    return shape == 0 && sinesReady ? sines[i] : shapeAt (shape, p, held);
                };
                float v = valueOf (shapeNow);
                if (shapeFade < 1.0f)
                {
                    v = nolvdsp::equalPowerMix (valueOf (shapeBefore), v, shapeFade);
                    shapeFade = std::fmin (1.0f, shapeFade + shapeFadeStep);
                }
                advanceWith (i, v);
            }
        }
        phase = p;
        smoothed = out;
        heldValue = held;
    }

    // One sample's output: the shape (crossfading), then the smoothing.
    float step (int i) noexcept
    {
        float v = shapeValue (shapeNow, i);
        if (shapeFade < 1.0f)
        {
            v = nolvdsp::equalPowerMix (shapeValue (shapeBefore, i), v, shapeFade);
            shapeFade = std::fmin (1.0f, shapeFade + shapeFadeStep);
        }
        smoothed += (v - smoothed) * smoothCoef;
        return smoothed;
    }

    // The phase one sample on: free at stepFree cycles per sample, or with the host's beat
    // (sampleIndex the sample's place in the block). A wrap draws the next held value.
    void advance (double stepFree, const nolvprocessor::BlockTransport& t, int sampleIndex, uint32_t& seed) noexcept
    {
        using nolvdsp::floorOf;
        if (! synced)
        {
            phase += stepFree;
            if (phase >= 1.0)
            {
                phase -= 1.0;
                heldValue = nolvdsp::nextRandom (seed);
            }
            return;
        }
        double p = phase + syncInc;
        if (followHost)
        {
            double h = t.ppqPosition + (double) (sampleIndex + 1) / t.samplesPerQuarter;
            const double loopLength = t.loopEnd - t.loopStart;
            if (t.looping && loopLength > 1.0e-9 && t.ppqPosition < t.loopEnd && h >= t.loopEnd - 1.0e-9)
            {
                double r = std::fmod (h - t.loopStart, loopLength);
                if (r < 0.0 || r > loopLength - 1.0e-9)
                    r = 0.0;
                h = t.loopStart + r;
            }
            const double q = (h + syncOffset) / periodQuarters;
            const double target = q - floorOf (q);
            if (syncRunning)
            {
                // A jump of the host position becomes a glide of the phase (error / e every 25 ms).
                double d = (p - target) - floorOf (p - target + 0.5);
                d *= syncDecay;
                p = std::abs (d) < 1.0e-9 ? target : target + d;
            }
            else
            {
                p = target;
            }
        }

        phase += (p - phase) - floorOf (p - phase + 0.5);
        if (phase >= 1.0)
        {
            phase -= 1.0;
            heldValue = nolvdsp::nextRandom (seed);
        }
        else if (phase < 0.0)
        {
            phase += 1.0;
        }
    }

private:
    friend struct ::VoiceLfoProbe;   // tests set up and read the LFO's inside

    int shapeNow = 0, shapeBefore = 0;
    float shapeFade = 1.0f, shapeFadeStep = 1.0f;
    float smoothed = 0.0f;                // the LFO output L
    float smoothCoef = 1.0f;
    double phase = 0.0;                   // cycles, 0..1
    float heldValue = 0.0f;               // the sample-and-hold's value
    // Tempo sync: the period in quarter notes, the step per sample at the host's tempo, the
    // offset that lines the phase up with the bar, and the 25 ms glide of the phase towards the
    // host's position (running once the first block has followed it).
    double syncDecay = 0.0;
    bool syncRunning = false;
    bool synced = false, followHost = false;
    double syncInc = 0.0, periodQuarters = 1.0, syncOffset = 0.0;
    // The sines of a segment's samples, worked out ahead while it runs free at a resting rate.
    float sines[RenderSegmentMax] {};
    bool sinesReady = false;
};
} // namespace nolvengine
