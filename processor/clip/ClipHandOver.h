#pragma once
// The clip's way from the message thread to the render thread: three slots and one shared index.
// The message thread fills its back slot and swaps it into the exchange, marked fresh; the render
// thread swaps a fresh exchange slot with the one it plays. Neither side ever waits or locks, and
// each slot belongs to exactly one side at a time.
#include <array>
#include <atomic>

#include "processor/clip/Clip.h"

struct ClipHandOverProbe;

namespace nolvclip
{
class ClipHandOver
{
public:
    // Message thread: hands a copy of the clip over. The exchange releases the slot's contents
    // (and acquires the slot the render thread gave back last).
    void publish (const Clip& clip) noexcept
    {
        clipSlots[(size_t) clipSlotBack] = clip;
        const int old = clipSlotShared.exchange (clipSlotBack | 4, std::memory_order_acq_rel);
        clipSlotBack = old & 3;
    }

    // Render thread: takes the newest clip if one was published since the last take.
    void take() noexcept
    {
        if ((clipSlotShared.load (std::memory_order_acquire) & 4) == 0)
            return;
        const int old = clipSlotShared.exchange (clipSlotFront, std::memory_order_acq_rel);
        clipSlotFront = old & 3;
    }

    // Render thread: the clip it plays.
    const Clip& playing() const noexcept { return clipSlots[(size_t) clipSlotFront]; }

private:
    friend struct ::ClipHandOverProbe;   // tests check which slot each side holds

    std::array<Clip, 3> clipSlots {};
    std::atomic<int> clipSlotShared { 1 };   // slot in the exchange (low two bits) + 4 when fresh
    int clipSlotBack = 0;                    // message thread: the slot it fills next
    int clipSlotFront = 2;                   // render thread: the slot it plays
};
} // namespace nolvclip
