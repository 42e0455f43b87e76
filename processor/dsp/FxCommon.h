#pragma once
// Pieces every effect unit shares: the parameter smoother type, the on/off crossfade and the
// block peak used by the level meters.
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "processor/dsp/Memo.h"
#include "processor/dsp/Simd.h"

#include "processor/dsp/ProcessSpec.h"
#include "processor/fx/FxOrder.h"

namespace nolvdsp
{
// The order word and meter rows the units fill are the hand-over types of processor/fx/FxOrder.h.
using namespace nolvfx;

using Smoother = juce::SmoothedValue<float>;

// Sets the ramp length and jumps to v with no ramp running.
inline void resetSmoother (Smoother& s, double sampleRate, double seconds, float v) noexcept
{
    s.reset (sampleRate, seconds);
    s.setCurrentAndTargetValue (v);
}

inline void snap (Smoother& s) noexcept
{
    s.setCurrentAndTargetValue (s.getTargetValue());
}

// Resting at 0: an on amount switched off and faded out, or a mix turned fully dry.
inline bool restsAtZero (const Smoother& s) noexcept
{
    return ! s.isSmoothing() && s.getTargetValue() == 0.0f;
}

inline float onAmountTarget (float onSwitch) noexcept
{
    return onSwitch > 0.5f ? 1.0f : 0.0f;
}

// A unit that is switched off keeps running; its output fades to the dry signal. (Both sides are
// computed, so that a loop over a chunk runs in vector registers.)
inline float onOff (float dry, float processed, float amount) noexcept
{
    const float faded = dry + (processed - dry) * amount;
    return amount >= 1.0f ? processed : faded;
}

// The units work through a block in chunks of at most this many samples: first the chunk's
// smoothed values into arrays, then each step of the unit over the whole chunk, so that the steps
// without a recursion (waveshaping, mixing, writing a delay line) run in vector registers.
constexpr int kChunk = 64;

// A chunk's length for a unit's chunk step: `Length<1>` for a single sample, known when compiled,
// so that the step's loops and vector set-ups fold away (hosts that split blocks at automation
// points or play live hand over blocks of one sample), `Length<0>` for any other length. The same
// code runs either way, so the samples are the same.
template <int fixed>
struct Length
{
    int n;
    constexpr operator int() const noexcept { return fixed > 0 ? fixed : n; }
};

// fn (Length<1>) for a single sample, fn (Length<0> { m }) otherwise.
template <typename Fn>
inline auto byLength (int m, Fn&& fn) noexcept
{
    return m == 1 ? fn (Length<1> { 1 }) : fn (Length<0> { m });
}

// The next n values of a smoother (exactly what n calls of getNextValue return).
inline void nextValues (Smoother& s, float* out, int n) noexcept
{
    if (! s.isSmoothing())
    {
        const float v = s.getTargetValue();
        for (int i = 0; i < n; ++i)
            out[i] = v;
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = s.getNextValue();
}

// One smoother's values for a unit's chunks, kept from chunk to chunk: while the smoother rests
// on the value the array already holds for at least the chunk's length, nothing is written again
// (a unit reads five or six of them per chunk, and in chunks of a few samples filling them cost
// more than the samples). Render thread; the array is the unit's own, read only by its chunk.
struct ChunkValues
{
    // Over a unit's set of them: the chunks that wrote values, and forgetting what they hold.
    template <size_t n>
    static uint64_t fillsOf (const std::array<ChunkValues*, n>& set) noexcept
    {
        uint64_t total = 0;
        for (const auto* v : set)
            total += v->fills;
        return total;
    }

    template <size_t n>
    static void forgetAll (const std::array<ChunkValues*, n>& set) noexcept
    {
        for (auto* v : set)
            v->forget();
    }

    // The next value of s for a chunk of one sample: no array to keep.
    const float* next (Smoother& s, Length<1>) noexcept
    {
        single = s.isSmoothing() ? s.getNextValue() : s.getTargetValue();
        return &single;
    }

    // The next m values of s (exactly what m calls of getNextValue return).
    const float* next (Smoother& s, int m) noexcept
    {
        if (s.isSmoothing())
        {
            nextValues (s, values, m);
            held = 0;
            ++fills;
            return values;
        }
        const uint32_t bits = floatBits (s.getTargetValue());
        if (bits == heldBits && m <= held)
            return values;
        nextValues (s, values, m);
        held = bits == heldBits ? std::max (held, m) : m;
        heldBits = bits;
        ++fills;
        return values;
    }

    // The next chunk writes its values whatever the array holds.
    void forget() noexcept { held = 0; }

    // The chunks that wrote the array (for tests: resting values are not written).
    uint64_t fillCount() const noexcept { return fills; }

private:
    uint64_t fills = 0;
    alignas (16) float values[kChunk];
    float single = 0.0f;
    int held = 0;           // values[0..held) all hold the value of heldBits
    uint32_t heldBits = 0;
};

// The tap `delay` samples (> 0) behind position `at` of a line of `length` samples: the two
// neighbouring indices and the weight of the second. (The same values as taking at - delay in
// double precision, its floor and the fraction: the fraction is 1 - (delay - its whole part).)
struct Tap
{
    int i0, i1;
    float f;
};

inline Tap tapBehind (int at, float delay, int length) noexcept
{
    const int whole = (int) delay;
    const float part = delay - (float) whole;
    int i0 = at - whole;
    float f = 0.0f;
    if (part > 0.0f)
    {
        i0 -= 1;
        f = 1.0f - part;
    }
    while (i0 < 0)
        i0 += length;
    while (i0 >= length)
        i0 -= length;
    return { i0, i0 + 1 < length ? i0 + 1 : 0, f };
}

// tapBehind without its loops and branches, for a delay of at least 1 sample and at most a
// quarter of the line, and 0 <= at < length + kChunk with length > 4 kChunk: then the first
// neighbour is at most one length away from the line, one wrap each way puts it in place, and the
// result is tapBehind's. Written so that a loop over a chunk of taps runs in vector registers.
inline void tapBehindNear (int at, float delay, int length, int& i0, int& i1, float& f) noexcept
{
    const int whole = (int) delay;
    const float part = delay - (float) whole;
    const bool between = part > 0.0f;
    int j = at - whole - (between ? 1 : 0);
    f = between ? 1.0f - part : 0.0f;
    j += j < 0 ? length : 0;
    j -= j >= length ? length : 0;
    i0 = j;
    i1 = j + 1 < length ? j + 1 : 0;
}

// dry * (1 - mix) + wet * mix, faded by the on amount, into dry.
inline void mixInto (float* dry, const float* wet, const float* mix, const float* on, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dry[i] = onOff (dry[i], dry[i] * (1.0f - mix[i]) + wet[i] * mix[i], on[i]);
}

// Whether any of x[0..n) is above limit (below it; not at most it, which a NaN also is not).
// Four at a time: a chunk's controls are looked at whole where looking for the first one goes a
// sample at a time.
enum class Beyond { above, below, notAtMost };

template <Beyond test>
inline bool anyBeyond (const float* x, int n, float limit) noexcept
{
    auto hit = [limit] (float v)
    {
        return test == Beyond::above ? v > limit : (test == Beyond::below ? v < limit : ! (v <= limit));
    };
    int i = 0;
    bool any = false;
#if NOLV_SSE2
    const __m128 l4 = _mm_set1_ps (limit);
    __m128 hits = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps (x + i);
        hits = _mm_or_ps (hits, test == Beyond::above ? _mm_cmpgt_ps (v, l4)
                                : (test == Beyond::below ? _mm_cmplt_ps (v, l4) : _mm_cmpnle_ps (v, l4)));
    }
    any = _mm_movemask_ps (hits) != 0;
#endif
    for (; i < n; ++i)
        any = any || hit (x[i]);
    return any;
}

// Whether every one of x[0..n) equals x[0] (false where x[0] is a NaN), four at a time.
inline bool allSame (const float* x, int n) noexcept
{
    bool same = x[0] == x[0];
    int i = 1;
#if NOLV_SSE2
    const __m128 first = _mm_set1_ps (x[0]);
    __m128 all = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    for (; i + 4 <= n; i += 4)
        all = _mm_and_ps (all, _mm_cmpeq_ps (_mm_loadu_ps (x + i), first));
    same = same && _mm_movemask_ps (all) == 15;
#endif
    for (; i < n; ++i)
        same = same && x[i] == x[0];
    return same;
}

inline bool anyAbove (const float* x, int n, float limit) noexcept { return anyBeyond<Beyond::above> (x, n, limit); }
inline bool anyBelow (const float* x, int n, float limit) noexcept { return anyBeyond<Beyond::below> (x, n, limit); }

// A meter's running sum of squares in double precision, kept as four partial sums so that the
// additions run side by side instead of one after another (the squares of floats are exact in
// double; only the order of the additions, so the last bits of the total, differ from one running
// sum, which a level meter cannot show).
struct SquareSum
{
    double part[4] {};

