// The update check against a local stand-in for the maker's site (tests/net/version_server.py):
// every kind of reply, the request's exact headers, one request per check, no cookies, time-outs,
// and the last plug-in instance closed during a fetch.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>

#include "processor/PluginProcessor.h"
#include "tests/ProcessorProbe.h"
#include "tests/update/UpdateTestSupport.h"

using updatetest::ScratchSettings;
using updatetest::VersionServer;

namespace
{
// A checker pointed at a running server, its settings file seeded with an earlier result.
struct Site
{
    explicit Site (const juce::String& mode, int fetchTimeoutMs = 20000) : server (mode)
    {
        EXPECT_TRUE (server.running()) << "the test server did not start (python3 missing?)";
        EXPECT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix (server.prefix()));
        settings.write ({ { nolvupdate::UpdateChecker::kKeyLastCheck, "1" },
                          { nolvupdate::UpdateChecker::kKeyLatest, "9.9.9" },
                          { nolvupdate::UpdateChecker::kKeyUrl, server.prefix() + "/old" },
                          { nolvupdate::UpdateChecker::kKeyNotes, "old notes" } });
        checker.setTuning (updatetest::testTuning (fetchTimeoutMs));
    }

    // One manual check to its end; the waiter's answer.
    std::optional<bool> check()
    {
        std::optional<bool> answer;
        checker.checkNow ([&] (bool ok) { answer = ok; });
        EXPECT_TRUE (updatetest::pumpUntil ([&] { return answer.has_value(); }));
        return answer;
    }

    ScratchSettings settings;
    VersionServer server;
    nolvupdate::UpdateChecker checker;
};

void expectTheRequestOfACheck (const updatetest::Request& r, int port)
{
    EXPECT_EQ (r.method, "GET");
    EXPECT_EQ (r.target, "/version.json");
    EXPECT_EQ (r.version, "HTTP/1.1");
    EXPECT_EQ (r.value ("User-Agent"), "NolvBass/1.1.2 (Linux)");
    EXPECT_EQ (r.value ("Accept-Language"), "en");
    EXPECT_EQ (r.value ("Host"), "127.0.0.1:" + juce::String (port));
    EXPECT_EQ (r.count ("Cookie"), 0);
    // These and nothing else (Accept is the HTTP client's own "*/*").
    juce::StringArray names;
    for (const auto& h : r.headers)
        names.add (h.first);
    names.sort (true);
    EXPECT_EQ (names, (juce::StringArray { "Accept", "Accept-Language", "Host", "User-Agent" }));
    EXPECT_EQ (r.value ("Accept"), "*/*");
}
} // namespace

struct ReplyCase
{
    const char* mode;
    bool valid;
    const char* latest;
    const char* notes;
    bool newer;
};

void PrintTo (const ReplyCase& c, std::ostream* os) { *os << c.mode; }

// One server process per case, so the cases run side by side under ctest.
class UpdateReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P (UpdateReply, GivesItsOutcome)
{
    const auto& r = GetParam();
    Site site (r.mode);
    const auto answer = site.check();

    EXPECT_EQ (answer, std::optional<bool> (r.valid));
    EXPECT_EQ (site.checker.isAvailable(), r.valid);
    EXPECT_EQ (site.checker.knowsNewerVersion(), r.newer);
    EXPECT_EQ (site.checker.getInfo().latest, r.latest);
    EXPECT_EQ (site.checker.getInfo().notes, juce::String::fromUTF8 (r.notes));
    EXPECT_EQ (site.checker.getInfo().url.isNotEmpty(), r.valid);
    EXPECT_FALSE (site.checker.isFetching());

    // The result replaces the cached one, or a failure removes it; the stamp is the start's.
    const auto s = site.settings.read();
    EXPECT_EQ (s.getValue (nolvupdate::UpdateChecker::kKeyLatest), r.latest);
    EXPECT_EQ (s.containsKey (nolvupdate::UpdateChecker::kKeyUrl), r.valid);
    EXPECT_EQ (s.containsKey (nolvupdate::UpdateChecker::kKeyNotes), r.valid);
    EXPECT_EQ (s.getValue (nolvupdate::UpdateChecker::kKeyLastCheck), juce::String (site.checker.getLastCheck()));
    EXPECT_GT (site.checker.getLastCheck(), 1);

    // One request per check, redirects not followed.
    const auto requests = site.server.requests();
    ASSERT_EQ (requests.size(), 1u);
    expectTheRequestOfACheck (requests[0], juce::URL (site.server.prefix()).getPort());
}

