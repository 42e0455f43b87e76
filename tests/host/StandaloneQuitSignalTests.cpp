// The Standalone ended by a signal that asks a program to end: Ctrl+C (SIGINT), a logout, a
// shutdown or a plain kill (SIGTERM), its terminal closed (SIGHUP). Each ends it as the close
// button does: exit code 0, and the settings written (the sound, the audio set-up, the window's
// place). Before, SIGTERM and SIGHUP ended it at once (exit 143 and 129) with nothing saved. More
// signals while it saves change nothing: the file is written whole, and no temporary file is left.
#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "tests/host/PrivateStandalone.h"

#include <csignal>

using namespace standalonetest;

TEST (HostedStandalone, QuitSignalsEndItAsTheCloseButtonDoesAndKeepTheSettings)
{
    const struct { const char* what; int sig; bool more; } rows[] = {
        { "SIGINT", SIGINT, false },
        { "SIGTERM", SIGTERM, false },
        { "SIGHUP", SIGHUP, false },
        { "SIGTERM, then SIGTERM and SIGHUP every millisecond until it ends", SIGTERM, true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        const auto home = makeHome ("quit-signal");
        const auto config = home.getChildFile (".config");
        const auto settings = config.getChildFile ("Nolv Bass Synth.settings");
        {
            privatex::Server x (home.getFullPathName().toStdString(), 1280, 1024);
            ASSERT_TRUE (x.started()) << x.why();
            const auto output = home.getChildFile ("output.txt");
            privatex::Program app (commandFor (home, x), output.getFullPathName().toStdString());
            ASSERT_TRUE (app.started());
            const auto window = waitForMainWindow (x, app);
            ASSERT_TRUE (window.has_value()) << "the Standalone did not start: " << output.loadFileAsString();
            EXPECT_FALSE (settings.exists()) << "written before the test's premise (nothing changed yet)";

            app.signal (r.sig);
            for (int n = 0; r.more && n < 60000 && app.running(); ++n)
            {
                app.signal (n % 2 == 0 ? SIGTERM : SIGHUP);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            ASSERT_TRUE (app.waitForEnd (60000)) << "still running after the signal";
            EXPECT_TRUE (app.exited()) << "ended by signal " << app.killedBy();
            EXPECT_FALSE (app.dumpedCore());
            EXPECT_EQ (app.exitCode(), 0) << output.loadFileAsString();

            // What the close button saves, whole.
            juce::PropertiesFile kept (settings, {});
            for (const auto* key : { "filterState", "audioSetup", "shouldMuteInput" })
                EXPECT_TRUE (kept.containsKey (key)) << key << " was not kept";
            EXPECT_EQ (kept.getIntValue ("windowX", -1), window->x);
            EXPECT_EQ (kept.getIntValue ("windowY", -1), window->y);
            EXPECT_EQ (config.findChildFiles (juce::File::findFiles, false, ".nolv-saving*").size(), 0) << "a save was cut short";
        }
        home.deleteRecursively();
    }
}
