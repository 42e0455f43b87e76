#pragma once
// Holds the framework's message lock while the processor is taken apart on a thread other than
// the message thread. The LV2 wrapper keeps a message thread of its own running (its timers:
// the parameter state's flush to its tree among them) while the host frees the instance from
// the host's thread, as LV2 allows; without the lock a timer callback can be halfway through a
// parameter adapter that the destructor is freeing. Declared before every member with a timer,
// so that it is released last. Host or message thread (the destructor's).
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

class TeardownLock
{
public:
    TeardownLock() = default;
    ~TeardownLock()
    {
        if (held)
            lock.exit();
    }

    // Waits for the message thread to grant the lock; gives up after two seconds (no loop may be
    // running to grant it, and a destructor must not hang). Nothing to do on the message thread.
    void take()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
            return;
        std::atomic<bool> done { false };
        std::thread watchdog ([this, &done] {
            for (int i = 0; i < 200 && ! done.load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            if (! done.load())
                lock.abort();
        });
        held = lock.tryEnter();
        done = true;
        watchdog.join();
    }

private:
    juce::MessageManager::Lock lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (TeardownLock)
};
