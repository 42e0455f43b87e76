// The update check's host name lookup through a resolver the test controls: closing never waits
// for a lookup that does not answer (on the message thread, or on a host thread holding the
// framework's message lock), a time-out fails the check at once, one lookup at most is out per
// process, and the request goes to the addresses the lookup found and nowhere else.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ThreadStart.h"
#include "processor/PluginProcessor.h"
#include "tests/ProcessorProbe.h"
#include "tests/update/UpdateLookupGate.h"
#include "platform/DetachedThread.h"
#include "update/NameLookup.h"

using nolvupdate::NameLookup;
using updatetest::ScratchSettings;
using updatetest::VersionServer;
using updatetest::gate;

// The gated resolver, closed, for each test (UpdateLookupGate.h).
class UpdateLookup : public updatetest::GatedLookupTest {};

// A process at its thread limit: the lookup answers no addresses at once, asks no resolver and
// leaves no lookup out, so the next lookup, with a thread to be had, runs as ever.
TEST_F (UpdateLookup, ALookupThatCannotStartAnswersNothingAndLeavesNoneOut)
{
    nolvupdate::CancelSignal cancel;
    {
        const nolvplatform::ThreadStartsRefused refused;
        EXPECT_TRUE (NameLookup::resolve ("tolm.example", cancel).empty());
    }
    EXPECT_FALSE (NameLookup::isLookupOut());
    EXPECT_EQ (calls(), 0);

    openGate ({ "192.0.2.7" });
    EXPECT_EQ (NameLookup::resolve ("tolm.example", cancel), std::vector<std::string> { "192.0.2.7" });
}

// The last instance closed while its check waits for a lookup that never answers, the site's or
// a proxy's. The gate stays shut until the close has returned, so a close that waited for the lookup
// would never return;
// the cap (20 s) only ends such a test.
TEST_F (UpdateLookup, ClosingTheLastInstanceNeverWaitsForTheLookup)
{
    // Behind a proxy the environment names, the proxy's name is the one looked up.
    struct Row { const char* what; bool onHostThreadUnderMessageLock; const char* httpsProxy; const char* lookedUp; };
    const Row rows[] = {
        { "on the message thread", false, "", "tolm.example" },
        { "on a host thread holding the message lock", true, "", "tolm.example" },
        { "the proxy's lookup, on the message thread", false, "http://proxy.invalid:3128", "proxy.invalid" },
        { "the proxy's lookup, on a host thread holding the message lock", true, "proxy.invalid:3128", "proxy.invalid" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        ScratchSettings settings;   // the shipped site prefix: a name to look up
        auto plugin = std::make_unique<nolvprocessor::NolvBassSynthAudioProcessor>();
        ASSERT_EQ (ProcessorProbe::updates (*plugin).getReferenceCount(), 1);
        nolvupdate::UpdateChecker::Tuning tuning;   // the shipped times
        tuning.environment = updatetest::environmentOf ({ { "https_proxy", r.httpsProxy } });
        plugin->updateChecker().setTuning (tuning);
        bool called = false;
        plugin->updateChecker().checkNow ([&] (bool) { called = true; });
        ASSERT_TRUE (updatetest::pumpUntil ([] { return calls() == 1; }));

        // A close that waits for the lookup would wait for ever: after 20 s the watchdog opens the
        // gate, and the close that returns then has failed.
        std::atomic<bool> closed { false }, watchdogOpened { false };
        std::mutex watchLock;
        std::condition_variable watchWake;
        std::thread watchdog ([&]
        {
            std::unique_lock<std::mutex> l (watchLock);
            if (! watchWake.wait_for (l, std::chrono::seconds (20), [&] { return closed.load(); }))
            {
                watchdogOpened = true;
                openGate ({});
            }
        });
        auto markClosed = [&]
        {
            const std::lock_guard<std::mutex> l (watchLock);
            closed = true;
            watchWake.notify_all();
        };

        std::thread host;
        bool outWhenClosed = false;
        if (r.onHostThreadUnderMessageLock)
        {
            host = std::thread ([&]
            {
                const juce::MessageManagerLock messageLock;
                plugin.reset();
                markClosed();
            });
            // The message thread keeps running, as in a host: the host thread's lock needs it.
            updatetest::pumpUntil ([&] { return closed.load(); }, 60000);
            outWhenClosed = NameLookup::isLookupOut();
        }
        else
        {
            plugin.reset();
            outWhenClosed = NameLookup::isLookupOut();
            markClosed();
        }
        watchdog.join();
        if (host.joinable())
            host.join();
        EXPECT_TRUE (closed.load() && outWhenClosed && ! watchdogOpened.load()) << "closing waited for the name lookup";
        openGate ({});

        ASSERT_TRUE (updatetest::pumpUntil ([] { return ! NameLookup::isLookupOut(); }));
        updatetest::pumpFor (100);   // anything posted would find no checker
        EXPECT_FALSE (called);
        EXPECT_FALSE (settings.read().containsKey (nolvupdate::UpdateChecker::kKeyLatest));
        EXPECT_EQ (hosts(), std::vector<std::string> { r.lookedUp });
        closeGate();
    }
}

// A time-out fails the check while the lookup is still out; a second check of the same host then
// waits for that same lookup, and a check of another host fails at once instead of starting a
// second lookup. When the lookup answers, the waiting check goes on with its addresses. The second
// check's thread may reach the lookup late (a loaded machine, or made 300 ms late here): the gate
// opens only once it has joined the lookup out, which is the case under test.
TEST_F (UpdateLookup, ATimeOutDoesNotWaitAndOneLookupAtMostIsOut)
{
    struct Row { const char* what; int secondThreadLateMs; };
    const Row rows[] = {
        { "the second check's thread on time", 0 },
        { "the second check's thread 300 ms late", 300 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        closeGate();
        ScratchSettings settings;
        VersionServer server ("ok");
        ASSERT_TRUE (server.running());
        const auto port = juce::String (juce::URL (server.prefix()).getPort());
        ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ("http://localhost:" + port));

        std::optional<bool> first;
        {
            nolvupdate::UpdateChecker checker;
            checker.setTuning (updatetest::testTuning (300));
            checker.checkNow ([&] (bool ok) { first = ok; });
            // The time-out's timer cannot fire before the message loop runs again: the lookup is out first.
            for (int i = 0; i < 2000 && calls() == 0; ++i)
                juce::Thread::sleep (10);
            ASSERT_EQ (calls(), 1);
            ASSERT_TRUE (updatetest::pumpUntil ([&] { return first.has_value(); }));
            EXPECT_FALSE (checker.isFetching());
        }
        EXPECT_EQ (first, std::optional<bool> (false));
        EXPECT_TRUE (NameLookup::isLookupOut());

        nolvupdate::UpdateChecker same;
        auto lateTuning = updatetest::testTuning();
        lateTuning.startThread = [late = r.secondThreadLateMs] (std::function<void()> body)
        {
            return nolvplatform::startDetachedThread ("late fetch", [late, body = std::move (body)]
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (late));
                body();
            });
        };
        same.setTuning (lateTuning);
        std::optional<bool> second;
        same.checkNow ([&] (bool ok) { second = ok; });

        ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ("https://other.example"));
        nolvupdate::UpdateChecker other;
        other.setTuning (updatetest::testTuning());
        std::optional<bool> third;
        other.checkNow ([&] (bool ok) { third = ok; });
        ASSERT_TRUE (updatetest::pumpUntil ([&] { return third.has_value(); }));
        EXPECT_EQ (third, std::optional<bool> (false));
        EXPECT_FALSE (second.has_value());
        EXPECT_EQ (calls(), 1);

        // The reply's link is judged against the site as it is when the reply arrives.
        ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ("http://localhost:" + port));
        ASSERT_TRUE (updatetest::pumpUntil ([] { return NameLookup::callersJoined() == 1; }))
            << "the second check never joined the lookup out";
        openGate ({ "127.0.0.1" });
        ASSERT_TRUE (updatetest::pumpUntil ([&] { return second.has_value(); }));
        EXPECT_EQ (second, std::optional<bool> (true));
        EXPECT_EQ (calls(), 1);
        EXPECT_EQ (hosts(), std::vector<std::string> { "localhost" });
        EXPECT_EQ (server.requests().size(), 1u);
        ASSERT_TRUE (updatetest::pumpUntil ([] { return ! NameLookup::isLookupOut(); }));
    }
}

