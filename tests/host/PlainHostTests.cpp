// The built plug-ins in a host with no framework and no run loop (tests/host/plainhost), run as a
// program of its own on an X server of the test's own, with no window manager:
//
// - At a thread limit (every pthread_create refused) each instance waited 10 s in its constructor
//   for the framework's plug-in message thread to say it runs, and each VST3 editor 10 s more at
//   its close. Each step returns at once now, the instance plays, and an editor that nothing
//   could run is refused with a line saying why; it opens when threads have come free.
// - The VST3 editor, attached on the host's thread while the plug-in's message thread handled the
//   same X connection's events, deadlocked the two in Xlib within a few dozen opens: the host
//   frozen for good.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "tests/host/PrivateDisplay.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace
{
// A run that writes no line for this long has hung (a step takes well under a second, a few
// seconds in a sanitizer's build).
constexpr int kQuietMs = 30000;
// A step that took longer waited for something that never came: the fault waited 10 s. A loaded
// machine takes a fraction of this. A sanitizer's build spends seconds on the editor's first
// paint alone: there the runs are checked for what they do and for the sanitizer's findings,
// and the plain build for the time.
constexpr double kStepBoundMs = NOLV_SANITIZED ? 1.0e9 : 5000.0;
// The old fault hung within a few dozen opens in every run; each open builds and paints the whole
// editor, which under a sanitizer takes seconds, so that build opens fewer.
constexpr int kEditorCycles = NOLV_SANITIZED ? 20 : 200;

struct Run
{
    bool ended = false;   // on its own, not killed as hung
    int exitCode = -1;
    juce::StringArray lines;
};

// The plain host with these arguments, on a fresh X server in a fresh home.
Run runPlainHost (std::vector<std::string> args)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("nolv-plain-host-" + juce::String ((int) ::getpid()) + "-"
                                           + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    Run run;
    {
        privatex::Server x (folder.getFullPathName().toStdString(), 1280, 1024);
        if (! x.started())
        {
            ADD_FAILURE() << "no X server: " << x.why();
            return run;
        }
        std::vector<std::string> command { "/usr/bin/env", "HOME=" + folder.getFullPathName().toStdString(),
                                           "XDG_CONFIG_HOME=" + folder.getChildFile (".config").getFullPathName().toStdString(),
                                           "DISPLAY=" + x.display(), "XAUTHORITY=" + x.authorityFile(), NOLV_PLAIN_HOST_PATH };
        command.insert (command.end(), args.begin(), args.end());
        const auto output = folder.getChildFile ("output.txt");
        privatex::Program host (command, output.getFullPathName().toStdString());
        if (! host.started())
        {
            ADD_FAILURE() << "the plain host did not start";
            return run;
        }
        // Waits while it writes; killed (by the Program's end) once it has been quiet too long.
        auto lastSize = output.getSize();
        auto lastChange = std::chrono::steady_clock::now();
        while (host.running() && std::chrono::steady_clock::now() - lastChange < std::chrono::milliseconds (kQuietMs))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            if (const auto size = output.getSize(); size != lastSize)
            {
                lastSize = size;
                lastChange = std::chrono::steady_clock::now();
            }
        }
        run.ended = ! host.running();
        run.exitCode = run.ended && host.exited() ? host.exitCode() : -1;
        run.lines.addLines (output.loadFileAsString());
    }
    folder.deleteRecursively();
    return run;
}

// The number after "name=" in the line.
double valueOf (const juce::String& line, const juce::String& name)
{
    return line.fromFirstOccurrenceOf (" " + name + "=", false, false).upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
}

juce::StringArray linesStarting (const Run& run, const juce::String& start)
{
    juce::StringArray found;
    for (const auto& line : run.lines)
        if (line.startsWith (start))
            found.add (line);
    return found;
}

bool says (const Run& run, const juce::String& text)
{
    for (const auto& line : run.lines)
        if (line.contains (text))
            return true;
    return false;
}

juce::String lastLines (const Run& run, int n = 12)
{
    juce::StringArray tail;
    for (int i = std::max (0, run.lines.size() - n); i < run.lines.size(); ++i)
        tail.add (run.lines[i]);
    return tail.joinIntoString ("\n");
}
} // namespace

TEST (PlainHostThreadLimit, EveryStepReturnsAtOnceAndTheInstancePlays)
{
    const struct
    {
        const char* what;
        std::vector<std::string> args;
        int limitedInstance;   // the first made with thread starts refused
        bool editorOpens;      // the limited instance's editor, in this host without a run loop
    } rows[] = {
        { "VST3, refused from the start", { "vst3", NOLV_VST3_BINARY, "--refuse-threads-from", "1", "--editor-cycles", "1" }, 1, false },
        // The module loaded and an instance made, played, shown and freed with threads to spare.
        { "VST3, refused from the second instance",
          { "vst3", NOLV_VST3_BINARY, "--instances", "2", "--refuse-threads-from", "2", "--editor-cycles", "1" }, 2, false },
        { "VST3, threads free again when the editor opens",
          { "vst3", NOLV_VST3_BINARY, "--refuse-threads-from", "1", "--threads-for-editor", "--editor-cycles", "1" }, 1, true },
        { "LV2, refused from the start", { "lv2", NOLV_LV2_BINARY, "--refuse-threads-from", "1" }, 1, false },
        { "LV2, refused from the second instance", { "lv2", NOLV_LV2_BINARY, "--instances", "2", "--refuse-threads-from", "2" }, 2, false },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        const auto run = runPlainHost (r.args);
        ASSERT_TRUE (run.ended) << "the host hung after:\n" << lastLines (run);
        // 1: an instance not made, or silent.
        EXPECT_EQ (run.exitCode, 0) << lastLines (run);
        EXPECT_TRUE (says (run, "message thread could not be started")) << "the refusal was not told";

        for (const auto& line : linesStarting (run, "instance "))
            for (const auto* step : { "create_ms", "destroy_ms" })
                if (line.contains (juce::String (" ") + step + "="))
                    EXPECT_LT (valueOf (line, step), kStepBoundMs) << line;
        const auto editors = linesStarting (run, "editor ");
        for (const auto& line : editors)
        {
            EXPECT_LT (valueOf (line, "open_ms"), kStepBoundMs) << line;
            EXPECT_LT (valueOf (line, "close_ms"), kStepBoundMs) << line;
        }
        if (r.args[0] == "vst3")
        {
            const auto limited = linesStarting (run, "editor " + juce::String (r.limitedInstance) + ".");
            ASSERT_EQ (limited.size(), 1) << lastLines (run);
            EXPECT_EQ (valueOf (limited[0], "attached") == 1.0, r.editorOpens) << limited[0];
            EXPECT_EQ (says (run, "the editor was not opened"), ! r.editorOpens);
        }
    }
}

TEST (PlainHostEditor, AttachedAndRemovedTwoHundredTimesWithoutAWindowManager)
{
    const auto run = runPlainHost ({ "vst3", NOLV_VST3_BINARY, "--editor-cycles", std::to_string (kEditorCycles), "--hold-ms", "5" });
    ASSERT_TRUE (run.ended) << "the host hung after:\n" << lastLines (run);
    EXPECT_EQ (run.exitCode, 0) << lastLines (run);
    int attached = 0;
    for (const auto& line : linesStarting (run, "editor 1."))
        attached += valueOf (line, "attached") == 1.0 ? 1 : 0;
    EXPECT_EQ (attached, kEditorCycles) << lastLines (run);
}