    // The squares of x[i], and of l[i] + r[i] sample by sample (l[i]^2 + r[i]^2).
    void add (const float* x, int n) noexcept { add (x, nullptr, n); }
    void add (const float* l, const float* r, int n) noexcept
    {
        int i = 0;
#if NOLV_SSE2
        __m128d a = _mm_loadu_pd (part), b = _mm_loadu_pd (part + 2);
        for (; i + 4 <= n; i += 4)
        {
            const __m128 x = _mm_loadu_ps (l + i);
            const __m128d x0 = _mm_cvtps_pd (x), x1 = _mm_cvtps_pd (_mm_movehl_ps (x, x));
            __m128d s0 = _mm_mul_pd (x0, x0), s1 = _mm_mul_pd (x1, x1);
            if (r != nullptr)
            {
                const __m128 y = _mm_loadu_ps (r + i);
                const __m128d y0 = _mm_cvtps_pd (y), y1 = _mm_cvtps_pd (_mm_movehl_ps (y, y));
                s0 = _mm_add_pd (s0, _mm_mul_pd (y0, y0));
                s1 = _mm_add_pd (s1, _mm_mul_pd (y1, y1));
            }
            a = _mm_add_pd (a, s0);
            b = _mm_add_pd (b, s1);
        }
        _mm_storeu_pd (part, a);
        _mm_storeu_pd (part + 2, b);
#endif
        for (; i < n; ++i)
            part[i & 3] += (double) l[i] * l[i] + (r != nullptr ? (double) r[i] * r[i] : 0.0);
    }

