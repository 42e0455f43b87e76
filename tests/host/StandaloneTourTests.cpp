// The Standalone application as a new user first meets it: started with a sound device (ALSA's
// null device stands in for a sound card here), a key of the on-screen keyboard held with the
// pointer, then a bassline switched on and played, and every page looked at while it plays. The
// grabs are the pictures the README shows (docs/screenshots, refreshed by copying them there).
// And the Standalone started with a settings file of its own that it cannot read.
#include <gtest/gtest.h>

#include "tests/host/ScreenSupport.h"
#include "tests/host/StandaloneHome.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace screentest;
using standalonetest::makeHome;

namespace
{
// The share of the area's pixels that differ between two grabs by more than the tolerance.
float changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0, total = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2, ++total)
            changed += near (a.getPixelAt (x, y), b.getPixelAt (x, y), 24) ? 0 : 1;
    return total > 0 ? (float) changed / (float) total : 0.0f;
}

// A key of the clip page or a page tab at (x, y) is lit (its red face) rather than dark.
bool isLit (const juce::Image& editorGrab, int x, int y)
{
    const auto c = editorGrab.getPixelAt (x - 18, y - 5);
    return c.getRed() > 150 && c.getGreen() < 90;
}
} // namespace

TEST (HostedStandalone, PlaysTheKeyboardAndABasslineOnEveryPage)
{
    const juce::File app (NOLV_STANDALONE_PATH);
    ASSERT_TRUE (app.existsAsFile());
    ASSERT_GE (xscreen::screenSize().height, 944) << "needs a screen tall enough for scale 1";
    const auto home = makeHome();

    juce::ChildProcess process;
    juce::StringArray command;
    command.add ("/usr/bin/env");
    command.add ("HOME=" + home.getFullPathName());
    command.add ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName());
    command.add (app.getFullPathName());
    ASSERT_TRUE (process.start (command, 0));
    // Ended and cleaned up however the test ends.
    struct Cleanup
    {
        juce::ChildProcess& process;
        juce::File home;
        ~Cleanup()
        {
            killAndWaitForItsWindow (process, kW, kH);
            home.deleteRecursively();
        }
    } cleanup { process, home };
    const auto window = waitForAppWindow (process, kW, kH);
    ASSERT_TRUE (process.isRunning()) << "the Standalone ended";
    ASSERT_TRUE (window.has_value());
    // The editor fills the bottom of the window inside a thin border.
    const int border = (window->width - kW) / 2;
    const juce::Point<int> origin (window->x + border, window->y + window->height - kH - border);
    const juce::Rectangle<int> editorArea (origin.x, origin.y, kW, kH);
    const juce::Rectangle<int> scope (440, 110, 360, 125);   // inside the scope's frame
    auto at = [&] (int x, int y) { return origin + juce::Point<int> (x, y); };
    auto grab = [&] { return grabScreen (editorArea); };
    // Each step waits for what it waits for (a page, a lit key, the scope moving), however long
    // a busy machine or an instrumented build takes to get there.
    auto look = [&] { return lookOf (grab(), 1.0f); };
    auto click = [&] (int x, int y) {
        const auto p = at (x, y);
        xscreen::moveTo (p.x, p.y);
        pump (50);
        xscreen::button (true);
        pump (50);
        xscreen::button (false);
    };

    // The first paint can take a while on a slow machine or in an instrumented build.
    ASSERT_TRUE (pumpUntil ([&] { return look().whiteKey; })) << "the editor never showed its keyboard";

    // Nothing sounds yet: the scope shows its resting line, the same a second later.
    const auto idle = grab();
    pump (1000);
    EXPECT_LT (changedShare (idle, grab(), scope), 0.002f);

    // A key held with the pointer (C2): the key lights and the scope draws the note (the audio
    // device may start late).
    const auto key = at (40 + 24 * 14 + 12, 850);
    xscreen::moveTo (key.x, key.y);
    pump (50);
    xscreen::button (true);
    auto held = grab();
    pumpUntil ([&] {
        held = grab();
        return ! near (held.getPixelAt (40 + 24 * 14 + 12, 850), juce::Colour (0xffe6d8c4), 12)
            && changedShare (idle, held, scope) > 0.01f;
    });
    xscreen::button (false);
    EXPECT_TRUE (writePng (held, "standalone-keys"));
    EXPECT_FALSE (near (held.getPixelAt (40 + 24 * 14 + 12, 850), juce::Colour (0xffe6d8c4), 12)) << "the key does not light";
    EXPECT_GT (changedShare (idle, held, scope), 0.01f) << "the scope shows no note";

    // The bassline: the CLIP page, its ON and PLAY keys (each lights when it takes).
    click (588, 618);
    ASSERT_TRUE (pumpUntil ([&] { return look().covered; })) << "the CLIP page did not open";
    click (44, 33);
    EXPECT_TRUE (pumpUntil ([&] { return isLit (grab(), 44, 33); })) << "the clip did not switch on";
    click (108, 33);
    EXPECT_TRUE (pumpUntil ([&] { return isLit (grab(), 108, 33); })) << "the clip does not play";
    const auto clip = grab();
    EXPECT_TRUE (writePng (clip, "standalone-clip"));
    click (1024, 31);   // CLOSE: back to the last main page
    ASSERT_TRUE (pumpUntil ([&] { return look().whiteKey; })) << "the CLIP page did not close";

    // The effects and the EQ while it plays.
    click (492, 618);
    EXPECT_TRUE (pumpUntil ([&] { return look().covered; })) << "the FX page did not open";
    EXPECT_TRUE (writePng (grab(), "standalone-fx"));
    click (1024, 31);
    ASSERT_TRUE (pumpUntil ([&] { return look().whiteKey; })) << "the FX page did not close";
    click (684, 618);
    EXPECT_TRUE (pumpUntil ([&] { const auto l = look(); return ! l.whiteKey && ! l.covered && isLit (grab(), 684, 618); }))
        << "the EQ page did not open";
    EXPECT_TRUE (writePng (grab(), "standalone-eq"));
    click (396, 618);
    ASSERT_TRUE (pumpUntil ([&] { return look().whiteKey; })) << "the KEYS page did not come back";
    auto keysPlaying = grab();
    pumpUntil ([&] {
        keysPlaying = grab();
        return changedShare (idle, keysPlaying, scope) > 0.01f;
    });
    EXPECT_TRUE (writePng (keysPlaying, "standalone-keys-bassline"));
    EXPECT_GT (changedShare (idle, keysPlaying, scope), 0.01f) << "the bassline does not sound";

    EXPECT_TRUE (process.isRunning());
}

