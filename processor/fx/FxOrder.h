#pragma once
// The effect chain order word: one 3-bit unit number per chain position, position p in bits
// 3p..3p+2. The units and their numbers are FxUnits.h's.
#include <array>
#include <atomic>

#include "processor/fx/FxUnits.h"

namespace nolvfx
{
static_assert (kNumFxUnits <= 8, "a unit number fits its 3-bit field of the order word");

// Every unit in the order of its number.
constexpr int unitsInNumberOrder() noexcept
{
    int word = 0;
    for (int p = 0; p < kNumFxUnits; ++p)
        word |= p << (3 * p);
    return word;
}
constexpr int kDefaultFxOrder = unitsInNumberOrder();

// The display values of each unit, row = unit number (not chain position). Written by the render
// thread after each unit runs, read by the effect displays; each value stands alone.
inline constexpr int kNumFxMeters = 5;   // the slots of FxMeter below
using FxMeterRow = std::array<std::atomic<float>, kNumFxMeters>;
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

// The unit at chain position p (0 up to kNumFxUnits - 1); no unit's number only if the word was
// built by hand.
constexpr int unitAtPosition (int word, int position) noexcept
{
    return (word >> (3 * position)) & 7;
}

// The unit at every chain position of the word, first to last.
constexpr std::array<int, kNumFxUnits> chainOf (int word) noexcept
{
    std::array<int, kNumFxUnits> units {};
    for (int p = 0; p < kNumFxUnits; ++p)
        units[(size_t) p] = unitAtPosition (word, p);
    return units;
}

// The editor's reorder rule: swap the units at two chain positions. Equal positions, or either
// outside the chain, leave the word as it is. Each field is re-encoded masked to 3 bits, so the
// bits above the last position's field always come out 0.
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
