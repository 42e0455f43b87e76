#pragma once
// Note events from the editor (on-screen keyboard, clip audition) to the render thread: a
// single-producer, single-consumer ring of 64 slots, one of which always stays free.
#include <array>
#include <atomic>
#include <cstdint>

namespace nolvprocessor
{
struct UiNoteEvent
{
    uint32_t msCounter = 0;   // juce::Time::getMillisecondCounter() when queued
    int16_t note = 0;         // 0..127
    uint8_t velocity = 0;     // 0..127, 0 for note-offs
    uint8_t isOn = 0;         // 1 note-on, 0 note-off
    uint8_t audition = 0;     // 1 clip-editor audition, 0 keyboard
};

class UiNoteFifo
{
public:
    static constexpr int32_t kSize = 64;

    // Producer side (message thread). False when no slot is free.
    bool push (const UiNoteEvent& e) noexcept
    {
        const int32_t w = writeIndex.load (std::memory_order_relaxed);
        const int32_t next = (w + 1) % size;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;
        slots[(size_t) w] = e;
        // The slot is filled before the index that publishes it.
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    // Consumer side (render thread): the number of events waiting.
    int32_t numReady() const noexcept
    {
        const int32_t w = writeIndex.load (std::memory_order_acquire);
        const int32_t r = readIndex.load (std::memory_order_relaxed);
        return (w - r + size) % size;
    }

    // The k-th waiting event (k < numReady()).
    const UiNoteEvent& peek (int32_t k) const noexcept
    {
        return slots[(size_t) ((readIndex.load (std::memory_order_relaxed) + k) % size)];
    }

    // Marks the first n waiting events as read; their slots may be reused afterwards.
    void pop (int32_t n) noexcept
    {
        const int32_t r = readIndex.load (std::memory_order_relaxed);
        readIndex.store ((r + n) % size, std::memory_order_release);
    }

private:
    std::array<UiNoteEvent, (size_t) kSize> slots {};
    const int32_t size = kSize;
    std::atomic<int32_t> readIndex { 0 };
    std::atomic<int32_t> writeIndex { 0 };
};
} // namespace nolvprocessor
