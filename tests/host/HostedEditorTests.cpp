// The editor as users meet it: the built VST3's editor opened by JUCE's hosting classes in its own
// native window and clicked through its four pages with the real pointer, and the Standalone
// application started as a program. Both are looked at through screen grabs (PNG files under the
// build folder).
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/host/HostLoading.h"
#include "tests/host/XScreen.h"

namespace
{
constexpr int kW = 1080, kH = 904;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

juce::Image grabScreen (juce::Rectangle<int> area)
{
    std::vector<uint32_t> pixels;
    juce::Image image (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    if (! xscreen::grab (area.getX(), area.getY(), area.getWidth(), area.getHeight(), pixels))
        return image;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));
    return image;
}

void writePng (const juce::Image& image, const juce::String& name)
{
    const juce::File dir (NOLV_SNAPSHOT_DIR);
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
}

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

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// What tells the pages apart on a grab of the editor at scale s: a white key of the keyboard
// (KEYS only), the dark cover of the FX and CLIP overlays over the CUTOFF knob.
struct PageLook
{
    bool whiteKey, covered;
};
PageLook lookOf (const juce::Image& editorGrab, float s)
{
    auto at = [&] (int x, int y) { return editorGrab.getPixelAt ((int) ((float) x * s), (int) ((float) y * s)); };
    return { near (at (388, 850), juce::Colour (0xffe6d8c4), 12), at (65, 418).getBrightness() < 0.15f };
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
        writePng (image, juce::String ("hosted-vst3-") + step.name);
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

    // The application window: the editor plus title bar and a thin border.
    std::optional<xscreen::Window> window;
    for (int tries = 0; tries < 150 && ! window.has_value(); ++tries)
    {
        pump (100);
        ASSERT_TRUE (process.isRunning()) << "the Standalone ended";
        for (const auto& win : xscreen::topLevelWindows())
            if (win.width >= w && win.width <= w + 8 && win.height >= h && win.height <= h + 60)
                window = win;
    }
    ASSERT_TRUE (window.has_value()) << "no window of " << w << " x " << h << " among " << before << "+ windows";
    pump (1500);

    EXPECT_LE (window->y + window->height, screen.height);
    EXPECT_GE (window->y, 0);
    const auto image = grabScreen ({ window->x, window->y, window->width, window->height });
    writePng (image, juce::String ("standalone-") + juce::String (screen.width) + "x" + juce::String (screen.height));
    // The editor fills the bottom of the window inside a one-pixel border.
    const auto editorArea = juce::Rectangle<int> ((window->width - w) / 2, window->height - h - (window->width - w) / 2, w, h);
    const auto look = lookOf (image.getClippedImage (editorArea), s);
    EXPECT_TRUE (look.whiteKey);
    EXPECT_FALSE (look.covered);

    process.kill();
}
