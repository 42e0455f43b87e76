#pragma once
// The effect chain order word: five 3-bit unit numbers, chain position p in bits 3p..3p+2.
#include <array>
#include <atomic>

namespace nolvfx
{
// Unit numbers used by the order word, the meter rows and the editor's effect rows.
enum FxUnit : int
{
    kFxDelay = 0,
    kFxChorus = 1,
    kFxDistortion = 2,
    kFxReverb = 3,
    kFxCompressor = 4,
    kNumFxUnits = 5
};

// Delay, chorus, distortion, reverb, compressor.
constexpr int kDefaultFxOrder = 0x4688;

// Five display values per unit, row = unit number (not chain position). Written by the render
// thread after each unit runs, read by the effect displays; each value stands alone.
using FxMeterRow = std::array<std::atomic<float>, 5>;
using FxMeterTable = std::array<FxMeterRow, kNumFxUnits>;

// The slots of a row. The distortion and the compressor give the block's peaks going in and
// coming out (linear); the delay, chorus and reverb give their wet signal's level (RMS, left and
// right). The last slot holds the one value a unit's display shows of its own: the delay's time in
// seconds, the chorus LFO's phase (0..1), the compressor's gain reduction in dB.
enum class FxMeter
{
    peakIn = 0,
    peakOut = 1,
    wetLeft = 2,
    wetRight = 3,
    delayTime = 4,
    chorusPhase = 4,
    gainReductionDb = 4
};

inline void storeMeter (FxMeterRow& row, FxMeter slot, float value) noexcept
{
    row[(size_t) slot].store (value, std::memory_order_relaxed);
}

inline float loadMeter (const FxMeterRow& row, FxMeter slot) noexcept
{
    return row[(size_t) slot].load (std::memory_order_relaxed);
}

// The unit at chain position p (0..4); may be above 4 only if the word was built by hand.
constexpr int unitAtPosition (int word, int position) noexcept
{
    return (word >> (3 * position)) & 7;
}

// The editor's reorder rule: swap the units at two chain positions. Equal positions, or either
// outside 0..4, leave the word as it is. Each field is re-encoded masked to 3 bits, so bits 15
// and up always come out 0.
constexpr int swapFxOrder (int word, int from, int to) noexcept
{
    if (from == to || from < 0 || to < 0 || from >= kNumFxUnits || to >= kNumFxUnits)
        return word;

    int units[kNumFxUnits] {};
    for (int p = 0; p < kNumFxUnits; ++p)
        units[p] = unitAtPosition (word, p);

    const int t = units[from];
    units[from] = units[to];
    units[to] = t;

    int out = 0;
    for (int p = 0; p < kNumFxUnits; ++p)
        out |= (units[p] & 7) << (3 * p);
    return out;
}
} // namespace nolvfx
