// The update checker without the network: the once-a-day bootstrap against a fixed clock, the
// result cached in the settings file, the editor's once-only flag, waiters, and a fetch thread
// that cannot start (the threads here are never really started).
#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "platform/ThreadStart.h"
#include "tests/FifoWatch.h"
#include "tests/update/UpdateTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using updatetest::ScratchSettings;

namespace
{
constexpr int64_t kNow = 1700000000000;   // ms since 1970, the injected clock
constexpr int64_t kDay = 86400000;

class ChangeCounter final : public juce::ChangeListener
{
public:
    int changes = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
};

// A checker on a scratch settings folder with a fixed clock. Its fetch threads either fail to
// start or only pretend to (no network is touched either way); with ownStarter they go to the
// plug-in's own starter, which the test makes fail.
struct Bench
{
    explicit Bench (bool threadsStart = false, bool ownStarter = false)
    {
        auto t = updatetest::testTuning();
        t.clock = [] { return kNow; };
        if (! ownStarter)
            t.startThread = [this, threadsStart] (std::function<void()>) { ++threadStarts; return threadsStart; };
        checker.setTuning (std::move (t));
        checker.addChangeListener (&counter);
    }
    ~Bench() { checker.removeChangeListener (&counter); }

    ScratchSettings settings;
    nolvupdate::UpdateChecker checker;
    ChangeCounter counter;
    int threadStarts = 0;
};
} // namespace

TEST (UpdateBootstrap, StartsACheckOnlyWhenTheLastOneIsADayOldMissingOrBad)
{
    struct Row { const char* what; std::optional<juce::String> stamp; bool starts; };
    const Row rows[] = {
        { "no stamp", std::nullopt, true },
        { "empty", juce::String(), true },
        { "zero", juce::String ("0"), true },
        { "negative", juce::String ("-5"), true },
        { "no digits", juce::String ("abc"), true },
        { "1 ms in the future", juce::String (kNow + 1), true },
        { "exactly 24 h old", juce::String (kNow - kDay), true },
        { "24 h and 1 ms old", juce::String (kNow - kDay - 1), true },
        { "1 ms short of 24 h", juce::String (kNow - kDay + 1), false },
        { "now", juce::String (kNow), false },
        { "leading blanks", "  " + juce::String (kNow - 1000), false },
        { "text after the digits", juce::String (kNow - 1000) + "xyz", false },
        { "plus sign", "+" + juce::String (kNow - 1000), false },
        { "too large for 64 bits", juce::String ("99999999999999999999999"), true },   // reads as the far future
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        Bench b;
        if (r.stamp)
            b.settings.write ({ { nolvupdate::UpdateChecker::kKeyLastCheck, *r.stamp } });

        bool done = false;
        b.checker.bootstrap (done, true);

        EXPECT_TRUE (done);
        EXPECT_EQ (b.threadStarts, r.starts ? 1 : 0);
        // A started check stamps the file with its start; otherwise the file stays as it was.
        const auto stamp = b.settings.read().getValue (nolvupdate::UpdateChecker::kKeyLastCheck);
        EXPECT_EQ (stamp, r.starts ? juce::String (kNow) : r.stamp.value_or (juce::String()));
        // Either way every editor hears about it (the restored result, or the failed start).
        EXPECT_TRUE (updatetest::pumpUntil ([&] { return b.counter.changes > 0; }));
    }
}

TEST (UpdateBootstrap, RestoresOnlyACachedResultThatPassesTheRules)
{
    const juce::String site = nolvupdate::UpdateChecker::kSiteUrlPrefix;
    struct Row { const char* what; juce::String latest, url, notes; bool available; };
    const Row rows[] = {
        { "valid", "1.2.0", site + "/download", "  Faster\n\tfilter  ", true },
        { "valid, not newer", "1.0.0", site + "/download", "", true },
        { "link elsewhere", "1.2.0", "https://elsewhere.example/download", "x", false },
        { "not a version", "v1.2.0", site + "/download", "x", false },
        { "no version", "", site + "/download", "", false },
        { "no link", "1.2.0", "", "", false },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        Bench b;
        b.settings.write ({ { nolvupdate::UpdateChecker::kKeyLastCheck, juce::String (kNow - 1000) },
                            { nolvupdate::UpdateChecker::kKeyLatest, r.latest },
                            { nolvupdate::UpdateChecker::kKeyUrl, r.url },
                            { nolvupdate::UpdateChecker::kKeyNotes, r.notes } });
        const auto before = b.settings.file().loadFileAsString();

        bool done = false;
        b.checker.bootstrap (done, true);

        EXPECT_EQ (b.threadStarts, 0);
        EXPECT_EQ (b.checker.getLastCheck(), kNow - 1000);
        EXPECT_EQ (b.checker.isAvailable(), r.available);
        const auto& info = b.checker.getInfo();
        EXPECT_EQ (info.latest, r.available ? r.latest : juce::String());
        EXPECT_EQ (info.url, r.available ? r.url : juce::String());
        EXPECT_EQ (info.notes, r.available ? nolvupdate::UpdateChecker::cleanNotes (r.notes) : juce::String());
        EXPECT_EQ (b.settings.file().loadFileAsString(), before);   // read, never written
    }
}