INSTANTIATE_TEST_SUITE_P (UpdateNetwork, UpdateReply, ::testing::Values (
    ReplyCase { "ok", true, "1.2.0", "Faster filter, new presets.", true },
    ReplyCase { "uptodate", true, "1.1.2", "Faster filter, new presets.", false },
    ReplyCase { "older", true, "1.0.9", "Faster filter, new presets.", false },
    ReplyCase { "prerelease", true, "1.1.3-beta", "Faster filter, new presets.", true },
    ReplyCase { "nonotes", true, "1.2.0", "", true },
    // "caf" and a Latin-1 byte: the byte becomes U+FFFD and the reply stands.
    ReplyCase { "notutf8", true, "1.2.0", "caf\xef\xbf\xbd", true },
    ReplyCase { "deep8", true, "1.2.0", "", true },
    ReplyCase { "setcookie", true, "1.2.0", "Faster filter, new presets.", true },
    ReplyCase { "announced16384", true, "1.2.0", "", true },
    ReplyCase { "actual16384", true, "1.2.0", "", true },
    ReplyCase { "foreign", false, "", "", false },
    ReplyCase { "wrongtypes", false, "", "", false },
    ReplyCase { "arrays", false, "", "", false },
    ReplyCase { "toplevelarray", false, "", "", false },
    ReplyCase { "deep9", false, "", "", false },
    ReplyCase { "trailing", false, "", "", false },
    ReplyCase { "zerobyte", false, "", "", false },
    ReplyCase { "redirect", false, "", "", false },
    ReplyCase { "notfound", false, "", "", false },
    ReplyCase { "announced16385", false, "", "", false },
    ReplyCase { "actual16385", false, "", "", false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.mode); });

TEST (UpdateNetwork, NoCookieIsEverSent)
{
    Site site ("setcookie");
    EXPECT_EQ (site.check(), std::optional<bool> (true));   // the server sets two cookies
    EXPECT_EQ (site.check(), std::optional<bool> (true));
    EXPECT_EQ (site.check(), std::optional<bool> (true));

    const auto requests = site.server.requests();
    ASSERT_EQ (requests.size(), 3u);
    for (const auto& r : requests)
        EXPECT_EQ (r.count ("Cookie"), 0);
}

TEST (UpdateNetwork, AManualCheckDuringAFetchRidesOnIt)
{
    Site site ("ok");
    std::vector<juce::String> calls;
    site.checker.checkNow ([&] (bool ok) { calls.push_back (juce::String ("first ") + (ok ? "true" : "false")); });
    EXPECT_TRUE (site.checker.isFetching());
    site.checker.checkNow ([&] (bool ok) { calls.push_back (juce::String ("second ") + (ok ? "true" : "false")); });

    EXPECT_TRUE (updatetest::pumpUntil ([&] { return calls.size() == 2; }));
    EXPECT_EQ (calls, (std::vector<juce::String> { "first true", "second true" }));
    EXPECT_EQ (site.server.requests().size(), 1u);
}

TEST (UpdateNetwork, AnOpenEditorHearsTheResult)
{
    struct Counter final : juce::ChangeListener
    {
        int changes = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    } counter;

    Site site ("ok");
    site.checker.addChangeListener (&counter);
    EXPECT_EQ (site.check(), std::optional<bool> (true));
    EXPECT_TRUE (updatetest::pumpUntil ([&] { return counter.changes == 1; }));
    site.checker.removeChangeListener (&counter);
}

namespace
{
// A port on 127.0.0.1 held by a socket bound and never listening: connections to it are refused,
// and no server of a test running beside this one can take it meanwhile.
struct RefusingPort
{
    RefusingPort()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        if (fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);
    }
    ~RefusingPort() { if (fd >= 0) ::close (fd); }

    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    int port = 0;
};
} // namespace

TEST (UpdateNetwork, ASiteThatIsDownFailsTheCheck)
{
    ScratchSettings settings;
    const RefusingPort down;
    ASSERT_GT (down.port, 0);
    ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ("http://127.0.0.1:" + juce::String (down.port)));

    nolvupdate::UpdateChecker checker;
    checker.setTuning (updatetest::testTuning());
    std::optional<bool> answer;
    checker.checkNow ([&] (bool ok) { answer = ok; });
    EXPECT_TRUE (updatetest::pumpUntil ([&] { return answer.has_value(); }));
    EXPECT_EQ (answer, std::optional<bool> (false));
}

