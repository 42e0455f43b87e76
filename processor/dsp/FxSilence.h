#pragma once
// What lets a stage be left out while it hears silence: a look at a block for samples that are
// all +0 (bit for bit: a -0 is not, as some stages give it back as +0 and a file's bits differ),
// and a unit's watch over whether its lines, tails, filters and detectors hold nothing but +0.
// Render thread.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/Simd.h"

namespace nolvdsp
{
// Whether every one of x[0..n) is +0 (its bits all clear), four at a time.
inline bool allPlusZero (const float* x, int n) noexcept;

// The same over a long line: a piece at a time, stopping at the first piece that is not (a tail
// still ringing is found near its start, so a line that is not yet +0 costs little to look at).
inline bool linePlusZero (const float* x, int n) noexcept
{
    constexpr int kPiece = 256;
    for (int at = 0; at < n; at += kPiece)
        if (! allPlusZero (x + at, std::min (kPiece, n - at)))
            return false;
    return true;
}

inline bool allPlusZero (const float* x, int n) noexcept
{
    int i = 0;
    uint32_t any = 0;
#if NOLV_SSE2
    __m128i acc = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4)
        acc = _mm_or_si128 (acc, _mm_castps_si128 (_mm_loadu_ps (x + i)));
    any = (uint32_t) (_mm_movemask_epi8 (_mm_cmpeq_epi8 (acc, _mm_setzero_si128())) != 0xffff);
#endif
    for (; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        any |= bits;
    }
    return any == 0;
}

inline bool allPlusZero (const std::vector<float>& v) noexcept { return linePlusZero (v.data(), (int) v.size()); }

inline bool isPlusZero (float v) noexcept { return floatBits (v) == 0; }

// Both channels of a block (the left alone on a one-channel block).
inline bool allPlusZero (const StereoBlock& b) noexcept
{
    return allPlusZero (b.left, b.numSamples) && (b.right == nullptr || allPlusZero (b.right, b.numSamples));
}

// Whether a unit's state is all +0. A unit of the chain answers this as its part of "zeros in,
// zero state": with its state all +0 and its smoothers resting, a block of +0 comes out as +0
// and leaves the state all +0, so the block need not run; only what moves on regardless (write
// positions, LFO phases) is stepped. Looking at the lines whole costs about as much as a block
// of their work, so they are looked at only after kLookEvery samples of +0 input, again and
// again until the tails have died away to +0 (denormals are flushed); any other input forgets
// the answer. A unit keeps one, updated at the end of each run of its process.
class SilenceWatch
{
public:
    static constexpr int kLookEvery = 4096;

    bool zero() const noexcept { return silent; }

    // Nothing known: the lines may hold anything (after prepare or reset, whose clearing may
    // leave some filter of the unit as it was).
    void forget() noexcept
    {
        silent = false;
        quiet = 0;
    }

    // After a run of n samples that were all +0 (zerosIn) or not; stateIsZero () looks at the
    // unit's state whole.
    template <typename Look>
    void after (bool zerosIn, int n, Look&& stateIsZero) noexcept
    {
        if (! zerosIn)
        {
            forget();
            return;
        }
        if (silent)
            return;
        quiet += n;
        if (quiet < kLookEvery)
            return;
        quiet = 0;
        silent = stateIsZero();
    }

private:
    bool silent = false;
    int quiet = 0;   // samples of +0 input since the state was last looked at
};

// Where a ring's write position stands after n more samples (n of any size, as chunk after
// chunk of writeChunk would leave it).
inline int ringPositionAfter (int pos, int n, int length) noexcept
{
    return length > 0 ? (int) (((int64_t) pos + n) % length) : pos;
}
} // namespace nolvdsp
