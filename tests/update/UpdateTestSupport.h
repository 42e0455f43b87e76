#pragma once
// Helpers for the update-check tests: local stand-ins for the maker's site and for a web proxy
// (tests/net/, one process per test on a port the system picks), the message loop run until
// something happened, an environment naming a proxy, and a scratch folder for the settings file.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/PlatformPaths.h"
#include "tests/MessagePump.h"
#include "update/UpdateChecker.h"
#include "update/UpdateSettings.h"

namespace updatetest
{
using nolvtest::pumpUntil;

inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Waits until the condition holds with the message loop held still, so no time-out of a checker
// (a timer, handled on the message loop) can fire meanwhile. The guard only ends a test that
// would hang.
inline bool waitWithoutPumping (const std::function<bool()>& condition, int guardMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) guardMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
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

// A stand-in server from tests/net: one Python process per test on a port the system picks, which
// logs what it saw as one JSON object per line (a request, or an {"event": ...}).
class ScriptServer
{
public:
    ScriptServer (const char* scriptName, juce::StringArray options)
    {
        const juce::File script (juce::String (NOLV_SOURCE_DIR) + "/tests/net/" + scriptName);
        // Debian's own interpreter (scripts/common.sh installs it) when there is one: a wrapper
        // found first on PATH may take a second to start.
        const juce::File debianPython ("/usr/bin/python3");
        const juce::String python = debianPython.existsAsFile() ? debianPython.getFullPathName() : "python3";
        juce::StringArray args { python, script.getFullPathName(), "--log", log.getFile().getFullPathName() };
        args.addArray (options);
        if (! process.start (args, juce::ChildProcess::wantStdOut))
            return;

        // The first line is the port; read byte by byte (a read blocks until it has them all).
        juce::String line;
        char c = 0;
        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line << c;
        port = line.trim().getIntValue();
    }

    ~ScriptServer()
    {
        process.kill();
        process.waitForProcessToFinish (5000);
    }

    bool running() const { return port > 0; }
    int getPort() const { return port; }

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

    // How many times the event was logged ("connect": a connection accepted in the mode "stall",
    // which sees no request; "hello": the first bytes a client sent on such a connection).
    int events (const juce::String& name) const
    {
        int n = 0;
        for (const auto& json : entries())
            n += json["event"].toString() == name ? 1 : 0;
        return n;
    }

private:
    // The complete lines only: the server may be writing the last one while the test reads.
    std::vector<juce::var> entries() const
    {
        std::vector<juce::var> result;
        const auto text = log.getFile().loadFileAsString();
        juce::StringArray lines;
        lines.addLines (text.upToLastOccurrenceOf ("\n", false, false));
        for (const auto& line : lines)
        {
            const auto json = juce::JSON::parse (line);
            if (json.isObject())
                result.push_back (json);
        }
        return result;
    }

    juce::TemporaryFile log { ".jsonl" };
    juce::ChildProcess process;
    int port = 0;
};

// The stand-in site (tests/net/version_server.py), answering every request as `mode` says (see
// the script for the modes).
class VersionServer : public ScriptServer
{
public:
    explicit VersionServer (const juce::String& mode, bool https = false)
        : ScriptServer ("version_server.py", https ? juce::StringArray { "--mode", mode, "--tls" }
                                                   : juce::StringArray { "--mode", mode }),
          tls (https)
    {
    }

    juce::String prefix() const { return (tls ? "https" : "http") + juce::String ("://127.0.0.1:") + juce::String (getPort()); }

private:
    bool tls = false;
};

// The stand-in web proxy (tests/net/connect_proxy.py): takes CONNECT requests and, as `mode`
// says, tunnels them to this machine, refuses them or never answers.
class ConnectProxy : public ScriptServer
{
public:
    explicit ConnectProxy (const juce::String& mode) : ScriptServer ("connect_proxy.py", { "--mode", mode }) {}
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
        nolvupdate::UpdateChecker::setSiteUrlPrefix (nolvupdate::UpdateChecker::kSiteUrlPrefix);
        nolvplatform::setApplicationDataDirectoryOverride (previous);
        folder.deleteRecursively();
    }

    juce::File file() const { return nolvupdate::UpdateSettingsFile::defaultFile(); }

    // Writes the settings file with these keys, as an earlier session would have left it.
    void write (std::initializer_list<std::pair<const char*, juce::String>> values) const
    {
        nolvupdate::UpdateSettingsFile s (file());
        file().getParentDirectory().createDirectory();
        for (const auto& [key, value] : values)
            s.setValue (key, value);
        ASSERT_TRUE (s.save());
    }

    nolvupdate::UpdateSettingsFile read() const { return nolvupdate::UpdateSettingsFile (file()); }

private:
    juce::File previous, folder;
};

// The settings a session leaves when it checked a moment ago and found nothing, in a settings
// folder of their own for the life of the object: an editor shown meanwhile restores that result
// and starts no fetch (the once-a-day rule).
class CheckedJustNow
{
public:
    CheckedJustNow() { settings.write ({ { nolvupdate::UpdateChecker::kKeyLastCheck, juce::String (juce::Time::currentTimeMillis() - 1000) } }); }

private:
    ScratchSettings settings;
};

// An environment for the proxy settings holding these variables and nothing else.
inline std::function<std::string (const char*)> environmentOf (std::map<std::string, std::string> variables)
{
    return [variables = std::move (variables)] (const char* name)
    {
        const auto found = variables.find (name);
        return found != variables.end() ? found->second : std::string();
    };
}

// Times short enough for a test, and no proxy whatever the machine's environment names. The fetch
// time-out is long for checks that should end on their own, so a slow machine never turns an
// answer into a time-out.
inline nolvupdate::UpdateChecker::Tuning testTuning (int fetchTimeoutMs = 20000)
{
    nolvupdate::UpdateChecker::Tuning t;
    t.fetchTimeoutMs = fetchTimeoutMs;
    t.environment = environmentOf ({});
    return t;
}
} // namespace updatetest