// A settings file of its own that the framework's parser cannot take: the text that made the
// Standalone spin for ever at start, and a FIFO, on which it waited for ever. The Standalone
// starts and shows its window, and the file is kept aside beside it.
TEST (HostedStandalone, UnreadableSettingsFileIsSetAsideAtStart)
{
    const juce::File app (NOLV_STANDALONE_PATH);
    ASSERT_TRUE (app.existsAsFile());
    const char* spin = "<?xml version=\"1.0\"?>\n<PROPERTIES><?x?>b</PROPERTIES>\n";
    // A file the careful reader takes whole, whose audio set-up is XML the framework's parser
    // (which reads that value again at start) never finishes.
    const char* spinInAValue = "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\" "
                               "val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;b&lt;/DEVICESETUP&gt;\"/>\n</PROPERTIES>\n";
    for (const auto* text : { spin, spinInAValue, (const char*) nullptr })
    {
        const bool fifo = text == nullptr;
        SCOPED_TRACE (fifo ? "a FIFO" : text);
        const auto home = makeHome();
        const auto config = home.getChildFile (".config");
        ASSERT_TRUE (config.createDirectory());
        const auto settings = config.getChildFile ("Nolv Bass Synth.settings");
        if (fifo)
            ASSERT_EQ (::mkfifo (settings.getFullPathName().toRawUTF8(), 0644), 0);
        else
            ASSERT_TRUE (settings.replaceWithText (text, false, false, "\n"));

        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.getFullPathName(),
                                                        "XDG_CONFIG_HOME=" + config.getFullPathName(), app.getFullPathName() }, 0));
        const auto window = waitForAppWindow (process, kW, kH);
        const bool running = process.isRunning();
        killAndWaitForItsWindow (process, kW, kH);

        EXPECT_TRUE (running) << "the Standalone ended";
        EXPECT_TRUE (window.has_value()) << "the Standalone did not start";
        const auto kept = config.getChildFile ("Nolv Bass Synth.settings.unreadable");
        struct stat st {};
        ASSERT_EQ (::lstat (kept.getFullPathName().toRawUTF8(), &st), 0) << "the file was not kept aside";
        if (fifo)
            EXPECT_TRUE (S_ISFIFO (st.st_mode));
        else
            EXPECT_EQ (kept.loadFileAsString(), juce::String (text));
        home.deleteRecursively();
    }
}

