#pragma once
// The current preset: an index into the preset list and, while no entry is current because a
// restored selection names a preset that is gone, that preset's name (shown, and saved again).
//
// Written only by code that holds the processor's messageStateLock: the message thread, or a host
// thread restoring a state or changing the program. Read from any thread without that lock, the
// editor's 33 ms poll among them: the index is an atomic, and index and name together are one
// snapshot copied under a spin lock that guards this pair alone and is held only for an
// assignment or a copy. The render thread has no use for either.
#include <juce_core/juce_core.h>

#include <atomic>

namespace nolvpresets
{
class PresetSelection
{
public:
    struct Snapshot
    {
        int index = 0;              // the current entry, -1 for none
        juce::String missingName;   // with index -1: the restored preset that is gone; else empty
    };

    // An entry of the list becomes current (-1: none, without a name). Holding messageStateLock.
    void select (int index)
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        current.store (index, std::memory_order_relaxed);
        missing = juce::String();
    }

    // No entry is current: the restored selection named this preset, which is gone. Holding
    // messageStateLock.
    void markMissing (const juce::String& name)
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        current.store (-1, std::memory_order_relaxed);
        missing = name;
    }

    // Index and name as one value. Any thread.
    Snapshot get() const
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        return { current.load (std::memory_order_relaxed), missing };
    }

    // The index alone (the selection converts to an int only through this). Any thread.
    int index() const noexcept { return current.load (std::memory_order_acquire); }

private:
    mutable juce::SpinLock lock;
    std::atomic<int> current { 0 };
    juce::String missing;
};
} // namespace nolvpresets
