#pragma once
// Values the block frame reads once per block and hands to the render stages (the parameters'
// block record is BlockParams, in processor/ParamCache.h).
#include "processor/ParamCache.h"

namespace nolvprocessor
{
// Host positions are kept within these many quarter notes of zero (about 58 days at 120 BPM) and
// bar lengths within a 1/16 to a 64/4 bar: the clip and LFO clocks turn positions into integer
// bar and tick counts, which must not overflow whatever a host reports.
inline constexpr double kMaxHostQuarters = 1.0e7;
inline constexpr double kMinBarQuarters = 0.0625, kMaxBarQuarters = 64.0;

inline double clampQuarters (double q) noexcept
{
    return q < -kMaxHostQuarters ? -kMaxHostQuarters : (q > kMaxHostQuarters ? kMaxHostQuarters : q);
}

// The host's transport as seen by this block.
struct BlockTransport
{
    double bpm = 120.0;            // hostBpm after this block's play-head read
    double ppqPosition = 0.0;      // quarter notes
    bool hasPpqPosition = false;
    double ppqLastBarStart = 0.0;
    bool hasLastBarStart = false;
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0;
    double barLengthQuarters = 4.0;
    double samplesPerQuarter = 22050.0; // 60 / max(1, bpm) * sampleRate
    int numSamples = 0;
};
} // namespace nolvprocessor