    double total() const noexcept { return (part[0] + part[1]) + (part[2] + part[3]); }
};

// Largest |sample| of one channel, from `peak` on. A NaN is passed over (as std::max (peak, NaN)
// keeps peak), so the result does not depend on the order the samples are taken in: four lanes
// side by side give what one after the other gives.
inline float channelPeak (const float* x, int n, float peak) noexcept
{
    int i = 0;
#if NOLV_SSE2
    const __m128 sign = _mm_set1_ps (-0.0f);
    __m128 p4 = _mm_set1_ps (peak);
    for (; i + 4 <= n; i += 4)
        p4 = _mm_max_ps (_mm_andnot_ps (sign, _mm_loadu_ps (x + i)), p4); // NaN in the first operand: p4
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, p4);
    for (const float v : lanes)
        peak = std::max (peak, v);
#endif
    for (; i < n; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

// Largest |sample| over both channels (the left one alone when right is null).
inline float blockPeak (const float* left, const float* right, int n) noexcept
{
    return byLength (n, [=] (auto m)
    {
        const float peak = channelPeak (left, m, 0.0f);
        return right != nullptr ? channelPeak (right, m, peak) : peak;
    });
}

// Channel pointers of a block as the units see it: on a one-channel block the right input is
// a copy of the left and only the left channel is written.
struct StereoBlock
{
    float* left = nullptr;
    float* right = nullptr; // null on a one-channel block
    int numSamples = 0;
    // The block comes in a long silence of the music (LongSilence, FxSilence.h): tails that have
    // fallen below their floor may end.
    bool inLongSilence = false;

    static StereoBlock of (juce::AudioBuffer<float>& buffer, int n) noexcept
    {
        StereoBlock b;
        b.numSamples = std::max (0, std::min (n, buffer.getNumSamples()));
        if (buffer.getNumChannels() > 0)
            b.left = buffer.getWritePointer (0);
        if (buffer.getNumChannels() > 1)
            b.right = buffer.getWritePointer (1);
        if (b.left == nullptr)
            b.numSamples = 0;
        return b;
    }
};
// A chunk's m new samples of each channel into a stereo ring (any line with left, right,
// writePos and length), from the write position on; the position moves past them and stays in
// 0..length-1 without a division. Render thread.
template <typename StereoRing>
inline void writeChunk (StereoRing& line, const float* l, const float* r, int m) noexcept
{
    const int length = line.length;
    for (int done = 0; done < m;)
    {
        const int run = std::min (m - done, length - line.writePos);
        float* dl = line.left.data() + line.writePos;
        float* dr = line.right.data() + line.writePos;
        if (run == 1)
        {
            // (The loop below becomes two library copies, which cost more than one sample's work.)
            dl[0] = l[done];
            dr[0] = r[done];
        }
        else
            for (int i = 0; i < run; ++i)
            {
                dl[i] = l[done + i];
                dr[i] = r[done + i];
            }
        done += run;
        line.writePos = line.writePos + run < length ? line.writePos + run : 0;
    }
}
} // namespace nolvdsp
