#pragma once
// The processor's message-side lock (messageStateLock): recursive, taken by the message thread
// and by host threads asking for state or programs, never by the render thread. It knows which
// thread holds it, so that what must not happen under it can wait until that thread lets go:
// after the outermost release, the thread that let go runs afterRelease (the processor tells the
// host there what changed meanwhile, see HostNotices.h).
#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace nolvprocessor
{
class StateLock
{
public:
    using ScopedLockType = juce::GenericScopedLock<StateLock>;

    explicit StateLock (std::function<void()> runAfterRelease) : afterRelease (std::move (runAfterRelease)) {}

    void enter() const noexcept
    {
        section.enter();
        held();
    }

    bool tryEnter() const noexcept
    {
        if (! section.tryEnter())
            return false;
        held();
        return true;
    }

    void exit() const
    {
        if (--depth > 0)
        {
            section.exit();
            return;
        }
        holder.store (nullptr, std::memory_order_relaxed);
        section.exit();
        if (afterRelease != nullptr)
            afterRelease();
    }

    // True on the thread that holds the lock, whatever its depth; false on every other thread.
    bool isHeldByCurrentThread() const noexcept
    {
        return holder.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

private:
    void held() const noexcept
    {
        if (depth++ == 0)
            holder.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    }

    juce::CriticalSection section;
    // Written under section by its holder only. Another thread reading the holder sees either
    // null or another thread's id, never its own: its own id is stored and cleared by itself.
    mutable std::atomic<juce::Thread::ThreadID> holder { nullptr };
    mutable int depth = 0;
    const std::function<void()> afterRelease;

    JUCE_DECLARE_NON_COPYABLE (StateLock)
};
} // namespace nolvprocessor
