// A process at its thread limit: every thread the plug-in would start fails to start
// (ThreadStartsRefused stands in for pthread_create's EAGAIN). Nothing throws out of a
// constructor, a destructor or a callback, nothing waits for ever, and the work goes on without
// the thread or is skipped with nothing held on to.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "platform/DetachedThread.h"
#include "platform/ThreadStart.h"
#include "processor/LifetimeLock.h"
#include "tests/TestSupport.h"

namespace
{
// Runs body on a thread of the test's own, as a host runs its own threads (not through the
// plug-in's starter, so the refusal does not touch it), and waits for it without running the
// message loop: nothing grants the message lock meanwhile. False when the body was still running
// after the guard (60 s): the loop is then run until it ends, so the test can go on and report it.
bool runOnHostThread (const std::function<void()>& body)
{
    std::atomic<bool> finished { false };
    std::thread host ([&] { body(); finished = true; });
    const auto guardEnd = juce::Time::getMillisecondCounter() + 60000;
    while (! finished.load() && juce::Time::getMillisecondCounter() < guardEnd)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    const bool inTime = finished.load();
    while (! finished.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    host.join();
    return inTime;
}
} // namespace

// The processor holds the message lock while it is built and freed on a host thread, with a
// watchdog thread to give up on it. Without a watchdog it must neither throw (the host would get
// a terminate) nor wait for a message loop that may never grant the lock.
TEST (ThreadStartFailure, TheLifetimeLockGoesOnWithoutTheMessageLockAndWithoutWaiting)
{
    const nolvplatform::ThreadStartsRefused refused;
    bool threw = false, held = false;
    const bool inTime = runOnHostThread ([&]
    {
        try
        {
            nolvprocessor::LifetimeLock lock (nolvprocessor::LifetimeLock::takenNow);
            held = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        }
        catch (...)
        {
            threw = true;
        }
    });
    EXPECT_FALSE (threw);
    EXPECT_TRUE (inTime) << "waited for a message loop that was not running";
    EXPECT_FALSE (held);
}

// A host builds, plays and frees an instance on its own thread; no thread can be started while it
// builds, or while it frees. The message loop does not run meanwhile: an instance built or freed
// without the message lock would meet the parameter state's timer, which is what the lock is for.
// (The phase with threads to be had waits out the lock's watchdog, two seconds.)
TEST (ThreadStartFailure, AProcessorIsBuiltPlayedAndFreedOnAHostThread)
{
    struct Row { const char* what; bool refusedWhileBuilding, refusedWhileFreeing; };
    const Row rows[] = {
        { "no thread while it is built", true, false },
        { "no thread while it is freed", false, true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        bool threw = false;
        double level = 0.0;
        int parameters = 0;
        const bool inTime = runOnHostThread ([&]
        {
            std::optional<nolvplatform::ThreadStartsRefused> refused;
            if (r.refusedWhileBuilding)
                refused.emplace();
            std::unique_ptr<nolvtest::Host> host;
            try
            {
                host = std::make_unique<nolvtest::Host>();
            }
            catch (...)
            {
                threw = true;
                return;
            }
            parameters = (int) host->p().getParameters().size();
            juce::MidiBuffer midi;
            nolvtest::noteOn (midi, 0, 40);
            host->renderSeconds (0.25, midi);
            level = nolvtest::rms (host->left, 0, host->size());

            refused.reset();
            if (r.refusedWhileFreeing)
                refused.emplace();
            host.reset();   // a throw from the destructor ends the process
        });
        EXPECT_FALSE (threw);
        EXPECT_TRUE (inTime);
        EXPECT_EQ (parameters, (int) nolvparams::kNumParameters);
        EXPECT_GT (level, 0.01) << "the instance plays";
    }
}

// The update check's and the name lookup's starter: false, the body never run and let go at once,
// so whatever it owned (here a share of an object) is not kept by a thread that never was.
TEST (ThreadStartFailure, ADetachedThreadThatCannotStartRunsNothingAndKeepsNothing)
{
    const nolvplatform::ThreadStartsRefused refused;
    auto owned = std::make_shared<int> (7);
    bool ran = false;
    bool started = true;
    EXPECT_NO_THROW (started = nolvplatform::startDetachedThread ("test", [owned, &ran] { ran = true; }));
    EXPECT_FALSE (started);
    EXPECT_FALSE (ran);
    EXPECT_EQ (owned.use_count(), 1);
}
