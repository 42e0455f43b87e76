#pragma once
#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update/ProductVersion.h"

namespace nolvupdate
{
class UpdateSettingsFile;

// The process-wide update service, shared by every plug-in instance through
// juce::SharedResourcePointer (the first instance creates it, the last one destroys it).
//
// At most once a day (and when the user asks) it fetches a small JSON version file from the
// maker's site on a background thread, checks the reply, keeps the result in memory and in the
// settings file, and tells every open editor through a change message. Constructing it starts
// nothing: no timer, no thread, no network, no file access.
//
// Threads: everything here runs on the message thread, except the fetch on its own detached
// thread, which reaches the checker only through a weak reference carried by a posted message.
// Nothing here ever waits for that thread: a time-out or the destructor closes the fetch and
// returns at once (UpdateFetch.h). The static text rules (VersionRules.cpp) hold no state and
// may be called from any thread.
class UpdateChecker : public juce::ChangeBroadcaster,
                      private juce::Timer
{
public:
    // A reply that passed every rule.
    struct Info
    {
        juce::String latest;   // the version text exactly as the feed gave it
        juce::String url;      // the download link exactly as the feed gave it
        juce::String notes;    // cleaned by cleanNotes; empty when the feed had none
    };

    // A parsed semantic version. The numbers stay text, so any number of digits compares
    // without overflow; build metadata is checked but not kept.
    struct SemVer
    {
        juce::String major, minor, patch;
        juce::StringArray prerelease;
    };

    // One fetch and its thread (UpdateFetch.h).
    class Fetch;

    //==============================================================================
    // The maker's site. The prefix is a setting (see setSiteUrlPrefix); this is its value in
    // every shipped build.
    static constexpr const char* kSiteUrlPrefix = "https://tolm.example";
    static constexpr const char* kVersionFilePath = "/version.json";

    // Fetch limits. Times in milliseconds.
    static constexpr int kFetchTimeoutMs = 8000;        // the whole fetch, from start()
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kRedirectsFollowed = 0;
    static constexpr int kAcceptedStatus = 200;
    static constexpr int kMaxAnnouncedBytes = 16384;   // Content-Length the server may announce
    static constexpr int kMaxBodyBytes = 16384;
    static constexpr int kReadChunkBytes = 4096;
    static constexpr int64_t kRecheckPeriodMs = 86400000;   // 24 hours

    // Text limits, in code points unless named bytes.
    static constexpr int kMaxVersionLength = 64;
    static constexpr int kMaxLinkLength = 512;
    static constexpr int kMaxNotesLength = 280;         // ellipsis included
    static constexpr int kMaxReplyBytes = 16384;        // of UTF-8
    static constexpr int kMaxReplyDepth = 8;            // nesting, the outer object included

    // Keys of the settings file.
    static constexpr const char* kKeyLastCheck = "updateLastCheck";
    static constexpr const char* kKeyLatest = "updateLatest";
    static constexpr const char* kKeyUrl = "updateUrl";
    static constexpr const char* kKeyNotes = "updateNotes";

    // The times and hooks a check runs with. The defaults are the real ones; tests shorten the
    // waits, fix the clock, make a thread fail to start and learn when a result was posted.
    struct Tuning
    {
        int fetchTimeoutMs = kFetchTimeoutMs;
        int connectTimeoutMs = kConnectTimeoutMs;
        std::function<int64_t()> clock;                // ms since 1970; empty: the system clock
        // Starts the fetch's thread running the given body; false when it could not (the body
        // then never runs). Empty: a detached thread.
        std::function<bool (std::function<void()> body)> startThread;
        // Called on the fetch thread right after it posted its result to the message thread.
        std::function<void()> resultPosted;
        // Reads the proxy settings' variables (an empty value: unset) when a fetch is made.
        // Empty: the process's environment.
        std::function<std::string (const char* name)> environment;
    };

    UpdateChecker();
    ~UpdateChecker() override;

    //==============================================================================
    // The result, for the badge and the menu (message thread).
    const Info& getInfo() const noexcept { return info; }
    bool isAvailable() const noexcept { return available; }   // the result passed every rule
    int64_t getLastCheck() const noexcept { return lastCheck; }
    bool isFetching() const noexcept { return fetch != nullptr; }

    // True when the result is valid and its version is newer than this build's.
    bool knowsNewerVersion() const;

    // The once-a-day rule, run by each editor's poll. Acts once per editor: the first call with
    // the editor showing sets editorBootstrapDone, and unless a fetch is already running,
    // restores the cached result from the settings file and either starts a check (none for
    // 24 hours, or the stamp is missing, bad or in the future) or sends a change message.
    void bootstrap (bool& editorBootstrapDone, bool editorShowing);

    // Begins a fetch. Only while idle (isFetching() false); a call during a fetch does nothing.
    void start();

    // A one-shot callback for the end of the current (or next) fetch, called with isAvailable().
    void addWaiter (std::function<void (bool)> waiter);

    // The menu's manual check: a waiter, and a fetch unless one is already running (the waiter
    // then rides on it).
    void checkNow (std::function<void (bool)> waiter);

    void setTuning (Tuning);

    //==============================================================================
    // The site prefix: "https://" and a host name (an optional port, no path, no trailing
    // slash). For tests, "http://127.0.0.1" or "http://localhost" with an optional port is
    // accepted too; nothing else is. Returns false and keeps the old prefix when refused.
    static juce::String siteUrlPrefix();
    static bool setSiteUrlPrefix (const juce::String& prefix);
    static juce::String versionFileUrl();   // the prefix and kVersionFilePath

    // The settings file, opened fresh for each use (UpdateSettings.h).
    static std::unique_ptr<UpdateSettingsFile> openSettings();

    //==============================================================================
    // The text rules (VersionRules.cpp). Pure; any thread.
    static juce::StringArray split (const juce::String& text);
    static std::optional<SemVer> parseSemVer (const juce::String& text);
    // -1, 0 or 1 as a orders before, equal to or after b; nothing when either fails to parse.
    static std::optional<int> compareVersions (const juce::String& a, const juce::String& b);
    static bool isAllowedUrl (const juce::String& text);
    static juce::String cleanNotes (const juce::String& text);
    // The reply rules on a version file's text; nothing when any rule fails.
    static std::optional<Info> validateReply (const juce::String& body);
    // The body as fetched: at most kMaxReplyBytes, not empty, without zero bytes; read as UTF-8
    // with each malformed sequence replaced by U+FFFD (a leading byte-order mark dropped).
    static std::optional<juce::String> textOfBody (const void* data, size_t numBytes);

private:
    friend class Fetch;

    void finish (std::optional<juce::String> body);
    void timerCallback() override;
    int64_t now() const;
    void closeFetch();

    Info info;
    bool available = false;
    int64_t lastCheck = 0;
    std::shared_ptr<Fetch> fetch;   // shared with its thread; null when idle
    std::vector<std::function<void (bool)>> waiters;
    Tuning tuning;

    // Cleared first in the destructor, so a result still queued for the message thread finds
    // no checker. Declared last.
    juce::WeakReference<UpdateChecker>::Master masterReference;
    friend class juce::WeakReference<UpdateChecker>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
} // namespace nolvupdate