// The settings file as a user keeps it: a link into a dotfiles folder, or a private file. After
// one start and close (the window's close button) the link is still a link to the same file,
// which holds the settings, and a file of mode 600 keeps its mode; the framework's own writer
// had replaced each with a new plain file of mode 644.
TEST (HostedStandalone, ClosingWritesTheSettingsThroughALinkAndKeepsTheirMode)
{
    const juce::File app (NOLV_STANDALONE_PATH);
    ASSERT_TRUE (app.existsAsFile());
    for (const bool link : { true, false })
    {
        SCOPED_TRACE (link ? "a link into a dotfiles folder" : "a file of mode 600");
        const auto home = makeHome();
        const auto config = home.getChildFile (".config"), dotfile = home.getChildFile ("dotfiles/nolv.settings");
        ASSERT_TRUE (config.createDirectory() && dotfile.getParentDirectory().createDirectory());
        const auto settings = config.getChildFile ("Nolv Bass Synth.settings");
        const auto real = link ? dotfile : settings;
        ASSERT_TRUE (real.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"1\"/></PROPERTIES>\n"));
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
        if (link)
            ASSERT_EQ (::symlink ("../dotfiles/nolv.settings", settings.getFullPathName().toRawUTF8()), 0);

        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.getFullPathName(),
                                                        "XDG_CONFIG_HOME=" + config.getFullPathName(), app.getFullPathName() }, 0));
        ASSERT_TRUE (waitForAppWindow (process, kW, kH).has_value()) << "the Standalone did not start";
        // The close button at the right of the window's own title bar. A click that lands while a
        // loaded machine still builds the window (or moves it on screen) can miss: the window is
        // looked up again and clicked again until the process ends, 60 s at most.
        bool closed = false;
        for (int tries = 0; tries < 12 && ! closed; ++tries)
        {
            const auto window = waitForAppWindow (process, kW, kH);
            if (window.has_value())
            {
                xscreen::moveTo (window->x + window->width - 18, window->y + 13);
                pump (50);
                xscreen::button (true);
                pump (50);
                xscreen::button (false);
            }
            closed = pumpUntil ([&] { return ! process.isRunning(); }, 5000);
        }
        killAndWaitForItsWindow (process, kW, kH);
        ASSERT_TRUE (closed) << "the Standalone did not close";

        struct stat st {};
        ASSERT_EQ (::lstat (settings.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_EQ (S_ISLNK (st.st_mode), link);
        ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_EQ (st.st_mode & 0777, 0600u);
        EXPECT_TRUE (real.loadFileAsString().contains ("filterState")) << "the settings were not written";
        EXPECT_EQ (config.findChildFiles (juce::File::findFiles, false, ".nolv-saving*").size(), 0);
        home.deleteRecursively();
    }
}