TEST (UpdateNetwork, AnHttpsPeerWithAnUntrustedCertificateFailsTheCheck)
{
    ScratchSettings settings;
    VersionServer server ("ok", true);   // a self-signed certificate for 127.0.0.1
    ASSERT_TRUE (server.running());
    ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix (server.prefix()));
    nolvupdate::UpdateChecker checker;
    checker.setTuning (updatetest::testTuning());
    std::optional<bool> answer;
    checker.checkNow ([&] (bool ok) { answer = ok; });
    EXPECT_TRUE (updatetest::pumpUntil ([&] { return answer.has_value(); }));

    EXPECT_EQ (answer, std::optional<bool> (false));
    // The client hung up after seeing the certificate: no request was sent over that connection
    // (with verification off, the request would have gone out and been answered).
    EXPECT_TRUE (server.requests().empty());
}

// A server that never answers, and one that answers a byte at a time for ever: the fetch's
// time-out cancels the request and the check fails. The time-out is handled on the message loop,
// which is held still until the server has the request: on a loaded machine the fetch's thread may
// take longer than the time-out to get it there, and a check that ended before it was sent would
// not be this case.
class UpdateTimeOut : public ::testing::TestWithParam<const char*> {};

TEST_P (UpdateTimeOut, CancelsTheFetchAndFailsTheCheck)
{
    Site site (GetParam(), 1500);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    std::optional<bool> answer;
    site.checker.checkNow ([&] (bool ok) { answer = ok; });
    ASSERT_TRUE (updatetest::waitWithoutPumping ([&] { return site.server.requests().size() == 1; }))
        << "the request never reached the server";
    ASSERT_TRUE (updatetest::pumpUntil ([&] { return answer.has_value(); }));
    RecordProperty ("check_ms", juce::String (juce::Time::getMillisecondCounterHiRes() - started, 0).toStdString());

    EXPECT_EQ (answer, std::optional<bool> (false));
    EXPECT_FALSE (site.checker.isAvailable());
    EXPECT_FALSE (site.checker.isFetching());
    EXPECT_FALSE (site.settings.read().containsKey (nolvupdate::UpdateChecker::kKeyLatest));
    EXPECT_EQ (site.server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P (UpdateNetwork, UpdateTimeOut, ::testing::Values ("hang", "drip"));

namespace
{
// Catches JUCE's report of a thread it had to kill because it did not end in time.
class ThreadKillWatch final : public juce::Logger
{
public:
    ThreadKillWatch() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ThreadKillWatch() override { juce::Logger::setCurrentLogger (previous); }
    bool killed = false;

private:
    void logMessage (const juce::String& m) override
    {
        killed = killed || m.containsIgnoreCase ("killing thread");
        if (m.containsIgnoreCase ("JUCE Assertion failure"))
            ADD_FAILURE() << m;
    }
    juce::Logger* previous;
};
} // namespace

TEST (UpdateNetwork, ClosingTheLastInstanceDuringAFetchEndsTheFetchAndCallsNoWaiter)
{
    ScratchSettings settings;
    VersionServer server ("hang");
    ASSERT_TRUE (server.running());
    ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix (server.prefix()));

    auto plugin = std::make_unique<nolvprocessor::NolvBassSynthAudioProcessor>();
    ASSERT_EQ (ProcessorProbe::updates (*plugin).getReferenceCount(), 1);   // the only instance
    nolvupdate::UpdateChecker::Tuning tuning;   // the shipped times, no proxy whatever the machine names
    tuning.environment = updatetest::environmentOf ({});
    plugin->updateChecker().setTuning (tuning);
    bool called = false;
    plugin->updateChecker().checkNow ([&] (bool) { called = true; });
    // The request is with the server, which will never answer. The message loop is held still
    // meanwhile, so the fetch's own time-out cannot end it first on a slow machine.
    ASSERT_TRUE (updatetest::waitWithoutPumping ([&] { return server.requests().size() == 1; }));

    double closeMs = 0;
    bool killed = false;
    {
        ThreadKillWatch watch;
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        plugin.reset();   // the checker goes with it, the fetch is cancelled and waited for
        closeMs = juce::Time::getMillisecondCounterHiRes() - t0;
        killed = watch.killed;
    }
    RecordProperty ("close_ms", juce::String (closeMs, 0).toStdString());
    EXPECT_FALSE (killed) << "the fetch thread outlived the destructor's wait and was killed";

    updatetest::pumpFor (200);   // anything the thread posted finds no checker
    EXPECT_FALSE (called);
    EXPECT_FALSE (settings.read().containsKey (nolvupdate::UpdateChecker::kKeyLatest));

    // The next instance gets a new, idle checker.
    juce::SharedResourcePointer<nolvupdate::UpdateChecker> fresh;
    EXPECT_FALSE (fresh->isFetching());
    EXPECT_FALSE (fresh->isAvailable());
}

// A settings file that cannot be written (its folder is a file): the result found is kept for the
// process with the check's start, so the next instance's editor shows it without fetching again.
TEST (UpdateNetwork, AnUnwritableSettingsFileKeepsTheResultForTheProcess)
{
    ScratchSettings settings;
    settings.file().getParentDirectory().getParentDirectory().createDirectory();
    ASSERT_TRUE (settings.file().getParentDirectory().replaceWithText ("x"));
    VersionServer server ("ok");
    ASSERT_TRUE (server.running());
    ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix (server.prefix()));
    {
        nolvupdate::UpdateChecker checker;
        checker.setTuning (updatetest::testTuning());
        bool editor = false;
        checker.bootstrap (editor, true);
        ASSERT_TRUE (updatetest::pumpUntil ([&] { return ! checker.isFetching(); }));
        EXPECT_TRUE (checker.knowsNewerVersion());
    }

    nolvupdate::UpdateChecker again;
    again.setTuning (updatetest::testTuning());
    bool editor = false;
    again.bootstrap (editor, true);
    EXPECT_FALSE (again.isFetching());
    EXPECT_TRUE (again.knowsNewerVersion());
    EXPECT_EQ (again.getInfo().latest, "1.2.0");
    EXPECT_EQ (server.requests().size(), 1u);
}

