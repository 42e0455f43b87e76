// The Standalone without an X display to show its window on: no DISPLAY, a display where no
// server answers, an SSH session's forwarded display with nothing behind it. It says so on stderr
// and ends with exit code 1, having built nothing; it crashed in the framework's window
// constructor. And the display going away under it: it says so, keeps its settings (the sound,
// the audio set-up, the window's place) and ends with exit code 1; Xlib ended it from inside
// the failing X call, silently and with nothing saved.
#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "tests/host/PrivateStandalone.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace standalonetest;

namespace
{
bool exists (const std::string& path) { return ::access (path.c_str(), F_OK) == 0; }

// A display number no server uses (no socket, no lock file).
std::string freeDisplay()
{
    for (int n = 200; n < 1000; ++n)
        if (! exists ("/tmp/.X11-unix/X" + std::to_string (n)) && ! exists ("/tmp/.X" + std::to_string (n) + "-lock"))
            return ":" + std::to_string (n);
    return {};
}

// Something accepts connections on the local TCP port.
bool listening (int port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons ((uint16_t) port);
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    const bool connected = fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a)) == 0;
    if (fd >= 0)
        ::close (fd);
    return connected;
}
} // namespace

TEST (HostedStandalone, NoDisplayEndsWithAMessage)
{
    const auto home = makeHome ("no-display");
    // An empty authority file: a server that appeared at one of these names meanwhile would not
    // let the Standalone in either.
    const auto noCookies = home.getChildFile ("Xauthority");
    ASSERT_TRUE (noCookies.replaceWithText (""));
    const auto display = freeDisplay();
    ASSERT_FALSE (display.empty());
    const struct { const char* what; std::string display; bool premise; const char* why; } rows[] = {
        // The framework falls back on ":0.0" when DISPLAY is not set.
        { "DISPLAY not set", {}, ! exists ("/tmp/.X11-unix/X0"), "an X server runs at :0 on this machine" },
        { "no server at the display", display, true, "" },
        // X forwarding's first display; nothing listens on its port without a forwarding session.
        { "an SSH session without forwarding", "localhost:10.0", ! listening (6010), "something listens on port 6010" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        if (! r.premise)
        {
            std::printf ("[ SKIPPED  ] %s: %s\n", r.what, r.why);
            continue;
        }
        std::vector<std::string> command { "/usr/bin/env" };
        if (r.display.empty())
            command.push_back ("-u"), command.push_back ("DISPLAY");
        else
            command.push_back ("DISPLAY=" + r.display);
        for (const auto& word : { "XAUTHORITY=" + noCookies.getFullPathName().toStdString(), "HOME=" + home.getFullPathName().toStdString(),
                                  "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString(),
                                  std::string (NOLV_STANDALONE_PATH) })
            command.push_back (word);
        const auto output = home.getChildFile ("output.txt");
        privatex::Program app (command, output.getFullPathName().toStdString());
        ASSERT_TRUE (app.started());
        ASSERT_TRUE (app.waitForEnd (60000)) << "still running without a display";

        EXPECT_TRUE (app.exited()) << "ended by signal " << app.killedBy();
        EXPECT_FALSE (app.dumpedCore());
        EXPECT_EQ (app.exitCode(), 1);
        const auto said = linesWith (output, "Nolv Bass Synth: ");
        EXPECT_EQ (said.size(), 1) << output.loadFileAsString();
        const auto line = said.joinIntoString ("\n");
        EXPECT_TRUE (line.contains (r.display.empty() ? juce::String ("DISPLAY is not set") : juce::String (r.display).quoted())) << line;
        EXPECT_TRUE (line.contains ("graphical session")) << line;
        // Nothing was built: no settings written, no sound device opened (JACK is tried first).
        EXPECT_FALSE (home.getChildFile (".config/Nolv Bass Synth.settings").exists());
        EXPECT_FALSE (output.loadFileAsString().containsIgnoreCase ("jack")) << output.loadFileAsString();
    }
    home.deleteRecursively();
}

TEST (HostedStandalone, DisplayGoingAwayEndsWithAMessageAndKeepsTheSettings)
{
    const auto home = makeHome ("display-loss");
    const auto settings = home.getChildFile (".config/Nolv Bass Synth.settings");
    {
        privatex::Server x (home.getFullPathName().toStdString(), 1280, 1024);
        ASSERT_TRUE (x.started()) << x.why();
        const auto output = home.getChildFile ("output.txt");
        privatex::Program app (commandFor (home, x), output.getFullPathName().toStdString());
        ASSERT_TRUE (app.started());
        const auto window = waitForMainWindow (x, app);
        ASSERT_TRUE (window.has_value()) << "the Standalone did not start: " << output.loadFileAsString();
        EXPECT_FALSE (settings.exists()) << "written before the test's premise (nothing changed yet)";

        x.kill();
        ASSERT_TRUE (app.waitForEnd (60000)) << "still running without its display";
        EXPECT_TRUE (app.exited()) << "ended by signal " << app.killedBy();
        EXPECT_FALSE (app.dumpedCore());
        EXPECT_EQ (app.exitCode(), 1);
        const auto said = linesWith (output, "Nolv Bass Synth: ");
        ASSERT_EQ (said.size(), 1) << output.loadFileAsString();
        EXPECT_TRUE (said[0].contains ("the connection to the X display " + juce::String (x.display()).quoted() + " was lost")) << said[0];

        // What a quit would have saved: the sound, the audio set-up, the window's place.
        juce::PropertiesFile kept (settings, {});
        EXPECT_TRUE (kept.containsKey ("filterState"));
        EXPECT_TRUE (kept.containsKey ("audioSetup"));
        EXPECT_EQ (kept.getIntValue ("windowX", -1), window->x);
        EXPECT_EQ (kept.getIntValue ("windowY", -1), window->y);
    }
    home.deleteRecursively();
}
