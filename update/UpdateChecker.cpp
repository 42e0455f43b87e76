// The update checker's life: the once-a-day bootstrap, starting a fetch, its time-out, the end
// of a fetch with the settings file and the waiters, and tearing down during a fetch.
#include "update/UpdateChecker.h"
#include "update/UpdateFetch.h"
#include "update/UpdateSettings.h"

#include <limits>

namespace nolvupdate
{
namespace
{
// A stamp as decimal text: optional leading blanks and sign, then digits up to the first other
// character. No digits gives 0; a number too large for 64 bits stops at the largest one.
int64_t readStamp (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto limit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const int digit = (int) (*p - '0');
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}
} // namespace

UpdateChecker::UpdateChecker() = default;

UpdateChecker::~UpdateChecker()
{
    // A result still queued for the message thread must find no checker.
    masterReference.clear();
    stopTimer();
    // Nothing is waited for: this may run on a host thread holding the framework's message lock.
    closeFetch();
    // The waiters are dropped uncalled: whoever added them may be gone too.
    waiters.clear();
    info = {};
}

void UpdateChecker::closeFetch()
{
    // The thread keeps its own share of the fetch and ends by itself, posting nothing.
    if (auto closing = std::move (fetch))
        closing->close();
}

void UpdateChecker::setTuning (Tuning t)
{
    tuning = std::move (t);
}

int64_t UpdateChecker::now() const
{
    return tuning.clock ? tuning.clock() : juce::Time::currentTimeMillis();
}

bool UpdateChecker::knowsNewerVersion() const
{
    return available && compareVersions (info.latest, kProductVersion).value_or (0) > 0;
}

std::unique_ptr<UpdateSettingsFile> UpdateChecker::openSettings()
{
    const auto file = UpdateSettingsFile::defaultFile();
    file.getParentDirectory().createDirectory();   // a failure shows as an unreadable, unsaved file
    return std::make_unique<UpdateSettingsFile> (file);
}

void UpdateChecker::bootstrap (bool& editorBootstrapDone, bool editorShowing)
{
    if (editorBootstrapDone || ! editorShowing)
        return;
    // Set first, so the rule runs once per editor even when a running fetch stops it here.
    editorBootstrapDone = true;
    if (fetch != nullptr)
        return;   // that fetch's change message will reach this editor too

    {
        const auto settings = openSettings();
        lastCheck = readStamp (settings->getValue (kKeyLastCheck));
        const auto latest = settings->getValue (kKeyLatest);
        const auto url = settings->getValue (kKeyUrl);
        // The file is outside input like the feed: the cached result passes the same rules.
        available = parseSemVer (latest).has_value() && isAllowedUrl (url);
        info = available ? Info { latest, url, cleanNotes (settings->getValue (kKeyNotes)) } : Info {};
    }

    const auto t = now();
    if (lastCheck <= 0 || t < lastCheck || t - lastCheck >= kRecheckPeriodMs)
        start();
    else
        sendChangeMessage();   // every open editor shows the restored result
}

void UpdateChecker::addWaiter (std::function<void (bool)> waiter)
{
    waiters.push_back (std::move (waiter));
}

void UpdateChecker::checkNow (std::function<void (bool)> waiter)
{
    addWaiter (std::move (waiter));
    if (fetch == nullptr)
        start();
}

void UpdateChecker::start()
{
    if (fetch != nullptr)
        return;   // one fetch at a time

    // A check counts from its start, whether or not it succeeds: the next automatic one waits
    // 24 hours from here. The result is kept meanwhile, so the badge holds still.
    lastCheck = now();
    {
        const auto settings = openSettings();
        settings->setValue (kKeyLastCheck, juce::String (lastCheck));
        settings->save();
    }

    fetch = std::make_shared<Fetch> (juce::WeakReference<UpdateChecker> (this), versionFileUrl(),
                                     tuning.environment, tuning.connectTimeoutMs, tuning.resultPosted);
    if (Fetch::start (fetch, tuning.startThread))
    {
        startTimer (tuning.fetchTimeoutMs);
        return;
    }
    // No thread: the failure reaches listeners and waiters before start returns.
    fetch.reset();
    finish (std::nullopt);
}

void UpdateChecker::timerCallback()
{
    // The fetch time-out; it fires at most once per fetch. The check fails now, whatever the
    // thread is waiting for; the thread ends by itself.
    stopTimer();
    if (fetch == nullptr)
        return;
    closeFetch();
    finish (std::nullopt);
}

void UpdateChecker::finish (std::optional<juce::String> body)
{
    stopTimer();
    fetch.reset();   // its thread posted this result and is ending by itself

    const auto result = body.has_value() ? validateReply (*body) : std::nullopt;
    available = result.has_value();
    info = result.value_or (Info {});

    {
        const auto settings = openSettings();
        if (available)
        {
            settings->setValue (kKeyLatest, info.latest);
            settings->setValue (kKeyUrl, info.url);
            settings->setValue (kKeyNotes, info.notes);
        }
        else
        {
            for (auto* key : { kKeyLatest, kKeyUrl, kKeyNotes })
                settings->removeValue (key);
        }
        settings->save();   // a failed save is ignored; the result still holds in memory
    }

    sendChangeMessage();

    // A waiter that adds a waiter or starts a check begins a new cycle.
    const bool ok = available;
    auto toCall = std::move (waiters);
    waiters.clear();
    for (auto& waiter : toCall)
        if (waiter)
            waiter (ok);
}
} // namespace nolvupdate
