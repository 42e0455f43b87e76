// The Standalone application as a new user first meets it: started with a sound device (ALSA's
// null device stands in for a sound card here), a key of the on-screen keyboard held with the
// pointer, then a bassline switched on and played, and every page looked at while it plays. The
// grabs are the pictures the README shows (docs/screenshots, refreshed by copying them there).
// And the Standalone started with a settings file of its own that it cannot read.
#include <gtest/gtest.h>

#include "tests/host/ScreenSupport.h"

#include <sys/stat.h>

using namespace screentest;

namespace
{
// A home folder of its own: the application's settings start fresh, and ALSA's default device
// is the null device (it takes the samples and drops them), so the audio callback runs.
juce::File makeHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("nolv-standalone-tour-" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type plug slave.pcm \"null\" }\n");
    return home;
}

// The share of the area's pixels that differ between two grabs by more than the tolerance.
float changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0, total = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2, ++total)
            changed += near (a.getPixelAt (x, y), b.getPixelAt (x, y), 24) ? 0 : 1;
    return total > 0 ? (float) changed / (float) total : 0.0f;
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
    const auto window = waitForAppWindow (process, kW, kH);
    ASSERT_TRUE (process.isRunning()) << "the Standalone ended";
    ASSERT_TRUE (window.has_value());
    pump (1500);
    // The editor fills the bottom of the window inside a thin border.
    const int border = (window->width - kW) / 2;
    const juce::Point<int> origin (window->x + border, window->y + window->height - kH - border);
    const juce::Rectangle<int> editorArea (origin.x, origin.y, kW, kH);
    const juce::Rectangle<int> scope (440, 110, 360, 125);   // inside the scope's frame
    auto at = [&] (int x, int y) { return origin + juce::Point<int> (x, y); };
    auto click = [&] (int x, int y) {
        const auto p = at (x, y);
        xscreen::moveTo (p.x, p.y);
        pump (120);
        xscreen::button (true);
        pump (60);
        xscreen::button (false);
        pump (400);
    };

    // The first paint can take a while on a slow machine or in an instrumented build.
    for (int tries = 0; tries < 40 && ! lookOf (grabScreen (editorArea), 1.0f).whiteKey; ++tries)
        pump (250);

    // Nothing sounds yet: the scope shows its resting line, the same a second later.
    const auto idle = grabScreen (editorArea);
    pump (1000);
    EXPECT_LT (changedShare (idle, grabScreen (editorArea), scope), 0.002f);

    // A key held with the pointer (C2): the key lights and the scope draws the note.
    const auto key = at (40 + 24 * 14 + 12, 850);
    xscreen::moveTo (key.x, key.y);
    pump (150);
    xscreen::button (true);
    pump (1200);
    auto held = grabScreen (editorArea);
    for (int tries = 0; tries < 20 && changedShare (idle, held, scope) <= 0.01f; ++tries)
    {
        pump (250);   // a slow machine or an instrumented build starts its audio late
        held = grabScreen (editorArea);
    }
    xscreen::button (false);
    EXPECT_TRUE (writePng (held, "standalone-keys"));
    EXPECT_FALSE (near (held.getPixelAt (40 + 24 * 14 + 12, 850), juce::Colour (0xffe6d8c4), 12)) << "the key does not light";
    EXPECT_GT (changedShare (idle, held, scope), 0.01f) << "the scope shows no note";
    pump (1500);

    // The bassline: the CLIP page, its ON and PLAY keys.
    click (588, 618);
    click (44, 33);
    click (108, 33);
    pump (1500);
    const auto clip = grabScreen (editorArea);
    EXPECT_TRUE (writePng (clip, "standalone-clip"));
    click (1024, 31);   // CLOSE: back to the last main page

    // The effects and the EQ while it plays: the effect's display and the EQ's analyser move.
    click (492, 618);
    pump (1500);
    const auto fx = grabScreen (editorArea);
    EXPECT_TRUE (writePng (fx, "standalone-fx"));
    click (1024, 31);
    click (684, 618);
    pump (1500);
    const auto eq = grabScreen (editorArea);
    EXPECT_TRUE (writePng (eq, "standalone-eq"));
    click (396, 618);
    pump (1000);
    const auto keysPlaying = grabScreen (editorArea);
    EXPECT_TRUE (writePng (keysPlaying, "standalone-keys-bassline"));
    EXPECT_GT (changedShare (idle, keysPlaying, scope), 0.01f) << "the bassline does not sound";

    EXPECT_TRUE (process.isRunning());
    process.kill();
    home.deleteRecursively();
}

// A settings file of its own that the framework's parser cannot take: the text that made the
// Standalone spin for ever at start, and a FIFO, on which it waited for ever. The Standalone
// starts and shows its window, and the file is kept aside beside it.
TEST (HostedStandalone, UnreadableSettingsFileIsSetAsideAtStart)
{
    const juce::File app (NOLV_STANDALONE_PATH);
    ASSERT_TRUE (app.existsAsFile());
    const char* spin = "<?xml version=\"1.0\"?>\n<PROPERTIES><?x?>b</PROPERTIES>\n";
    for (const bool fifo : { false, true })
    {
        SCOPED_TRACE (fifo ? "a FIFO" : "the text that made it spin");
        const auto home = makeHome();
        const auto config = home.getChildFile (".config");
        ASSERT_TRUE (config.createDirectory());
        const auto settings = config.getChildFile ("Nolv Bass Synth.settings");
        if (fifo)
            ASSERT_EQ (::mkfifo (settings.getFullPathName().toRawUTF8(), 0644), 0);
        else
            ASSERT_TRUE (settings.replaceWithText (spin, false, false, "\n"));

        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.getFullPathName(),
                                                        "XDG_CONFIG_HOME=" + config.getFullPathName(), app.getFullPathName() }, 0));
        const auto window = waitForAppWindow (process, kW, kH);
        const bool running = process.isRunning();
        process.kill();

        EXPECT_TRUE (running) << "the Standalone ended";
        EXPECT_TRUE (window.has_value()) << "the Standalone did not start";
        const auto kept = config.getChildFile ("Nolv Bass Synth.settings.unreadable");
        struct stat st {};
        ASSERT_EQ (::lstat (kept.getFullPathName().toRawUTF8(), &st), 0) << "the file was not kept aside";
        if (fifo)
            EXPECT_TRUE (S_ISFIFO (st.st_mode));
        else
            EXPECT_EQ (kept.loadFileAsString(), juce::String (spin));
        home.deleteRecursively();
    }
}