// The last instance closed while the TLS handshake stalls: the server accepts the connection and
// never answers the client's hello. The connect time-out is made six times longer than in use, so
// a close that waited for the network would take 30 s; closing must not wait for the network at
// all. The watch's cap (10 s) only tells the two apart: the close itself takes milliseconds, and a
// cap a thousand times that stays clear of the slowest instrumented run on a loaded machine.
TEST (UpdateNetwork, ClosingDuringAStalledTlsHandshakeDoesNotWaitForTheNetwork)
{
    ScratchSettings settings;
    VersionServer server ("stall");   // plain TCP, silent
    ASSERT_TRUE (server.running());
    ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ("https://127.0.0.1:" + juce::String (juce::URL (server.prefix()).getPort())));

    auto plugin = std::make_unique<nolvprocessor::NolvBassSynthAudioProcessor>();
    auto tuning = updatetest::testTuning (120000);
    tuning.connectTimeoutMs = 30000;
    plugin->updateChecker().setTuning (tuning);
    bool called = false;
    plugin->updateChecker().checkNow ([&] (bool) { called = true; });
    // The client's hello has reached the server: the client now waits for the answer.
    ASSERT_TRUE (updatetest::pumpUntil ([&] { return server.events ("hello") == 1; }));

    std::promise<void> closed;
    std::future<bool> closedInTime = std::async (std::launch::async, [done = closed.get_future()]
    {
        return done.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    });
    double closeMs = 0;
    bool killed = false;
    {
        ThreadKillWatch watch;
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        plugin.reset();
        closeMs = juce::Time::getMillisecondCounterHiRes() - t0;
        closed.set_value();
        killed = watch.killed;
    }
    RecordProperty ("close_ms", juce::String (closeMs, 0).toStdString());
    EXPECT_TRUE (closedInTime.get()) << "closing waited " << closeMs << " ms for the stalled handshake";
    EXPECT_FALSE (killed) << "the fetch thread outlived the destructor's wait and was killed";

    updatetest::pumpFor (200);
    EXPECT_FALSE (called);
}

// The fetch has posted its result to the message thread, and the checker is destroyed before the
// message is handled: the result finds no checker. The test waits for the post itself (the
// fetch's hook), so it fails when that never happens instead of passing without its case.
TEST (UpdateNetwork, AResultQueuedForADestroyedCheckerIsIgnored)
{
    ScratchSettings settings;
    VersionServer server ("ok");
    ASSERT_TRUE (server.running());
    ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix (server.prefix()));

    auto posted = std::make_shared<std::atomic<bool>> (false);
    bool called = false;
    {
        nolvupdate::UpdateChecker checker;
        auto tuning = updatetest::testTuning();
        tuning.resultPosted = [posted] { *posted = true; };
        checker.setTuning (tuning);
        checker.checkNow ([&] (bool) { called = true; });
        // The message loop does not run meanwhile, so the result stays queued.
        for (int i = 0; i < 3000 && ! posted->load(); ++i)
            juce::Thread::sleep (10);
        ASSERT_TRUE (posted->load()) << "the fetch never posted its result";
        EXPECT_EQ (server.requests().size(), 1u);
    }
    // Messages are handled in the order posted: once this one runs, the result has been handled.
    bool drained = false;
    juce::MessageManager::callAsync ([&] { drained = true; });
    ASSERT_TRUE (updatetest::pumpUntil ([&] { return drained; }));
    EXPECT_FALSE (called);
    EXPECT_FALSE (settings.read().containsKey (nolvupdate::UpdateChecker::kKeyLatest));
}
