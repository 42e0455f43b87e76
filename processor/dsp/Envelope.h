#pragma once
// One envelope: attack to a peak, decay to a sustain level, release to zero, each segment shaped by
// its curve control. The amplitude and the filter envelope are two of these; the amplitude one
// peaks at the note's velocity gain, the filter one at 1. Render thread only.
#include "processor/dsp/Memo.h"
#include "processor/dsp/VoiceDsp.h"

namespace nolvdsp
{
// A stage ends when its position reaches 1. The margin keeps a stage of n samples n samples long
// when its time, stored as a float parameter, lands a hair above n samples.
constexpr double kStageEnd = 1.0 - 1.0e-6;

struct Envelope
{
    int stage = envIdle;
    float level = 0.0f;
    float releaseFrom = 0.0f, attackFrom = 0.0f;
    double pos = 0.0;   // position within the stage (0..1), summed in double so long stages keep their time

    // Curve denominators of attack, decay and release, kept while their controls rest.
    std::array<Memo<double>, 3> curve;

    // What shapes this sample: positions per sample of each stage, the peak and sustain levels
    // and the three curve controls.
    struct Shape
    {
        double attackRate, decayRate, releaseRate;
        float peak, sustain;
        float attackCurve, decayCurve, releaseCurve;
    };

    void clear() noexcept
    {
        stage = envIdle;
        level = releaseFrom = attackFrom = 0.0f;
        pos = 0.0;
    }

    // A note starts: attack from wherever the level is.
    void start() noexcept
    {
        attackFrom = level;
        pos = 0.0;
        stage = envAttack;
    }

    // The note ends: release from wherever the level is (an idle envelope stays idle).
    void release() noexcept
    {
        if (stage == envIdle)
            return;
        pos = 0.0;
        releaseFrom = level;
        stage = envRelease;
    }

    // Silence at once (all sound off).
    void stop() noexcept
    {
        stage = envIdle;
        level = 0.0f;
    }

    float step (const Shape& s) noexcept
    {
        switch (stage)
        {
            case envAttack:
                pos += s.attackRate;
                if (pos >= kStageEnd)
                {
                    level = s.peak;
                    stage = envDecay;
                    pos = 0.0;
                }
                else
                {
                    level = attackFrom + (s.peak - attackFrom) * envCurve ((float) pos, s.attackCurve, curve[0].get (s.attackCurve, envCurveDenominator));
                }
                break;
            case envDecay:
                pos += s.decayRate;
                if (pos >= kStageEnd)
                {
                    level = s.sustain;
                    stage = envSustain;
                }
                else
                {
                    level = s.peak + (s.sustain - s.peak) * envCurve ((float) pos, s.decayCurve, curve[1].get (s.decayCurve, envCurveDenominator));
                }
                break;
            case envSustain:
                level = s.sustain;
                break;
            case envRelease:
                pos += s.releaseRate;
                if (pos >= kStageEnd)
                {
                    stage = envIdle;
                    level = 0.0f;
                }
                else
                {
                    level = releaseFrom * (1.0f - envCurve ((float) pos, s.releaseCurve, curve[2].get (s.releaseCurve, envCurveDenominator)));
                }
                break;
            default:
                level = 0.0f;
                break;
        }
        return level;
    }
};
} // namespace nolvdsp
