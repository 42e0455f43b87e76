#pragma once
// Everything the render thread and the other threads (message thread, host threads) hand each
// other, in one place. Nothing here is locked: each value is an atomic read and written whole,
// or a lock-free hand-over (the note queue, the clip's three slots). The comment on each says who
// writes it; everyone else only reads.
#include <array>
#include <atomic>
#include <cstdint>

#include "processor/fx/FxOrder.h"
#include "processor/UiNoteQueue.h"
#include "processor/clip/ClipHandOver.h"

namespace nolvprocessor
{
// One EQ band's biquad coefficients, normalised so that a0 = 1, as the graph reads them. A reader
// may see two blocks' values mixed, never a torn float.
struct EqBandShown
{
    std::atomic<float> b0 { 1.0f }, b1 { 0.0f }, b2 { 0.0f }, a1 { 0.0f }, a2 { 0.0f };

    void store (float nb0, float nb1, float nb2, float na1, float na2) noexcept
    {
        b0.store (nb0, std::memory_order_relaxed);
        b1.store (nb1, std::memory_order_relaxed);
        b2.store (nb2, std::memory_order_relaxed);
        a1.store (na1, std::memory_order_relaxed);
        a2.store (na2, std::memory_order_relaxed);
    }

    // b0, b1, b2, a1, a2.
    std::array<float, 5> load() const noexcept
    {
        return { b0.load (std::memory_order_relaxed), b1.load (std::memory_order_relaxed),
                 b2.load (std::memory_order_relaxed), a1.load (std::memory_order_relaxed),
                 a2.load (std::memory_order_relaxed) };
    }
};

struct EngineShared
{
    static constexpr int kScopeSize = 2048;
    static constexpr int kNumEqBands = 8;

    //== Written by the message thread (or a host thread), read by the render thread ==========
    std::atomic<int> fxOrder { nolvfx::kDefaultFxOrder };   // the editor's chain rows only
    std::atomic<float> presetTrim { 1.0f };                 // preset loads and state restores
    std::atomic<bool> resetRequested { false };             // reset() and the bypassed path
    std::atomic<int> clipTrigger { 0 };                     // 1: a held note starts the clip
    std::atomic<int> clipNoteSync { 0 };                    // 1: note-started runs keep the host's bar
    std::atomic<bool> clipPreview { false };                // also cleared by the render thread
    std::atomic<bool> clipPreviewRestart { false };         // taken (exchanged) by the render thread
    UiNoteFifo uiNoteFifo;                       // keyboard and audition notes
    nolvclip::ClipHandOver clipHandOver;                              // the clip the render thread plays
    // Raised by a state restore or a preset load (and at construction): the next block tells the
    // host every parameter's value (the render thread takes it, exchanging it with false).
    std::atomic<bool> announceValues { true };

    //== Written by the render thread once per block (or per step), read by the editor ==========
    std::array<std::atomic<uint64_t>, 2> midiKeyBits { { 0, 0 } };   // MIDI input notes held
    std::atomic<float> modWheelShown { 0.0f };
    std::atomic<float> ampEnvLevelShown { 0.0f };
    std::atomic<int> ampEnvStageShown { 0 };
    std::atomic<float> filterEnvLevelShown { 0.0f };
    std::atomic<int> filterEnvStageShown { 0 };
    std::atomic<float> haloLevelShown { 0.0f };
    std::atomic<float> haloFreqShown { 55.0f };
    nolvfx::FxMeterTable fxMeters {};                       // five values per effect unit
    std::array<EqBandShown, kNumEqBands> eqBands;
    std::array<std::atomic<float>, kScopeSize> scopeRing {};   // mono sum of the EQ's output
    std::atomic<int> scopeWrite { 0 };                          // the ring position written next,
                                                                // stored after the samples (release)
    std::atomic<int> clipTick { -1 };                           // tick now playing, -1 none
    std::atomic<int> clipPlayState { 0 };   // 0 stopped, 1 preview, 2 host, 3 a held note's run
    std::atomic<int> clipTranspose { 0 };
    std::atomic<bool> hostPlaying { false };

    EngineShared()
    {
        for (auto& unit : fxMeters)
            for (auto& v : unit)
                v.store (0.0f, std::memory_order_relaxed);
    }
};
} // namespace nolvprocessor
