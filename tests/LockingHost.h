#pragma once
// A host with a lock of its own, in the order that can deadlock against a plug-in's lock: the
// host takes its lock when the plug-in tells it of a value on the message thread (as the VST3
// wrapper calls the host's performEdit there), while another of its threads holds that lock and
// calls into the plug-in (saving or loading a session from a worker). If the plug-in tells the
// host while holding a lock the worker's call needs, each waits for the other.
//
// run (action) does the action on this thread (the message thread). The first value the action
// tells the host on this thread sets the worker going: it takes the host's lock and makes its
// call; the notice then waits for the host's lock, up to a generous cap instead of for ever.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace nolvtest
{
class LockingHost final : public juce::AudioProcessorListener
{
public:
    // The worker's call into the plug-in, made while it holds the host's lock.
    LockingHost (juce::AudioProcessor& p, std::function<void()> workerCall)
        : processor (p), call (std::move (workerCall))
    {
        processor.addListener (this);
    }

    ~LockingHost() override
    {
        processor.removeListener (this);
        if (worker.joinable())
            worker.join();
    }

    struct Outcome
    {
        bool told = false;       // the action told the host of a value on this thread
        bool noDeadlock = false; // and the host got its lock while the worker was in the plug-in
    };

    Outcome run (const std::function<void()>& action)
    {
        outcome = {};
        armed = true;
        action();
        armed = false;
        if (worker.joinable())
            worker.join();
        return outcome;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (std::this_thread::get_id() != messageThread || ! armed)
            return;
        armed = false;
        outcome.told = true;

        std::promise<void> holding;
        auto held = holding.get_future();
        worker = std::thread ([this, &holding]
        {
            hostLock.take();
            holding.set_value();
            call();
            hostLock.release();
        });
        held.wait();
        // The worker is in the plug-in, holding the host's lock: the host's answer to this
        // notice needs the same lock.
        if (hostLock.take (std::chrono::seconds (5)))
        {
            hostLock.release();
            outcome.noDeadlock = true;
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override {}
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}

private:
    // The host's lock, which its message thread gives up on after a while instead of hanging.
    // (A condition variable: ThreadSanitizer cannot follow a timed mutex's timed lock.)
    class HostLock
    {
    public:
        bool take (std::chrono::seconds cap = std::chrono::seconds (3600))
        {
            std::unique_lock<std::mutex> guard (m);
            if (! freed.wait_for (guard, cap, [this] { return ! held; }))
                return false;
            held = true;
            return true;
        }
        void release()
        {
            {
                const std::lock_guard<std::mutex> guard (m);
                held = false;
            }
            freed.notify_all();
        }

    private:
        std::mutex m;
        std::condition_variable freed;
        bool held = false;
    };

    juce::AudioProcessor& processor;
    const std::function<void()> call;
    const std::thread::id messageThread = std::this_thread::get_id();
    HostLock hostLock;
    std::thread worker;
    bool armed = false;
    Outcome outcome;
};
} // namespace nolvtest
