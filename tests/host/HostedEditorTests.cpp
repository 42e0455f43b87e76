// The editor as users meet it: the built VST3's editor opened by JUCE's hosting classes in its own
// native window and clicked through its four pages with the real pointer, and the Standalone
// application started as a program. Both are looked at through screen grabs (PNG files under the
// build folder).
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/host/HostLoading.h"
#include "tests/host/ScreenSupport.h"

using namespace screentest;

namespace
{
// A click as a user makes it: the pointer moves there, the button goes down and up. Each event is
// with the X server when its call returns, and the editor handles them in that order.
void clickAt (int x, int y)
{
    xscreen::moveTo (x, y);
    xscreen::button (true);
    xscreen::button (false);
}

// The editor's area, grabbed again and again while the message loop runs until it shows the page
// look (or 60 s have passed: the cap only bounds a failure, which the caller's checks then report).
juce::Image grabUntilItLooks (PageLook expected)
{
    juce::Image image;
    pumpUntil ([&]
    {
        image = grabScreen ({ 0, 0, kW, kH });
        const auto look = lookOf (image, 1.0f);
        return look.whiteKey == expected.whiteKey && look.covered == expected.covered;
    }, 60000, 50);
    return image;
}
} // namespace

TEST (HostedVst3Editor, OpensAtItsSizeAndClicksThroughTheFourPages)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), kW);
    EXPECT_EQ (editor->getHeight(), kH);
    ASSERT_GE (xscreen::screenSize().height, 944) << "needs a screen tall enough for scale 1";

    editor->setOpaque (true);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Shown and painted: the KEYS page it opens on.
    grabUntilItLooks ({ true, false });

    // Tabs at y 604..632; the overlays' CLOSE keys at the top right.
    struct Step
    {
        const char* name;
        juce::Point<int> click;
        PageLook expected;
    };
    const Step steps[] = {
        { "keys", { 396, 618 }, { true, false } },
        { "eq", { 684, 618 }, { false, false } },
        { "clip", { 588, 618 }, { false, true } },
        { "eq-after-clip-close", { 1024, 31 }, { false, false } },
        { "fx", { 492, 618 }, { false, true } },
        { "eq-after-fx-close", { 1024, 31 }, { false, false } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        clickAt (step.click.x, step.click.y);
        const auto image = grabUntilItLooks (step.expected);
        EXPECT_TRUE (writePng (image, juce::String ("hosted-vst3-") + step.name));
        const auto look = lookOf (image, 1.0f);
        EXPECT_EQ (look.whiteKey, step.expected.whiteKey);
        EXPECT_EQ (look.covered, step.expected.covered);
    }

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    pump (200);
}

TEST (HostedStandalone, StartsAndShowsTheEditorScaledToFitTheScreen)
{
    const juce::File app (NOLV_STANDALONE_PATH);
    ASSERT_TRUE (app.existsAsFile());
    const auto screen = xscreen::screenSize();
    // The editor opens at 0.9 on screens whose usable height is 943 or less (no window manager
    // here: the whole screen is usable).
    const float s = screen.height <= 943 ? 0.9f : 1.0f;
    const int w = juce::roundToInt (kW * s), h = juce::roundToInt (kH * s);

    const auto before = xscreen::topLevelWindows().size();
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray (app.getFullPathName()), 0));

    const auto window = waitForAppWindow (process, w, h);
    ASSERT_TRUE (process.isRunning()) << "the Standalone ended";
    ASSERT_TRUE (window.has_value()) << "no window of " << w << " x " << h << " among " << before << "+ windows";

    EXPECT_LE (window->y + window->height, screen.height);
    EXPECT_GE (window->y, 0);
    // The editor fills the bottom of the window inside a one-pixel border. Its first paint can
    // take a while on a loaded machine (or an instrumented build): grabbed until it shows.
    const auto editorArea = juce::Rectangle<int> ((window->width - w) / 2, window->height - h - (window->width - w) / 2, w, h);
    juce::Image image;
    pumpUntil ([&]
    {
        image = grabScreen ({ window->x, window->y, window->width, window->height });
        return lookOf (image.getClippedImage (editorArea), s).whiteKey;
    }, 60000, 250);
    EXPECT_TRUE (writePng (image, juce::String ("standalone-") + juce::String (screen.width) + "x" + juce::String (screen.height)));
    const auto look = lookOf (image.getClippedImage (editorArea), s);
    EXPECT_TRUE (look.whiteKey);
    EXPECT_FALSE (look.covered);

    killAndWaitForItsWindow (process, w, h);
}