// The request goes where the lookup says, as the lookup says it: the client looks nothing up
// itself (the name would resolve to the server here), and a server named by a number needs no lookup.
TEST_F (UpdateLookup, TheRequestGoesToTheAddressesFoundAndNowhereElse)
{
    struct Row { const char* what; bool byName; std::vector<std::string> answer; bool ok; int lookups; size_t requests; };
    const Row rows[] = {
        { "found", true, { "127.0.0.1" }, true, 1, 1 },
        { "found among others", true, { "::1", "127.0.0.1" }, true, 1, 1 },
        { "no address", true, {}, false, 1, 0 },
        { "a number", false, {}, true, 0, 1 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        {
            const std::lock_guard<std::mutex> l (gate().lock);
            gate().calls = 0;
        }
        openGate (r.answer);
        ScratchSettings settings;
        VersionServer server ("ok");
        ASSERT_TRUE (server.running());
        const auto port = juce::String (juce::URL (server.prefix()).getPort());
        ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ((r.byName ? "http://localhost:" : "http://127.0.0.1:") + port));

        nolvupdate::UpdateChecker checker;
        checker.setTuning (updatetest::testTuning());
        std::optional<bool> answer;
        checker.checkNow ([&] (bool ok) { answer = ok; });
        ASSERT_TRUE (updatetest::pumpUntil ([&] { return answer.has_value(); }));
        EXPECT_EQ (answer, std::optional<bool> (r.ok));
        EXPECT_EQ (calls(), r.lookups);
        EXPECT_EQ (server.requests().size(), r.requests);
        ASSERT_TRUE (updatetest::pumpUntil ([] { return ! NameLookup::isLookupOut(); }));
    }
}
