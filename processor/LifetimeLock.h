#pragma once
// Holds the framework's message lock while the processor is built or taken apart on a thread
// other than the message thread. The VST3 and LV2 wrappers on Linux keep a message thread of
// their own running (its timers: the parameter state's 10 Hz flush to its tree among them) while
// the host creates and frees instances from its own thread, as both formats allow. The parameter
// state starts that timer in its constructor before it fills its parameter table, and the timer
// walks the table; without the lock a callback can meet the table half filled, or a parameter
// adapter that the destructor is freeing.
//
// Declared before every member with a timer. Constructed taken, and released by a
// ReleaseOnConstruction member declared right after the parameter state, once that is whole: the
// wrapper's message thread is held no longer than the table takes to fill. The destructor takes
// it again, and it is released after the members are gone. Host or message thread.
//
// Each attempt has a lock object of its own, kept until the next attempt or the end: the
// framework's lock can still be inside its signal to the waiting thread when that thread already
// holds the lock, so the object must outlive the moment it is granted.
#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/ThreadStart.h"

namespace nolvprocessor
{
class LifetimeLock
{
public:
    enum TakenNow { takenNow };

    LifetimeLock() = default;
    explicit LifetimeLock (TakenNow) { take(); }
    ~LifetimeLock() { release(); }

    // Waits for the message thread to grant the lock; gives up after two seconds (no loop may be
    // running to grant it, and neither a constructor nor a destructor may hang). Nothing to do on
    // the message thread, or while this thread already holds the lock. Never throws.
    void take()
    {
        if (held)
            return;
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
            return;
        // A lock of its own for each attempt: a watchdog's late abort must not spoil the next one.
        auto& attempt = lock.emplace();
        std::atomic<bool> done { false };
        auto watchdog = nolvplatform::startThread ([&attempt, &done] {
            for (int i = 0; i < 200 && ! done.load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            if (! done.load())
                attempt.abort();
        });
        // No watchdog (the process is at its thread limit): nothing could end the wait should no
        // loop be running to grant the lock, and a host thread stuck for ever in a constructor or
        // destructor hangs the host. So this goes on without the lock, as when there is no
        // message manager: the worst then is what the lock guards against (the parameter state's
        // timer meeting its table while it is filled or emptied), a narrow chance in a process
        // already failing, rather than a hang.
        if (! watchdog.joinable())
            return;
        held = attempt.tryEnter();
        done = true;
        watchdog.join();
    }

    void release()
    {
        if (held)
            lock->exit();
        held = false;
    }

    // A member that releases the lock when it is constructed.
    struct ReleaseOnConstruction
    {
        explicit ReleaseOnConstruction (LifetimeLock& l) { l.release(); }
    };

private:
    std::optional<juce::MessageManager::Lock> lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (LifetimeLock)
};
} // namespace nolvprocessor
