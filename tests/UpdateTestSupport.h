#pragma once
// Helpers for the update-check tests: a local stand-in for the maker's site (tests/net/
// version_server.py, one process per test on a port the system picks), the message loop run
// until something happened, and a scratch folder for the settings file.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/PlatformPaths.h"
#include "update/UpdateChecker.h"
#include "update/UpdateSettings.h"

namespace updatetest
{
// Runs the message loop until the condition holds. The guard only ends a test that would hang;
// it is never what a test checks.
inline bool pumpUntil (const std::function<bool()>& condition, int guardMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) guardMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// One request as the server saw it.
struct Request
{
    juce::String method, target, version;
    std::vector<std::pair<juce::String, juce::String>> headers;

    int count (const juce::String& name) const
    {
        int n = 0;
        for (const auto& h : headers)
            n += h.first.equalsIgnoreCase (name) ? 1 : 0;
        return n;
    }

    juce::String value (const juce::String& name) const
    {
        for (const auto& h : headers)
            if (h.first.equalsIgnoreCase (name))
                return h.second;
        return {};
    }
};

// The stand-in site, answering every request as `mode` says (see the script for the modes).
class VersionServer
{
public:
    explicit VersionServer (const juce::String& mode, bool https = false) : tls (https)
    {
        const juce::File script (juce::String (NOLV_SOURCE_DIR) + "/tests/net/version_server.py");
        // Debian's own interpreter (scripts/common.sh installs it) when there is one: a wrapper
        // found first on PATH may take a second to start.
        const juce::File debianPython ("/usr/bin/python3");
        const juce::String python = debianPython.existsAsFile() ? debianPython.getFullPathName() : "python3";
        juce::StringArray args { python, script.getFullPathName(), "--mode", mode, "--log", log.getFile().getFullPathName() };
        if (https)
            args.add ("--tls");
        if (! process.start (args, juce::ChildProcess::wantStdOut))
            return;

        // The first line is the port; read byte by byte (a read blocks until it has them all).
        juce::String line;
        char c = 0;
        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line << c;
        port = line.trim().getIntValue();
    }

    ~VersionServer()
    {
        process.kill();
        process.waitForProcessToFinish (5000);
    }

    bool running() const { return port > 0; }
    juce::String prefix() const { return (tls ? "https" : "http") + juce::String ("://127.0.0.1:") + juce::String (port); }

    // Every request so far, in arrival order.
    std::vector<Request> requests() const
    {
        std::vector<Request> result;
        for (const auto& json : entries())
        {
            if (json.hasProperty ("event"))
                continue;
            Request r { json["method"].toString(), json["target"].toString(), json["version"].toString(), {} };
            if (auto* headers = json["headers"].getArray())
                for (const auto& h : *headers)
                    r.headers.emplace_back (h[0].toString(), h[1].toString());
            result.push_back (std::move (r));
        }
        return result;
    }

    // Connections accepted in the mode "stall" (which sees no request).
    int connections() const
    {
        int n = 0;
        for (const auto& json : entries())
            n += json["event"].toString() == "connect" ? 1 : 0;
        return n;
    }

private:
    std::vector<juce::var> entries() const
    {
        std::vector<juce::var> result;
        juce::StringArray lines;
        lines.addLines (log.getFile().loadFileAsString());
        for (const auto& line : lines)
            if (line.trim().isNotEmpty())
                result.push_back (juce::JSON::parse (line));
        return result;
    }

    juce::TemporaryFile log { ".jsonl" };
    juce::ChildProcess process;
    bool tls = false;
    int port = 0;
};

// A fresh settings folder for one test, and the site prefix back to its default afterwards.
class ScratchSettings
{
public:
    ScratchSettings()
        : previous (nolvplatform::applicationDataDirectory()),
          // Unique per test and process: ctest runs test processes in parallel, and a merely
          // nonexistent name can be picked by two of them at once.
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("nolv-update-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        nolvplatform::setApplicationDataDirectoryOverride (folder);
    }

    ~ScratchSettings()
    {
        UpdateChecker::setSiteUrlPrefix (UpdateChecker::kSiteUrlPrefix);
        nolvplatform::setApplicationDataDirectoryOverride (previous);
        folder.deleteRecursively();
    }

    juce::File file() const { return UpdateSettingsFile::defaultFile(); }

    // Writes the settings file with these keys, as an earlier session would have left it.
    void write (std::initializer_list<std::pair<const char*, juce::String>> values) const
    {
        UpdateSettingsFile s (file());
        file().getParentDirectory().createDirectory();
        for (const auto& [key, value] : values)
            s.setValue (key, value);
        ASSERT_TRUE (s.save());
    }

    UpdateSettingsFile read() const { return UpdateSettingsFile (file()); }

private:
    juce::File previous, folder;
};

// Times short enough for a test. The fetch time-out is long for checks that should end on their
// own, so a slow machine never turns an answer into a time-out.
inline UpdateChecker::Tuning testTuning (int fetchTimeoutMs = 20000)
{
    UpdateChecker::Tuning t;
    t.fetchTimeoutMs = fetchTimeoutMs;
    return t;
}
} // namespace updatetest