TEST (UpdateBootstrap, RunsOncePerShowingEditorAndNotDuringAFetch)
{
    Bench b (true);   // threads "start" and never end: a fetch stays under way
    b.settings.write ({ { nolvupdate::UpdateChecker::kKeyLastCheck, "0" } });

    bool hidden = false;
    b.checker.bootstrap (hidden, false);
    EXPECT_FALSE (hidden);   // a hidden editor waits for its first showing tick
    EXPECT_EQ (b.threadStarts, 0);

    bool first = false;
    b.checker.bootstrap (first, true);
    EXPECT_TRUE (first);
    EXPECT_EQ (b.threadStarts, 1);
    EXPECT_TRUE (b.checker.isFetching());

    b.checker.bootstrap (first, true);   // the same editor's later ticks
    EXPECT_EQ (b.threadStarts, 1);

    // A second editor opened during the fetch: its flag is set, nothing else happens.
    bool second = false;
    b.checker.bootstrap (second, true);
    EXPECT_TRUE (second);
    EXPECT_EQ (b.threadStarts, 1);

    // The manual check during the fetch rides on it.
    bool called = false;
    b.checker.checkNow ([&] (bool) { called = true; });
    EXPECT_EQ (b.threadStarts, 1);
    EXPECT_FALSE (called);
}

// A settings file that cannot take a save: the check's start is kept for the process, so a second
// editor, or a new first instance after all were closed, does not fetch again within the day.
TEST (UpdateBootstrap, AnUnwritableSettingsFileStillChecksOnceADay)
{
    using Spoil = std::function<void (const juce::File& settingsFile)>;
    const struct { const char* what; Spoil spoil; bool needsAUser; } rows[] = {
        { "its folder is a file", [] (const juce::File& f)
          {
              f.getParentDirectory().getParentDirectory().createDirectory();
              ASSERT_TRUE (f.getParentDirectory().replaceWithText ("x"));
          }, false },
        { "a folder stands in its place", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); }, false },
        { "a FIFO stands in its place", [] (const juce::File& f)
          {
              f.getParentDirectory().createDirectory();
              ASSERT_TRUE (fifotest::makeFifo (f.getFullPathName().toStdString()));
          }, false },
        // The super-user writes into a read-only folder anyway.
        { "its folder is read-only", [] (const juce::File& f)
          {
              f.getParentDirectory().createDirectory();
              ::chmod (f.getParentDirectory().getFullPathName().toRawUTF8(), 0555);
          }, true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        if (r.needsAUser && ::geteuid() == 0)
            continue;
        Bench b;
        r.spoil (b.settings.file());
        fifotest::FifoWatch watch ({ b.settings.file().getFullPathName().toStdString() });

        bool first = false, second = false;
        b.checker.bootstrap (first, true);
        EXPECT_EQ (b.threadStarts, 1);
        b.checker.bootstrap (second, true);
        EXPECT_EQ (b.threadStarts, 1) << "a second editor fetched again";

        // Every instance closed and a new one opened, later the same day and a day later.
        for (const auto& [later, starts] : { std::pair (kDay - 1, 0), std::pair (kDay, 1) })
        {
            nolvupdate::UpdateChecker again;
            auto t = updatetest::testTuning();
            t.clock = [later = later] { return kNow + later; };
            int againStarts = 0;
            t.startThread = [&] (std::function<void()>) { ++againStarts; return false; };
            again.setTuning (t);
            bool editor = false;
            again.bootstrap (editor, true);
            EXPECT_EQ (againStarts, starts) << later << " ms later";
            EXPECT_EQ (again.getLastCheck(), starts == 1 ? kNow + later : kNow);
        }
        EXPECT_EQ (watch.released(), 0);
        ::chmod (b.settings.file().getParentDirectory().getFullPathName().toRawUTF8(), 0755);
    }
}

