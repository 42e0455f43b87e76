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
// A click as a user makes it: the pointer moves there, the button goes down and up.
void clickAt (int x, int y)
{
    xscreen::moveTo (x, y);
    pump (120);
    xscreen::button (true);
    pump (60);
    xscreen::button (false);
    pump (500);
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
    pump (1500);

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
        const auto image = grabScreen ({ 0, 0, kW, kH });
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
    pump (1500);

    EXPECT_LE (window->y + window->height, screen.height);
    EXPECT_GE (window->y, 0);
    // The editor fills the bottom of the window inside a one-pixel border. Its first paint can
    // take a while on a slow machine (or an instrumented build): grabbed until it shows, 10 s at most.
    const auto editorArea = juce::Rectangle<int> ((window->width - w) / 2, window->height - h - (window->width - w) / 2, w, h);
    auto image = grabScreen ({ window->x, window->y, window->width, window->height });
    for (int tries = 0; tries < 40 && ! lookOf (image.getClippedImage (editorArea), s).whiteKey; ++tries)
    {
        pump (250);
        image = grabScreen ({ window->x, window->y, window->width, window->height });
    }
    EXPECT_TRUE (writePng (image, juce::String ("standalone-") + juce::String (screen.width) + "x" + juce::String (screen.height)));
    const auto look = lookOf (image.getClippedImage (editorArea), s);
    EXPECT_TRUE (look.whiteKey);
    EXPECT_FALSE (look.covered);

    process.kill();
}
