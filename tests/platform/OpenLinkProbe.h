#pragma once
// A stand-in for the desktop's link opener ("xdg-open", first on PATH for the probe's life) that
// reports how it was started: its arguments, session, process group, blocked signals and every
// open descriptor with what it names. Then the test can check what the opener inherited from the
// process that started it, and whether anything is left for that process to reap.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

namespace openlinktest
{
struct OpenerReport
{
    juce::StringArray args;
    std::map<int, juce::String> fds;   // descriptor -> what it names
    juce::String blockedSignals;       // SigBlk, hexadecimal
    int pid = 0, session = 0, group = 0;
};

class FakeOpener
{
public:
    FakeOpener()
    {
        folder.createDirectory();
        const auto report = folder.getChildFile ("report.json").getFullPathName();
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/usr/bin/python3\n"
                                "import json, os, sys\n"
                                "fds = {}\n"
                                "for name in os.listdir('/proc/self/fd'):\n"
                                "    try:\n"
                                "        fds[name] = os.readlink('/proc/self/fd/' + name)\n"
                                "    except OSError:\n"
                                "        pass\n"   // the listing's own descriptor, closed by now
                                "status = dict(l.split(':\\t', 1) for l in open('/proc/self/status').read().splitlines() if ':\\t' in l)\n"
                                "out = {'args': sys.argv[1:], 'fds': fds, 'sigblk': status['SigBlk'].strip(),\n"
                                "       'pid': os.getpid(), 'sid': os.getsid(0), 'pgid': os.getpgid(0)}\n"
                                "open('" + report + ".tmp', 'w').write(json.dumps(out))\n"
                                "os.rename('" + report + ".tmp', '" + report + "')\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        const char* path = std::getenv ("PATH");
        savedPath = path != nullptr ? path : "";
        hadPath = path != nullptr;
        ::setenv ("PATH", (folder.getFullPathName() + ":" + juce::String (savedPath)).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        if (hadPath)
            ::setenv ("PATH", savedPath.c_str(), 1);
        else
            ::unsetenv ("PATH");
        folder.deleteRecursively();
    }

    // The opener's report once it has run (the cap, 20 s, only ends a test whose opener never ran).
    std::optional<OpenerReport> waitForReport() const
    {
        const auto file = folder.getChildFile ("report.json");
        for (int i = 0; i < 2000 && ! file.existsAsFile(); ++i)
            juce::Thread::sleep (10);
        const auto json = juce::JSON::parse (file.loadFileAsString());
        if (! json.isObject())
            return std::nullopt;
        OpenerReport r;
        if (auto* a = json["args"].getArray())
            for (const auto& arg : *a)
                r.args.add (arg.toString());
        if (auto* object = json["fds"].getDynamicObject())
            for (const auto& p : object->getProperties())
                r.fds[p.name.toString().getIntValue()] = p.value.toString();
        r.blockedSignals = json["sigblk"].toString();
        r.pid = (int) json["pid"];
        r.session = (int) json["sid"];
        r.group = (int) json["pgid"];
        return r;
    }

    // Waits for the process to end (the cap, 20 s, only ends a stuck test) and returns the parent
    // it had at its end if it is still a zombie waiting to be reaped; 0 when it is gone.
    static int zombieParent (int pid)
    {
        for (int i = 0; i < 2000; ++i)
        {
            const juce::File stat ("/proc/" + juce::String (pid) + "/stat");
            const auto text = stat.loadFileAsString();
            if (text.isEmpty())
                return 0;   // gone: someone reaped it
            // "pid (name) state ppid ...": the name may hold blanks, the last ')' ends it.
            const auto fields = juce::StringArray::fromTokens (text.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
            if (fields.size() > 1 && fields[0] == "Z")
                return fields[1].getIntValue();
            juce::Thread::sleep (10);
        }
        return -1;
    }

    // Children of this process that have ended and wait to be reaped: their ids, blank-separated.
    static juce::String zombieChildren()
    {
        juce::StringArray found;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto text = entry.getFile().getChildFile ("stat").loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (text.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
            if (fields.size() > 1 && fields[0] == "Z" && fields[1].getIntValue() == (int) ::getpid())
                found.add (text.upToFirstOccurrenceOf (" ", false, false));
        }
        return found.joinIntoString (" ");
    }

private:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("nolv-opener-" + juce::Uuid().toString());
    std::string savedPath;
    bool hadPath = false;
};

// Checks a report against a detached start from this process: the one argument whole, a session
// and process group of its own, no signal blocked, and the standard descriptors alone, on /dev/null.
inline void expectDetached (const OpenerReport& r, const juce::String& link)
{
    EXPECT_EQ (r.args, juce::StringArray { link });
    EXPECT_NE (r.session, (int) ::getsid (0)) << "the opener shares the host's session";
    EXPECT_NE (r.group, (int) ::getpgrp()) << "the opener is in the host's process group";
    EXPECT_EQ (r.blockedSignals, juce::String ("0000000000000000")) << "the opener starts with signals blocked";
    std::map<int, juce::String> standardOnly { { 0, "/dev/null" }, { 1, "/dev/null" }, { 2, "/dev/null" } };
    EXPECT_EQ (r.fds, standardOnly) << "the opener was given descriptors of the host's";
}
} // namespace openlinktest