TEST (UpdateWaiters, AThreadThatCannotStartTellsTheWaitersBeforeStartReturns)
{
    struct Row { const char* what; bool noThreadToBeHad; };
    const Row rows[] = {
        { "the starter refuses", false },
        { "the process is at its thread limit", true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        std::optional<nolvplatform::ThreadStartsRefused> refused;
        if (r.noThreadToBeHad)
            refused.emplace();
        Bench b (false, r.noThreadToBeHad);
        b.settings.write ({ { nolvupdate::UpdateChecker::kKeyLatest, "1.2.0" },
                            { nolvupdate::UpdateChecker::kKeyUrl, juce::String (nolvupdate::UpdateChecker::kSiteUrlPrefix) + "/d" } });

        std::vector<juce::String> calls;
        b.checker.addWaiter ([&] (bool ok) { calls.push_back (juce::String ("first ") + (ok ? "true" : "false")); });
        b.checker.checkNow ([&] (bool ok) { calls.push_back (juce::String ("second ") + (ok ? "true" : "false")); });

        EXPECT_EQ (calls, (std::vector<juce::String> { "first false", "second false" }));
        EXPECT_FALSE (b.checker.isFetching());
        EXPECT_FALSE (b.checker.isAvailable());
        // A failed check still counts as one, and leaves no cached result.
        const auto s = b.settings.read();
        EXPECT_EQ (s.getValue (nolvupdate::UpdateChecker::kKeyLastCheck), juce::String (kNow));
        for (auto* key : { nolvupdate::UpdateChecker::kKeyLatest, nolvupdate::UpdateChecker::kKeyUrl, nolvupdate::UpdateChecker::kKeyNotes })
            EXPECT_FALSE (s.containsKey (key)) << key;
        EXPECT_TRUE (updatetest::pumpUntil ([&] { return b.counter.changes == 1; }));
    }
}

TEST (UpdateWaiters, AWaiterThatChecksAgainBeginsANewCycle)
{
    Bench b;
    int innerCalls = 0;
    b.checker.checkNow ([&] (bool)
    {
        b.checker.checkNow ([&] (bool) { ++innerCalls; });
    });
    EXPECT_EQ (b.threadStarts, 2);
    EXPECT_EQ (innerCalls, 1);
}

TEST (UpdateWaiters, ACheckerDestroyedDuringAFetchCallsNoWaiter)
{
    bool called = false;
    {
        Bench b (true);
        b.checker.checkNow ([&] (bool) { called = true; });
        EXPECT_TRUE (b.checker.isFetching());
    }
    updatetest::pumpFor (50);
    EXPECT_FALSE (called);
}

TEST (UpdateSettings, KeepsThePropertiesLayoutAndSurvivesBadFiles)
{
    ScratchSettings scratch;
    const auto file = scratch.file();
    file.getParentDirectory().createDirectory();
    EXPECT_EQ (file, nolvplatform::applicationDataDirectory().getChildFile ("Tolm/Nolv Bass/Settings.xml"));

    // Ours, read back and by JUCE's properties class (the layout it reads), keys by exact case.
    {
        nolvupdate::UpdateSettingsFile s (file);
        s.setValue ("updateLatest", "1.2.0");
        s.setValue ("UpdateLatest", "other");
        s.setValue ("updateNotes", "a <b> & \"c\"");
        ASSERT_TRUE (s.save());
    }
    nolvupdate::UpdateSettingsFile back (file);
    EXPECT_EQ (back.getValue ("updateLatest"), "1.2.0");
    EXPECT_EQ (back.getValue ("UpdateLatest"), "other");
    EXPECT_EQ (back.getValue ("updateNotes"), "a <b> & \"c\"");
    EXPECT_FALSE (back.containsKey ("updateUrl"));
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.ignoreCaseOfKeyNames = false;
        juce::PropertiesFile theirs (file, o);
        EXPECT_EQ (theirs.getValue ("updateLatest"), "1.2.0");
        EXPECT_EQ (theirs.getValue ("updateNotes"), "a <b> & \"c\"");
        theirs.setValue ("updateUrl", "https://tolm.example/d");
        ASSERT_TRUE (theirs.save());
    }
    EXPECT_EQ (nolvupdate::UpdateSettingsFile (file).getValue ("updateUrl"), "https://tolm.example/d");

    // Damaged, foreign or not UTF-8: reads as empty; the next save replaces it.
    for (const char* bad : { "<PROPERTIES><VALUE name=\"updateLatest\" val=\"1.2.0\">", "not xml at all",
                             "<OTHER><VALUE name=\"updateLatest\" val=\"1.2.0\"/></OTHER>",
                             "<PROPERTIES><VALUE name=\"updateLatest\" val=\"\xc0\xaf\"/></PROPERTIES>" })
    {
        ASSERT_TRUE (file.replaceWithData (bad, std::strlen (bad)));
        nolvupdate::UpdateSettingsFile s (file);
        EXPECT_FALSE (s.containsKey ("updateLatest")) << bad;
        s.setValue ("updateLastCheck", "5");
        ASSERT_TRUE (s.save());
        EXPECT_EQ (nolvupdate::UpdateSettingsFile (file).getValue ("updateLastCheck"), "5");
    }
}

TEST (UpdateSettings, AFailedSaveLeavesTheCheckRunning)
{
    Bench b (true);
    // A folder where the file should be: nothing can be written there.
    ASSERT_TRUE (b.settings.file().createDirectory());

    bool done = false;
    b.checker.bootstrap (done, true);   // reads nothing, so the stamp is missing: a check starts
    EXPECT_EQ (b.threadStarts, 1);
    EXPECT_EQ (b.checker.getLastCheck(), kNow);
    EXPECT_TRUE (b.settings.file().isDirectory());
}
