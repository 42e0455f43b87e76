#pragma once
// Resting silent: what lets a stage after the voice (an effect unit, the EQ, the output stage) be
// left out of a block. A stage rests silent when its signal state (SignalState.h) is all +0 and
// nothing in it moves (its smoothers, ramps and crossfades rest): a block of +0 then comes out as
// +0 and leaves the state as it was, so the block need not run; only what moves on regardless
// (write positions, LFO phases) is stepped. Each stage answers restsSilent () from its
// SilenceWatch and its own resting; whoever runs it looks at the block. Render thread.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/ProcessSpec.h"
#include "processor/dsp/SignalState.h"

namespace nolvdsp
{
// Both channels of a block (the left alone on a one-channel block).
inline bool allPlusZero (const StereoBlock& b) noexcept
{
    return allPlusZero (b.left, b.numSamples) && (b.right == nullptr || allPlusZero (b.right, b.numSamples));
}

// Tails end. With +0 coming in, what a stage holds dies away, but not always to +0: a recursion
// whose steps are flushed stalls near 1e-37, and the room's guard against denormals (RoomReverb.h)
// holds its combs a few of its rounding steps away from +0 for good. So in a long silence (the
// chain's input, the voice, +0 for kLongSilenceSeconds: LongSilence) a stage's look at its state
// sets every line and state of it that lies within kTailFloor of +0 to +0: a tail ends once it
// has fallen that far. kTailFloor is 2^-24 (-144.5 dBFS), half the least step
// of a 24-bit file: a sample that small is written to such a file as 0, so a tail ends where a
// 24-bit render of it ends too, some 40 dB under the noise of any converter. The wait keeps the
// rests of a phrase from ending anything: ended residues, small as they are, change the
// roundings of what follows (an EQ band's low high-pass makes that as much as -80 dBFS), and
// music without a long silence renders as it did, bit for bit. One clock for the whole chain
// lets the stages end their tails one after another as each one's input comes to +0, instead of
// each waiting out its own silence after the one before it.
constexpr float kTailFloor = 1.0f / 16777216.0f;   // 2^-24
constexpr double kLongSilenceSeconds = 2.0;

// The clock of a long silence, kept by whoever runs the stages (the effect chain) from what comes
// into the first of them: the voice, which gives exact +0 once it is silent. Render thread.
class LongSilence
{
public:
    // Whether tails end at all (ProcessSpec::endsTails; tests keep them), and nothing heard yet.
    void prepare (const ProcessSpec& spec) noexcept
    {
        longQuiet = spec.endsTails ? (int64_t) (kLongSilenceSeconds * spec.sampleRate) : -1;
        quietFor = 0;
    }

    // After the input's next block of n samples, all +0 or not: whether the music has been silent
    // long enough for tails to end.
    bool hear (bool plusZero, int n) noexcept
    {
        quietFor = plusZero ? std::min (quietFor + n, std::max<int64_t> (longQuiet, 0)) : 0;
        return reached();
    }

    bool reached() const noexcept { return longQuiet >= 0 && quietFor >= longQuiet; }

private:
    int64_t quietFor = 0;    // samples of +0 input, up to longQuiet
    int64_t longQuiet = -1;  // -1: tails are kept
};

// Whether a stage's signal state is all +0. Looking at long lines whole costs about as much as a
// block of their work, so the state is looked at only after kLookEvery samples of +0 input,
// again and again until the tails have died away to +0 (or, in a long silence, are ended); any
// other input forgets the answer. A stage keeps one: it hears each run's input before it changes
// the block, and is told after it.
class SilenceWatch
{
public:
    static constexpr int kLookEvery = 4096;

    // What a run of the stage heard, looked at before the stage changed the block.
    struct Heard
    {
        int samples;
        bool plusZero;   // every sample +0
        bool endsTails;  // heard in a long silence (StereoBlock::inLongSilence: never while tails are kept)
    };

    bool silent() const noexcept { return known; }

    // Nothing known: after the stage's prepare or reset.
    void forget() noexcept
    {
        known = false;
        quiet = 0;
    }

    Heard hear (const float* left, const float* right, int n, bool inLongSilence) const noexcept
    {
        const bool zeros = allPlusZero (left, n) && (right == nullptr || allPlusZero (right, n));
        return { n, zeros, inLongSilence };
    }

    Heard hear (const StereoBlock& b) const noexcept { return hear (b.left, b.right, b.numSamples, b.inLongSilence); }

    // After a run of the stage that heard h. endTail (floor) ends what the stage holds within
    // floor of +0 (clearBelow, unless it knows its tails better).
    template <typename Stage, typename EndTail>
    void after (const Heard& h, Stage&& stage, EndTail&& endTail) noexcept
    {
        if (! h.plusZero)
        {
            forget();
            return;
        }
        if (known)
            return;
        quiet += h.samples;
        if (quiet < kLookEvery)
            return;
        quiet = 0;
        known = signalIsPlusZero (stage);
        if (! known && h.endsTails)
        {
            endTail (kTailFloor);
            known = signalIsPlusZero (stage);
        }
    }

    template <typename Stage>
    void after (const Heard& h, Stage&& stage) noexcept
    {
        after (h, stage, [&stage] (float f) { clearBelow (stage, f); });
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
