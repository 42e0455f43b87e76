#pragma once
// Resting silent: what lets a stage after the voice (an effect unit, the EQ, the output stage) be
// left out of a block. A stage rests silent when its signal state (SignalState.h) is all +0 and
// nothing in it moves (its smoothers, ramps and crossfades rest): a block of +0 then comes out as
// +0 and leaves the state as it was, so the block need not run; only what moves on regardless
// (write positions, LFO phases) is stepped. Each stage answers restsSilent () from its
// SilenceWatch and its own resting; whoever runs it looks at the block. Render thread.
#include <cstdint>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/SignalState.h"

namespace nolvdsp
{
// Both channels of a block (the left alone on a one-channel block).
inline bool allPlusZero (const StereoBlock& b) noexcept
{
    return allPlusZero (b.left, b.numSamples) && (b.right == nullptr || allPlusZero (b.right, b.numSamples));
}

// Whether a stage's signal state is all +0. Looking at long lines whole costs about as much as a
// block of their work, so the state is looked at only after kLookEvery samples of +0 input,
// again and again until the tails have died away to +0 (denormals are flushed); any other input
// forgets the answer. A stage keeps one, told at the end of each run of its process.
class SilenceWatch
{
public:
    static constexpr int kLookEvery = 4096;

    bool silent() const noexcept { return known; }

    // Nothing known: after prepare or reset, or input that was not +0.
    void forget() noexcept
    {
        known = false;
        quiet = 0;
    }

    // After a run of n samples of the stage that were all +0 (zerosIn) or not.
    template <typename Stage>
    void after (bool zerosIn, int n, const Stage& stage) noexcept
    {
        if (! zerosIn)
        {
            forget();
            return;
        }
        if (known)
            return;
        quiet += n;
        if (quiet < kLookEvery)
            return;
        quiet = 0;
        known = signalIsPlusZero (stage);
    }

private:
    bool known = false;   // the state was +0 when last looked at, and only +0 came in since
    int quiet = 0;        // samples of +0 input since the state was last looked at
};

// Where a ring's write position stands after n more samples (n of any size, as chunk after
// chunk of writeChunk would leave it).
inline int ringPositionAfter (int pos, int n, int length) noexcept
{
    return length > 0 ? (int) (((int64_t) pos + n) % length) : pos;
}
} // namespace nolvdsp
