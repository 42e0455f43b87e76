// The window around the editor when a scale is chosen: where the editor owns its window (the
// Standalone), the grown window is moved back into the screen's work area; in a plug-in host the
// editor only asks for its size and the window stays where the host put it.
#include "tests/update/UpdateTestSupport.h"
#include "tests/editor/EditorProbe.h"
#include "ui/editor/UiScale.h"

using editortest::OpenEditor;

TEST (WindowPlacement, AWindowIsMovedTheLeastDistanceIntoTheWorkArea)
{
    using R = juce::Rectangle<int>;
    const R area (0, 0, 3840, 2160);
    struct Case
    {
        const char* what;
        R outer, area, expected;
    };
    const Case cases[] = {
        { "inside: stays", R (100, 200, 1080, 930), area, R (100, 200, 1080, 930) },
        { "off the bottom: up just enough", R (600, 620, 2160, 1834), area, R (600, 326, 2160, 1834) },
        { "off the right and bottom corner", R (3000, 1500, 2160, 1834), area, R (1680, 326, 2160, 1834) },
        { "above and left of the area", R (-50, -20, 1080, 930), area, R (0, 0, 1080, 930) },
        { "a work area below a top panel", R (10, 5, 1080, 930), R (0, 32, 3840, 2128), R (10, 32, 1080, 930) },
        { "a second screen to the right", R (3500, 100, 1080, 930), R (3840, 0, 2560, 1440), R (3840, 100, 1080, 930) },
        { "taller than the area: top edge on the area's", R (200, 300, 1080, 2400), area, R (200, 0, 1080, 2400) },
        { "wider than the area: left edge on the area's", R (200, 300, 4000, 930), area, R (0, 300, 4000, 930) },
        { "no area: stays", R (600, 620, 2160, 1834), R(), R (600, 620, 2160, 1834) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nolvui::editor::placedWithin (c.outer, c.area), c.expected) << c.what;
}

namespace
{
// A plug-in made as the given format's wrapper makes it.
std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> makePluginAs (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto plugin = editortest::makePlugin();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return plugin;
}

// A window holding the editor with a title bar of its own that follows the editor's size as it
// is shown, scale included, the way the Standalone's window does: its content takes the editor's
// scaled area whenever the editor moves, resizes or changes its transform, and the window fits
// its content.
struct EditorWindow final : juce::DocumentWindow
{
    struct Content final : juce::Component, juce::ComponentListener
    {
        explicit Content (juce::Component& e) : editor (e)
        {
            addAndMakeVisible (editor);
            editor.addComponentListener (this);
            componentMovedOrResized (editor, false, true);
        }
        ~Content() override
        {
            editor.removeComponentListener (this);
            removeChildComponent (&editor);
        }
        void componentMovedOrResized (juce::Component&, bool, bool) override
        {
            setSize (getLocalArea (&editor, editor.getLocalBounds()).getWidth(),
                     getLocalArea (&editor, editor.getLocalBounds()).getHeight());
        }
        juce::Component& editor;
    };

    explicit EditorWindow (juce::Component& editor)
        : juce::DocumentWindow ("Nolv Bass Synth", juce::Colours::black, juce::DocumentWindow::closeButton, false)
    {
        setContentOwned (new Content (editor), true);
    }
    void closeButtonPressed() override {}
};
} // namespace

TEST (WindowPlacement, AtTwoHundredPercentTheStandaloneWindowStaysOnTheScreenAndAHostsWindowIsLeftAlone)
{
    // A 3840 x 2160 screen (its work area stood in: the test's own screen is smaller). The window
    // starts where 100 % fits but 200 % would run 290 px off the bottom and past the right edge.
    editortest::ScopedWorkArea screen (juce::Rectangle<int> (0, 0, 3840, 2160));
    updatetest::CheckedJustNow noUpdateCheck;
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType wrapper;
        bool ownsWindow;
    };
    for (const auto& c : { Case { "Standalone", juce::AudioProcessor::wrapperType_Standalone, true },
                           Case { "VST3", juce::AudioProcessor::wrapperType_VST3, false },
                           Case { "LV2", juce::AudioProcessor::wrapperType_LV2, false } })
    {
        SCOPED_TRACE (c.what);
        auto plugin = makePluginAs (c.wrapper);
        ASSERT_EQ (plugin->wrapperType, c.wrapper);
        OpenEditor editor (*plugin);
        {
            EditorWindow window (*editor);
            const juce::Point<int> start (1700, 620);
            window.setTopLeftPosition (start);
            window.addToDesktop (window.getDesktopWindowStyleFlags());
            window.setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            const auto atHundred = window.getScreenBounds();
            ASSERT_EQ (atHundred.getPosition(), start);

            editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 7);   // 200 %
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            ASSERT_FLOAT_EQ (editor->getUiScale(), 2.0f);
            const auto grown = window.getScreenBounds();
            EXPECT_EQ (grown.getWidth(), atHundred.getWidth() + 1080);
            EXPECT_EQ (grown.getHeight(), atHundred.getHeight() + 904);
            if (c.ownsWindow)
                EXPECT_EQ (grown, nolvui::editor::placedWithin (grown.withPosition (start), { 0, 0, 3840, 2160 }))
                    << "moved the least distance into the work area: " << grown.toString();
            else
                EXPECT_EQ (grown.getPosition(), start) << "the host's window is the host's to place";

            // Back to 100 %: a window on the screen is not moved again.
            const auto before = window.getPosition();
            editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 4);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            EXPECT_EQ (window.getPosition(), before);
            window.clearContentComponent();
        }
    }
}
